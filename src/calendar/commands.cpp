// EvtCtrl: one command word, the op in its first argument.
#include "calendar/commands.h"

#include <cstring>

#include "base/fix.h"
#include "calendar/calendar.h"
#include "calendar/evtmap.h"
#include "calendar/lunar.h"
#include "calendar/planner.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

namespace {

// Reads an op number and its arguments from the script and runs the op on the planner tables, the
// schedule lists, the script registers, the calendar or the map. SCRcomEvtCtrl picks the handler.
// Handlers read their arguments in order before they test for a replay, so a replay still consumes
// them but changes nothing. Many arguments are register numbers rather than values, and a negative
// one generally means that the register was not given.
enum : size_t { kTextCap = 256 };
enum : uint32_t { kViewDay = 0x80000000u };
// Days that take any date past either end of the calendar; larger moves are cut to it before they are
// added, so no field overflows on the way.
constexpr int64_t kDaySpan = 4000000;

// Each name is two bytes, so with its terminator it fits the single register readDate gives it.
const char* const kWeekdayNames[7] = {"\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85",
                                      "\x96\xD8", "\x8B\xE0", "\x93\x79"};  // Sunday first

template <size_t N>
void readInts(ScrArgs& a, int32_t (&v)[N], int32_t dflt) {
  for (int32_t& x : v) x = a.calc(dflt);
}

void readName(ScrArgs& a, char (&name)[EVT_NAME_BYTES]) {
  char text[kTextCap];
  const size_t n = a.str(text, sizeof text);
  SCRcopyText(name, sizeof name, text, n);
}

bool listValid(int32_t list) { return list >= 0 && list < EVT_LISTS; }
bool sameEvent(int32_t event, int32_t index) { return event == index; }
// Several definitions may share an id, so this can match entries that hold different indexes,
// while sameEvent matches one index.
bool sameId(int32_t event, int32_t id) { return EVTdefValid(event) && EvtDef[event].id == id; }

// ---- tables

void defineKind(ScrArgs& a, bool steps) {
  const int32_t id = a.calc(0);
  char name[EVT_NAME_BYTES] = {};
  int32_t variant = 0, v[2 * EVT_STEPS] = {};
  if (steps) {
    variant = a.calc(-1);
    readInts(a, v, 0);
  } else {
    readName(a, name);
  }
  if (SCRinReplay() || (steps && (variant < 0 || variant >= EVT_VARIANTS))) return;
  EvtKindRec* k = EVTkindById(id);
  if (!k) return;
  if (!steps) {
    std::memcpy(k->name, name, sizeof name);
    return;
  }
  for (int32_t i = 0; i < EVT_STEPS; ++i) k->steps[variant][i] = {v[2 * i], v[2 * i + 1]};
}

void definePlace(ScrArgs& a) {
  const int32_t id = a.calc(0);
  char name[EVT_NAME_BYTES];
  readName(a, name);
  int32_t v[12];
  readInts(a, v, 0);
  if (SCRinReplay()) return;
  EvtPlaceRec* p = EVTplaceById(id);
  if (!p) return;
  std::memcpy(p->name, name, sizeof name);
  // The order of this table is the order of the script's arguments, so it must not follow changes
  // in the record's layout.
  int32_t* fields[12] = {&p->x, &p->y, &p->z, &p->x2, &p->y2, &p->spare,
                         &p->redDiv, &p->redValue, &p->greenDiv, &p->greenValue, &p->blueDiv, &p->blueValue};
  for (int32_t i = 0; i < 12; ++i) *fields[i] = v[i];
}

// The fields of a definition after its name and id, in the order op 4 gives them.
int32_t* defFields(EvtDefRec& d, int32_t i) {
  int32_t* fields[13] = {&d.linked,     &d.list,  &d.priority, &d.place,     &d.category,  &d.limit,    &d.startTimer,
                         &d.image,      &d.chance, &d.budget,  &d.weight[0], &d.weight[1], &d.weight[2]};
  return fields[i];
}

// Here the name comes before the id, unlike in ops 1 and 3.
void defineEvent(ScrArgs& a) {
  char name[EVT_NAME_BYTES];
  readName(a, name);
  const int32_t id = a.calc(0);
  int32_t v[13];
  readInts(a, v, 0);
  if (SCRinReplay()) return;
  EvtDefRec* d = EVTdefById(id);
  if (!d) return;
  std::memcpy(d->name, name, sizeof name);
  for (int32_t i = 0; i < 13; ++i) *defFields(*d, i) = v[i];
}

// The fields ops 0x21 and 0x22 carry, after the name, in their register order.
int32_t* exchangedField(EvtDefRec& d, int32_t i) {
  int32_t* fields[10] = {&d.id,    &d.linked,    &d.list,      &d.priority,  &d.place,
                         &d.category, &d.image, &d.weight[0], &d.weight[1], &d.weight[2]};
  return fields[i];
}

// The registers are the name, ten fields, the pick result, the index and the seed. The index
// register works both ways: a negative or missing index reads definition 0, and an index outside
// the table puts -1 in it, which lets a script loop count up until it sees -1.
void readDefinition(const int32_t (&r)[14]) {
  const int32_t regName = r[0], regPick = r[11], regIndex = r[12], regSeed = r[13];
  const int32_t held = SCRgetReg(regIndex);
  const int32_t index = SCRregValid(regIndex) && held >= 0 ? held : 0;
  if (!EVTdefValid(index)) {
    SCRsetReg(regIndex, -1);
    return;
  }
  EvtDefRec& d = EvtDef[index];
  SCRputRegText(regName, EVT_NAME_BYTES / 4, d.name, std::strlen(d.name));  // names are written terminated
  for (int32_t i = 0; i < 10; ++i) SCRsetReg(r[1 + i], *exchangedField(d, i));
  if (SCRregValid(regPick)) SCRsetReg(regPick, EVTpick(index, regSeed));
}

// The index is a plain value here, not a register. Registers not given leave their fields as they
// were, so a script can change a single field.
void writeDefinition(int32_t index, const int32_t (&r)[11]) {
  if (!EVTdefValid(index)) return;
  EvtDefRec& d = EvtDef[index];
  if (SCRregValid(r[0])) SCRcopyRegText(r[0], d.name, sizeof d.name);
  for (int32_t i = 0; i < 10; ++i)
    if (SCRregValid(r[1 + i])) *exchangedField(d, i) = RegArea[r[1 + i]];
}

// Fills in whichever half is missing. With id -1 and index 3 the id becomes EvtDef[3].id; with an
// id and a negative index the index is looked up. If both are given, both are written back
// unchanged, without a check that they agree.
void convertIdIndex(int32_t regId, int32_t regIndex) {
  int32_t id = SCRregValid(regId) ? RegArea[regId] : -1;
  int32_t index = SCRregValid(regIndex) ? RegArea[regIndex] : -1;
  if (id < 0 && EVTdefValid(index)) id = EvtDef[index].id;
  else if (id >= 0 && index < 0) index = EVTfindDef(id);
  SCRsetReg(regId, id);
  SCRsetReg(regIndex, index);
}

// ---- byte packing

void packInto(int32_t reg, const int32_t (&r)[4]) {
  if (!SCRregValid(reg)) return;
  uint32_t v = uint32_t(RegArea[reg]);
  // Each given register replaces one byte, the lowest first, and the others keep theirs. With
  // 0x11223344 in the target and 0x1AB in r[1], the result is 0x1122AB44.
  for (int32_t k = 0; k < 4; ++k)
    if (SCRregValid(r[k])) v = (v & ~(0xFFu << (8 * k))) | (uint32_t(RegArea[r[k]]) & 0xFF) << (8 * k);
  RegArea[reg] = int32_t(v);
}

void unpackFrom(int32_t reg, const int32_t (&r)[4]) {
  if (!SCRregValid(reg)) return;
  const uint32_t v = uint32_t(RegArea[reg]);
  // Bytes come back signed: -128 to 127 survive packing and unpacking, while a packed 200 returns
  // as -56.
  for (int32_t k = 0; k < 4; ++k) SCRsetReg(r[k], int8_t(v >> (8 * k) & 0xFF));
}

template <typename Op>
void forEachLinked(int32_t id, Op op) {
  for (int32_t i = 0; i < EvtDefCount; ++i)
    if (EvtDef[i].id == id) op(EvtDef[i].linked);
}

// ---- schedule lists

void findNext(int32_t regList, int32_t regPos, bool (*match)(int32_t, int32_t), int32_t key) {
  const int32_t heldList = SCRgetReg(regList);
  int32_t list = heldList < 0 ? 0 : heldList, pos = 0;
  if (SCRregValid(regPos) && RegArea[regPos] >= 0) {
    pos = RegArea[regPos] + 1;
    if (listValid(list) && pos >= EVTlistCount(list)) {
      ++list;
      pos = 0;
    }
  }
  EVTfindNext(&list, &pos, match, key);
  SCRsetReg(regList, list);
  SCRsetReg(regPos, pos);
}

void listOps(int32_t op, ScrArgs& a) {
  EvtScheduleListRec& L = EvtScheduleList;
  int32_t v[3];  // the ops take one to three; the ones not given read as -1
  readInts(a, v, -1);
  if (SCRinReplay()) return;
  switch (op) {
    case 0x10: EVTclearList(v[0]); break;
    case 0x11: EVTremoveEntry(v[0], v[1]); break;
    // An argument that is missing, and so reads as -1, removes nothing; index 0 is ignored as
    // well.
    case 0x12: if (v[0] > 0) EVTremoveWhere(sameEvent, v[0]); break;
    case 0x13: if (v[0] > 0) EVTremoveWhere(sameId, v[0]); break;
    case 0x15:
      // The slot is tested against the array's size, not the list's count, so slots behind the
      // last entry can be read too.
      if (listValid(v[1]) && v[2] >= 0 && v[2] < EVT_LIST_SLOTS) SCRsetReg(v[0], L.entries[v[1]][v[2]]);
      break;
    case 0x16: if (v[2] > 0) findNext(v[0], v[1], sameEvent, v[2]); break;
    case 0x17: if (v[2] > 0) findNext(v[0], v[1], sameId, v[2]); break;
    case 0x18: if (v[1] > 0) EVTinsertEntry(v[0], EVT_LIST_MAX, v[1]); break;
    case 0x19: EVTinsertEntry(v[0], EVT_LIST_MAX, EVTfindDef(v[1])); break;
    case 0x1C: if (v[1] >= 0 && v[1] < EVT_LIST_SLOTS && v[2] > 0) EVTinsertEntry(v[0], v[1], v[2]); break;
    case 0x1D: if (v[1] >= 0 && v[1] < EVT_LIST_SLOTS) EVTinsertEntry(v[0], v[1], EVTfindDef(v[2])); break;
    // Reads the head of a list, or -1 when it is empty; op 0x33 removes that head. Used in turn
    // they treat the list as a queue.
    case 0x32: if (listValid(v[1])) SCRsetReg(v[0], EVTlistCount(v[1]) > 0 ? L.entries[v[1]][0] : -1); break;
    case 0x33: EVTremoveEntry(v[0], 0); break;
    default: break;
  }
}

// ---- dates

// The date moved by days and minutes and normalised.
void moveDate(PlanDate& d, int32_t days, int32_t minutes) {
  const int64_t total = int64_t(d.minute) + minutes;
  // Rounds down to whole days, leaving 0 to 1439 minutes, which fit the 16-bit field. Moving 00:10
  // by -30 gives a total of -20: one day is borrowed, 1420 minutes remain, and the result is 23:40
  // on the day before.
  const int64_t carried = total >= 0 ? total / 1440 : -((-total + 1439) / 1440);
  d.minute = int16_t(total - carried * 1440);
  int64_t shift = int64_t(days) + carried;
  // The cut is about 10,950 years, so from a year between 1 and 9999 the sum still fits the 16-bit
  // year before the last normalisation brings it back into range.
  if (shift > kDaySpan) shift = kDaySpan;
  if (shift < -kDaySpan) shift = -kDaySpan;
  // Needed before the move, since fields copied from registers may be out of range and PLANaddDays
  // only steps the weekday it finds.
  PLANnormalizeTime(&d);
  PLANaddDays(&d, int32_t(shift));
  PLANnormalizeTime(&d);
}

PlanDay* dateTarget(uint32_t mask) {
  if (!(mask & kViewDay)) return &PlanCalendar.current;
  return PlanCalendar.viewDays && PlanCalendar.viewCount > 0 ? &PlanCalendar.viewDays[0] : nullptr;
}

// Registers are taken one after another, one for each requested field. Bit 0x8, the weekday,
// cannot be set and takes no register here, although readDate does give it one.
void setDate(PlanDate& d, int32_t reg, uint32_t mask) {
  int16_t* fields[7] = {&d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second, &d.millisecond};
  static const uint32_t bits[7] = {0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x80};
  for (int32_t i = 0; i < 7; ++i) {
    if (!(mask & bits[i])) continue;
    if (SCRregValid(reg)) *fields[i] = int16_t(RegArea[reg]);
    ++reg;
  }
}

// Requested values are packed without gaps, in bit order. Mask 0x405 puts the year in reg, the day
// in reg + 1 and the weekday's name in reg + 2.
void readDate(const PlanDay& day, int32_t reg, uint32_t mask) {
  const PlanDate& d = day.date;
  const int32_t numbers[10] = {d.year, d.month, d.day, d.weekday, d.hour, d.minute, d.second, d.millisecond,
                               day.rokuyo, int32_t(day.marks)};
  for (int32_t i = 0; i < 10; ++i)
    if (mask & (1u << i)) SCRsetReg(reg++, numbers[i]);
  if (mask & 0x400) {
    const char* name = d.weekday >= 0 && d.weekday < 7 ? kWeekdayNames[d.weekday] : "";
    SCRputRegText(reg++, 1, name, std::strlen(name));
  }
  if (mask & 0x800) {
    const char* name = day.rokuyo >= 0 && day.rokuyo < 6 ? RokuyoNames[day.rokuyo] : "";
    SCRputRegText(reg, 2, name, std::strlen(name));
    reg += 2;
  }
  if (mask & 0x2000) {
    const PlanDay* first = dateTarget(kViewDay);
    // Positive when the current date lies after the first view day; 0 when there is no view.
    SCRsetReg(reg, first ? PLANdayNumber(&PlanCalendar.current.date) - PLANdayNumber(&first->date) : 0);
  }
}

void startPlanner() {
  EVTclearTables();
  // The folders must be set before PLANinit, which loads the plan files. In the dates the third
  // number is the weekday, which PLANinit works out again.
  std::strcpy(PlanFirstFolder, "");
  std::strcpy(PlanSecondFolder, "Dat");
  const PlanDate view{2005, 3, 0, 31, 0, 0, 0, 0}, current{2005, 3, 0, 15, 0, 0, 0, 0};
  PLANinit(&PlanCalendar, &view, &current);
}

void mapOps(int32_t op, ScrArgs& a) {
  int32_t v[6];
  readInts(a, v, -1);
  if (SCRinReplay()) return;
  switch (op) {
    case 0xF0: EVTbuildMap(); break;
    // Uses the first and fifth arguments; the three between are read and ignored.
    case 0xF1: EVTanimateMap(v[0], v[4]); break;
    case 0xF2: EVTpointMap(v[0], v[1], v[2], v[3], v[4], v[5]); break;
    default: break;
  }
}

void rank(ScrArgs& a) {
  // Initialisers in one declaration run from left to right, which keeps the arguments in script
  // order. Calls to calc placed directly in the argument list of EVTrank would have no fixed
  // order.
  const int32_t dst = a.calc(-1), src = a.calc(-1), n = a.calc(0), mask = a.calc(0);
  if (!SCRinReplay()) EVTrank(dst, src, n, uint32_t(mask));
}

}  // namespace

