// The event planner's tables and schedule lists, the planner tick and the weighted pick.
#include "calendar/planner.h"

#include <utility>

#include "base/fix.h"
#include "calendar/evtmap.h"
#include "script/regs.h"

// Keeps five short lists of definition indexes, each entry paired with a timer in the same slot,
// beside per-list counts and category counters. Insert and remove change all four together, so
// code that edits a list should go through them. The tick uses that pair to expire old entries,
// then admits active definitions by limit, room and chance. Sorting moves entry and timer as one
// and leaves the counters alone.
EvtKindRec EvtKind[EVT_KIND_COUNT];
int32_t EvtKindCount;
EvtPlaceRec EvtPlace[EVT_PLACE_COUNT];
int32_t EvtPlaceCount;
EvtDefRec EvtDef[EVT_DEF_COUNT];
int32_t EvtDefCount;
EvtScheduleListRec EvtScheduleList;

namespace {

EvtScheduleListRec& L = EvtScheduleList;

bool listValid(int32_t list) { return list >= 0 && list < EVT_LISTS; }

// The entry count of a valid list, brought back into 0..15 when a restored state holds another value.
int32_t& countOf(int32_t list) {
  int32_t& n = L.counts[list];
  if (n < 0) n = 0;
  if (n > EVT_LIST_MAX) n = EVT_LIST_MAX;
  return n;
}

// The category counter of an event in a list; null for a category that is not counted.
int32_t* categorySlot(int32_t list, int32_t event) {
  // A restored list can hold an index past the defined events; null here keeps it from reaching
  // EvtDef.
  if (!EVTdefValid(event)) return nullptr;
  const int32_t c = EvtDef[event].category;
  return c >= 0 && c < EVT_CATEGORIES ? &L.categories[list][c] : nullptr;
}

template <typename Rec, int32_t N>
Rec* byId(Rec (&table)[N], int32_t& count, int32_t id) {
  for (int32_t i = 0; i < count; ++i)
    if (table[i].id == id) return &table[i];
  if (count >= N) return nullptr;
  // Records are appended and the count falls back only in EVTclearTables, so until then an index
  // stored in a list names the same record.
  Rec& r = table[count++];
  r = Rec{};
  r.id = id;
  return &r;
}

bool holds(int32_t list, int32_t event) {
  for (int32_t i = 0; i < countOf(list); ++i)
    if (L.entries[list][i] == event) return true;
  return false;
}

// The definition's linked register, read as a signed low byte, is above 0.
bool active(const EvtDefRec& d) { return SCRregValid(d.linked) && int8_t(RegArea[d.linked] & 0xFF) > 0; }

// The event must be a defined index, as EvtDef is read unchecked. With limit 2, a counter of 1
// passes and 2 fails. EVTinsertEntry tests the room but not the limit.
bool admits(int32_t list, int32_t event) {
  const EvtDefRec& d = EvtDef[event];
  const int32_t* counted = categorySlot(list, event);
  return (!counted || d.limit < 0 || *counted < d.limit) && countOf(list) < EVT_LIST_MAX;
}

// Entry a ranks before entry b: higher priority, then the lower event index.
bool ranksBefore(int32_t a, int32_t b) {
  const int32_t pa = EVTdefValid(a) ? EvtDef[a].priority : 0, pb = EVTdefValid(b) ? EvtDef[b].priority : 0;
  return pa > pb || (pa == pb && a < b);
}

}  // namespace

EvtKindRec* EVTkindById(int32_t id) { return byId(EvtKind, EvtKindCount, id); }
EvtPlaceRec* EVTplaceById(int32_t id) { return byId(EvtPlace, EvtPlaceCount, id); }
EvtDefRec* EVTdefById(int32_t id) { return byId(EvtDef, EvtDefCount, id); }

int32_t EVTlistCount(int32_t list) { return listValid(list) ? countOf(list) : 0; }

int32_t EVTfindDef(int32_t id) {
  for (int32_t i = 0; i < EvtDefCount; ++i)
    if (EvtDef[i].id == id) return i;
  return -1;
}

// The schedule lists keep their entries; with the definition count at 0, EVTdefValid rejects them
// all.
void EVTclearTables() {
  for (EvtKindRec& r : EvtKind) r = {};
  for (EvtPlaceRec& r : EvtPlace) r = {};
  for (EvtDefRec& r : EvtDef) r = {};
  EvtKindCount = EvtPlaceCount = EvtDefCount = 0;
}

int EVTinsertEntry(int32_t list, int32_t pos, int32_t event) {
  if (!listValid(list) || pos < 0 || !EVTdefValid(event) || countOf(list) >= EVT_LIST_MAX) return 0;
  int32_t& n = countOf(list);
  if (pos > n) pos = n;
  // Shifting runs from the top down so no entry is overwritten before it is copied: with n 3 and
  // pos 1, slot 3 takes slot 2, then slot 2 takes slot 1.
  for (int32_t i = n; i > pos; --i) {
    L.entries[list][i] = L.entries[list][i - 1];
    L.timers[list][i] = L.timers[list][i - 1];
  }
  L.entries[list][pos] = event;
  L.timers[list][pos] = EvtDef[event].startTimer;
  ++n;
  if (int32_t* c = categorySlot(list, event)) ++*c;
  return 1;
}

