// Choices: the record of the choice taken on each choice page (kept in the global data file) and the text
// palette that colours a choice by it.
#include "message/commands.h"
#include "message/draw.h"
#include "save/handlers.h"
#include "save/history.h"
#include "save/save.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

// The history entry whose page is on show: the replayed one under replay, else the newest.
int32_t shownEntry() { return SCRinReplay() ? History.cursor : History.count - 1; }

}  // namespace

void SCRcomISelStart(ScrArgs& a) {
  const int32_t k = a.calc(0);
  a.calc(0);  // the layer
  const int32_t e = shownEntry();
  const bool inEntry = e >= 0 && e < History.count;
  // Under replay the choices that were not taken get the alternate replay palette; only the one
  // stored in the entry goes on to be coloured by its record.
  if (SCRinReplay() && (!inEntry || History.choice[e] != k)) {
    HISreplayPalette(true);
    return;
  }
  // A record has 16 bits for each of its two halves, so a choice above 15 has no bit to test.
  if (!inEntry || k < 0 || k > 15) return;
  const uint32_t page = History.page[e] & HIS_PAGE_MASK;
  const uint32_t attr = SCRinReplay() ? HISpageAttr(page) : HisPage.attr;
  if (attr & HIS_ATTR_NO_HISTORY) return;
  const ChoiceRecord* r = HISfindChoice(page);
  if (!r) return;
  // The high half is asked first and wins. Choice 3 tests 0x80000 for palette 2, then 0x8 for
  // palette 1.
  if (r->choices & (0x10000u << k)) TextPaletteActive = 2;
  else if (r->choices & (1u << k)) TextPaletteActive = 1;
}

void SCRcomISelEnd(ScrArgs&) {
  if (SCRinReplay()) HISreplayPalette(false);
  else TextPaletteActive = 0;
}

void SCRcomISelect(ScrArgs& a) {
  a.calc(0);
  a.calc(0);
  if (SCRinReplay()) return;
  HISservePendingStops();
  // The request bit goes together with the mode bit, as the skip mode follows its request and
  // would otherwise come back.
  if (EngineMode & ENG_SKIP_STOPS_AT_CHOICE) EngineMode &= ~(ENG_SKIP | ENG_SKIP_REQ);
}

void SCRcomISelSet(ScrArgs& a) {
  const int32_t k = a.calc(0);
  if (SCRinReplay()) return;
  EngineMode &= ~(ENG_SKIP_STOP_PENDING | ENG_AUTO_STOP_PENDING);
  if (History.count <= 0) return;
  const int32_t e = History.count - 1;
  // Stored as a byte, so a left-out argument of -1 or a 255 reads as HIS_NO_CHOICE.
  History.choice[e] = uint8_t(k);
  bool taken = false;
  ChoiceRecord* r = HISchoiceFor(History.page[e] & HIS_PAGE_MASK, &taken);
  if (!r) return;
  const uint32_t bit = k >= 0 && k < 16 ? 1u << k : 0;
  const uint32_t before = r->choices;
  r->choices = (before & 0xFFFFu) | bit;
  // The file is written only if the record is new, had high bits that were just dropped, or gained
  // a bit. Taking the same choice again costs no write.
  if (taken || (before & 0xFFFF0000u) || (bit & ~before)) SAVwriteGlobal();
}

void SCRcomIGblSelSet(ScrArgs& a) {
  const uint32_t page = uint32_t(a.calc(0));
  const int32_t op = a.calc(0);
  const int32_t value = a.calc(0);
  if (SCRinReplay()) return;
  // Looks up without taking a record, so a mere query uses up no free one.
  const ChoiceRecord* found = HISfindChoice(page);
  int32_t bits = found ? int32_t(found->choices) : 0;
  // When MSGmodify reports no change operation, value is a register number that receives the bits,
  // and a negative one receives nothing.
  if (!MSGmodify(&bits, op, value)) {
    if (value >= 0) SCRsetReg(value, bits);
    return;
  }
  bool taken = false;
  ChoiceRecord* r = HISchoiceFor(page, &taken);
  if (!r) return;
  r->choices = uint32_t(bits);
  SAVwriteGlobal();
}

void SCRcomIGblSelDel(ScrArgs& a) {
  const uint32_t page = uint32_t(a.calc(0));
  if (SCRinReplay()) return;
  // Clearing the page number to 0 is what frees the record for HISchoiceFor.
  if (ChoiceRecord* r = HISfindChoice(page)) *r = ChoiceRecord{};
  SAVwriteGlobal();
}

ChoiceRecord* HISfindChoice(uint32_t page) {
  if (!page) return nullptr;  // page 0 reads as a free record
  for (ChoiceRecord& r : ChoiceRecords)
    if (r.page == page) return &r;
  return nullptr;
}

// Null means page 0 or a full table. taken tells the caller that a record was newly claimed, which
// is a change worth saving even if no bit changes.
ChoiceRecord* HISchoiceFor(uint32_t page, bool* taken) {
  *taken = false;
  if (ChoiceRecord* r = HISfindChoice(page)) return r;
  if (!page) return nullptr;
  for (ChoiceRecord& r : ChoiceRecords)
    if (!r.page) {
      r = {page, 0};
      *taken = true;
      return &r;
    }
  return nullptr;
}