// Ops 0x40 and 0x41 first copy registers into the chosen date, then rebuild the calendar and read
// the result back into the same registers; 0x42 only reads. If the view day is chosen but there is
// no view, nothing happens.
void EVTdateOp(int32_t op, int32_t reg, uint32_t mask, int32_t viewDays, int32_t currentDays, int32_t currentMinutes) {
  PlanDay* day = dateTarget(mask);
  if (!day) return;
  if (op != 0x42 && reg >= 0) setDate(day->date, reg, mask);
  if (op == 0x40) {
    // Op 0x40 moves both dates whichever one the mask selects; the mask only decides which date is
    // exchanged with the registers.
    if (PlanDay* first = dateTarget(kViewDay)) moveDate(first->date, viewDays, 0);
    moveDate(PlanCalendar.current.date, currentDays, currentMinutes);
  }
  // Has to precede readDate, because the marks and the rokuyo it returns come from the rebuild.
  if (op != 0x42) PLANbuildView(&PlanCalendar, 0);
  if (reg >= 0) readDate(*day, reg, mask);
}

void SCRcomEvtCtrl(ScrArgs& a) {
  const int32_t op = a.calc(-1);
  switch (op) {
    case 0:
    case 0x1F:
    case 0x31:
      if (SCRinReplay()) return;
      if (op == 0) startPlanner();
      else if (op == 0x1F) PLANshutdown(&PlanCalendar);
      else EVTsortLists();
      return;
    case 1: defineKind(a, false); return;
    case 2: defineKind(a, true); return;
    case 3: definePlace(a); return;
    case 4: defineEvent(a); return;
    case 0x20: {
      const int32_t reg = a.calc(-1), reseed = a.calc(0);
      if (SCRinReplay()) return;
      // Reseeding comes first, so the script receives the state after the new seed.
      if (reseed) FIXseedRandom();
      SCRsetReg(reg, int32_t(FIXgetRandomState()));
      return;
    }
    case 0x21: {
      int32_t r[14];
      readInts(a, r, -1);
      if (!SCRinReplay()) readDefinition(r);
      return;
    }
    case 0x22: {
      const int32_t index = a.calc(-1);
      int32_t r[11];
      readInts(a, r, -1);
      if (!SCRinReplay()) writeDefinition(index, r);
      return;
    }
    case 0x23: case 0x24: case 0x25: case 0x26: {
      const int32_t target = a.calc(-1);
      int32_t r[4];
      readInts(a, r, -1);
      if (SCRinReplay()) return;
      // Ops 0x23 and 0x25 pack, 0x24 and 0x26 unpack. The first pair takes a register as target,
      // the second an event id that leads to the linked registers.
      const bool pack = op == 0x23 || op == 0x25;
      auto apply = [&](int32_t reg) { pack ? packInto(reg, r) : unpackFrom(reg, r); };
      if (op <= 0x24) apply(target);
      else forEachLinked(target, apply);
      return;
    }
    case 0x27: {
      const int32_t regId = a.calc(-1), regIndex = a.calc(-1);
      if (!SCRinReplay()) convertIdIndex(regId, regIndex);
      return;
    }
    case 0x30: {
      const int32_t regSeed = a.calc(-1), tick = a.calc(0);
      if (!SCRinReplay()) EVTtick(regSeed, tick);
      return;
    }
    case 0x40: case 0x41: case 0x42: {
      const int32_t reg = a.calc(-1), mask = a.calc(0);
      int32_t moves[3] = {0, 0, 0};
      if (op == 0x40) readInts(a, moves, 0);
      if (!SCRinReplay()) EVTdateOp(op, reg, uint32_t(mask), moves[0], moves[1], moves[2]);
      return;
    }
    case 0xF0: case 0xF1: case 0xF2: mapOps(op, a); return;
    case 0xF8: rank(a); return;
    default:
      // Numbers in this range with a case of their own, such as 0x1F or 0x30, never get here.
      if (op >= 0x10 && op <= 0x33) listOps(op, a);
      return;
  }
}

namespace {
const ScrBinding kCommands[] = {
    MIVO_SCR_BIND(EvtCtrl),
};
}  // namespace

ScrBindingList CALcommandList() { return SCRlist(kCommands); }
void CALbindCommands() { SCRbindList(CALcommandList()); }