int EVTremoveEntry(int32_t list, int32_t pos) {
  if (!listValid(list) || pos < 0 || pos >= countOf(list)) return 0;
  int32_t& n = countOf(list);
  // The counter is lowered before the shift, while the slot still holds the entry being removed.
  if (int32_t* c = categorySlot(list, L.entries[list][pos])) --*c;
  for (int32_t i = pos; i + 1 < n; ++i) {
    L.entries[list][i] = L.entries[list][i + 1];
    L.timers[list][i] = L.timers[list][i + 1];
  }
  --n;
  // Zero is also a valid event index, so the count, not the slot's content, marks the end of the
  // list.
  L.entries[list][n] = 0;
  L.timers[list][n] = 0;
  return 1;
}

// After a removal the next entry slides into position i, so i advances only past entries that
// stay.
void EVTremoveWhere(bool (*drop)(int32_t event, int32_t key), int32_t key) {
  for (int32_t list = 0; list < EVT_LISTS; ++list)
    for (int32_t i = 0; i < countOf(list);)
      if (drop(L.entries[list][i], key)) EVTremoveEntry(list, i);
      else ++i;
}

void EVTclearList(int32_t list) {
  if (list >= EVT_LISTS) return;
  const int32_t first = list < 0 ? 0 : list, last = list < 0 ? EVT_LISTS - 1 : list;
  for (int32_t l = first; l <= last; ++l) {
    for (int32_t i = 0; i < EVT_LIST_SLOTS; ++i) L.entries[l][i] = L.timers[l][i] = 0;
    for (int32_t& c : L.categories[l]) c = 0;
    L.counts[l] = 0;
  }
}

// To continue a search, pass the found position plus 1; a position past the end moves on to slot 0
// of the next list.
void EVTfindNext(int32_t* list, int32_t* pos, bool (*match)(int32_t event, int32_t key), int32_t key) {
  int32_t l = *list < 0 ? 0 : *list, p = *pos;
  for (; listValid(l); ++l, p = 0)
    for (; p < countOf(l); ++p)
      if (match(L.entries[l][p], key)) {
        *list = l;
        *pos = p;
        return;
      }
  *list = *pos = -1;
}

void EVTsortLists() {
  for (int32_t l = 0; l < EVT_LISTS; ++l) {
    int32_t* e = L.entries[l];
    int32_t* t = L.timers[l];
    const int32_t n = countOf(l);
    for (int32_t i = 0; i + 1 < n; ++i) {
      int32_t best = i;
      for (int32_t j = i + 1; j < n; ++j)
        if (ranksBefore(e[j], e[best])) best = j;
      std::swap(e[i], e[best]);
      std::swap(t[i], t[best]);
    }
  }
}

uint32_t EVTrandom(int32_t seedReg, uint32_t n) {
  if (!SCRregValid(seedReg)) return FIXrandom(n);
  // The global state is set aside for one draw, so a seeded sequence advances in its register
  // alone.
  const uint32_t keep = FIXgetRandomState();
  FIXsetRandomState(uint32_t(RegArea[seedReg]));
  const uint32_t r = FIXrandom(n);
  RegArea[seedReg] = int32_t(FIXgetRandomState());
  FIXsetRandomState(keep);
  return r;
}

int32_t EVTpick(int32_t index, int32_t seedReg) {
  const int32_t* w = EvtDef[index].weight;
  // Running sums split the range: weights 50, 30 and 20 give bounds 50, 80 and 100, so a draw of
  // 60 picks 1. They are 64-bit so that adding large weights cannot overflow.
  const int64_t w1 = w[0], w12 = w1 + w[1], w123 = w12 + w[2];
  const int64_t r = EVTrandom(seedReg, uint32_t(w123));
  if (r < w1) return 0;
  if (r < w12) return 1;
  return r < w123 ? 2 : 3;
}

void EVTtick(int32_t seedReg, int32_t tick) {
  if (tick != 0) {
    for (int32_t l = 0; l < EVT_LISTS; ++l)
      for (int32_t i = 0; i < countOf(l);)
        if (L.timers[l][i] > 0 && --L.timers[l][i] == 0) EVTremoveEntry(l, i);
        else ++i;
  }
  for (int32_t event = 0; event < EvtDefCount; ++event) {
    const EvtDefRec& d = EvtDef[event];
    const int32_t list = d.list & 0xFF;
    // A random number is drawn only for definitions that pass every test here, so changing these
    // tests shifts the sequence for later ones.
    if (!active(d) || !listValid(list) || holds(list, event) || !admits(list, event)) continue;
    if (int64_t(EVTrandom(seedReg, 100)) < d.chance) EVTinsertEntry(list, EVT_LIST_MAX, event);
  }
}

void EVTreset() {
  EVTclearTables();
  L = EvtScheduleListRec{};
  EVTclearMap();
}
