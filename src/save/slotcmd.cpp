// Script commands of the snapshot registrations, the save slots and the memory ring, and the page reset.
#include <cstring>
#include <memory>
#include <new>

#include "files/fileio.h"
#include "message/message.h"
#include "message/textslot.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/slots.h"
#include "scene/thumbnail.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

// Lets scripts register what a snapshot covers, save, query and load slots, and steer the memory
// ring. The SAV_RING_SLOT bit of a slot number picks the ring over a slot file, and slotSnapshot
// hides that difference from the commands that only look into a save. Loads are merely posted in
// ScrInterrupt; SAVrunPendingLoad does the work later. Arguments are read before the replay test,
// after which a replay leaves without effect.
constexpr uint32_t kSkipAutoBits = ENG_SKIP | ENG_AUTO | ENG_SKIP_REQ | ENG_AUTO_REQ;

// A negative number such as -1 has this bit set as well, so the commands sort out slot < 0 before
// they call slotSnapshot.
bool ringSlot(int32_t slot) { return slot & SAV_RING_SLOT; }

// The snapshot a slot holds: a ring entry, or the slot file read into img; null when there is none.
// date gets year, month, day, hour, minute, second.
const PageSnapshot* slotSnapshot(int32_t slot, SaveSlotFile* img, int32_t* date) {
  if (ringSlot(slot)) {
    const int32_t index = SAVringIndex(slot);
    if (index < 0) return nullptr;
    const RingDate& d = MemoryRing.dates[index];
    // Picked field by field because a RingDate has the weekday between month and day.
    const int32_t parts[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
    std::memcpy(date, parts, sizeof parts);
    // Points into the live ring, so it has to be used before the ring changes; the file case below
    // points into img, which must outlive it.
    return &MemoryRing.entries[index];
  }
  if (!img || !SAVreadSlot(slot, img)) return nullptr;
  for (int i = 0; i < 6; ++i) date[i] = img->date.part[i];
  return &img->snapshot;
}

}  // namespace

void SCRcomISurfSet(ScrArgs& a) {
  const int32_t surf = a.calc(0);
  if (SCRinReplay()) return;
  SAVregisterSurf(surf);
}

void SCRcomISurfReset(ScrArgs& a) {
  const int32_t surf = a.calc(-1);
  if (SCRinReplay()) return;
  SAVunregisterSurf(surf);
}

void SCRcomIChrSet(ScrArgs& a) {
  const int32_t cell = a.calc(0);
  if (SCRinReplay()) return;
  SAVregisterCell(cell);
}

void SCRcomIChrReset(ScrArgs& a) {
  const int32_t cell = a.calc(-1);
  if (SCRinReplay()) return;
  SAVunregisterCell(cell);
}

void SCRcomISave(ScrArgs& a) {
  const int32_t slot = a.calc(0);
  if (SCRinReplay() || slot < 0) return;
  // The results are dropped: a script is not told of a refused push or a failed write.
  ringSlot(slot) ? void(SAVpushRing()) : void(SAVwriteSlot(slot));
}

// Registers reg..reg+5 = the date of the slot's save; reg+1 (the month) = 0 when there is none.
void SCRcomIFileChk(ScrArgs& a) {
  const int32_t slot = a.calc(0);
  const int32_t reg = a.calc(-1);
  if (SCRinReplay()) return;
  std::unique_ptr<SaveSlotFile> img(ringSlot(slot) || slot < 0 ? nullptr : new (std::nothrow) SaveSlotFile);
  int32_t date[6];
  if (slot < 0 || !slotSnapshot(slot, img.get(), date)) {
    // Only the month register is written here; the other five keep their old values.
    SCRsetReg(reg + 1, 0);
    return;
  }
  for (int i = 0; i < 6; ++i) SCRsetReg(reg + i, date[i]);
}

namespace {

void postLoad(int32_t slot) {
  // Slot 0x800002 keeps its ring bit, since SAVrunPendingLoad reads the low 24 bits.
  ScrInterrupt = slot < 0 ? SAV_FORCED_JUMP : (uint32_t(slot) | SAV_LOAD_POSTED);
}

}  // namespace

void SCRcomILoad(ScrArgs& a) {
  const int32_t slot = a.calc(0);
  if (SCRinReplay()) return;
  // An empty label makes pendingCall do nothing, so the target of an earlier ILoadCall cannot run
  // after this load.
  PendingCallScript[0] = PendingCallLabel[0] = 0;
  postLoad(slot);
}

void SCRcomILoadCall(ScrArgs& a) {
  const int32_t slot = a.calc(0);
  char script[sizeof PendingCallScript], label[sizeof PendingCallLabel];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  if (SCRinReplay()) return;
  // An empty script name is resolved now, because the restore makes the saved page's script
  // current before pendingCall runs.
  SAVcopyCut(PendingCallScript, sizeof PendingCallScript, script[0] ? script : ScrCurScriptName);
  SAVcopyCut(PendingCallLabel, sizeof PendingCallLabel, label);
  postLoad(slot);
}

void SCRcomILoadReg(ScrArgs& a) {
  const int32_t dst = a.calc(0), slot = a.calc(0), src = a.calc(0), count = a.calc(0);
  if (SCRinReplay() || slot < 0) return;
  std::unique_ptr<SaveSlotFile> img(ringSlot(slot) ? nullptr : new (std::nothrow) SaveSlotFile);
  int32_t date[6];
  const PageSnapshot* s = slotSnapshot(slot, img.get(), date);
  if (!s) return;
  // The 64-bit sums cannot overflow, and each pair is checked by itself: dst -2, src 0, count 5
  // copies registers 2 to 4 into 0 to 2.
  for (int64_t k = 0; k < count; ++k) {
    const int64_t from = int64_t{src} + k, to = int64_t{dst} + k;
    if (from >= 0 && from < SCR_REG_COUNT && to >= 0 && to < SCR_REG_COUNT) RegArea[to] = s->regs[from];
  }
  // Also done for a count of 0, which fetches the thumbnail alone.
  std::memcpy(ThumbBufB, s->thumb, sizeof ThumbBufB);
}

void SCRcomIQSaveCtrl(ScrArgs& a) {
  const int32_t op = a.calc(-1);
  MemoryRingRec& r = MemoryRing;
  // This operation takes two strings where the others take a number, so it must branch off before
  // v is read.
  if (op == 0x80) {
    char script[sizeof PageHookScript], label[sizeof PageHookLabel];
    a.str(script, sizeof script);
    a.str(label, sizeof label);
    if (SCRinReplay()) return;
    // The cap of 256 leaves room for the extension: 255 characters, four for ".vqs" and the
    // terminator fill the 260 bytes.
    SAVcopyCut(PageHookScript, sizeof PageHookScript - 4, script);
    if (!*FILfindExtension(PageHookScript)) std::strcat(PageHookScript, ".vqs");
    SAVcopyCut(PageHookLabel, sizeof PageHookLabel, label);
    return;
  }
  const int32_t v = a.calc(-1);
  if (SCRinReplay()) return;
  switch (op) {
    case 0: SAVemptyRing(); break;
    case 1: SAVreadRingFile(); break;
    case 0x10: SCRsetReg(v, r.count); break;
    case 0x11:
      // The count can only shrink: with count 10 and pos 10, v = 4 makes both 4, while v = 12
      // changes nothing.
      if (v < 0) r.count = 0;
      else if (v < r.count) r.count = v;
      if (r.pos > r.count) r.pos = r.count;
      break;
    case 0x20: SCRsetReg(v, r.pos); break;
    case 0x21:
      // Unlike an entry index, pos may equal count, the place just after the newest entry.
      if (v < 0) r.pos = 0;
      else if (v <= r.count) r.pos = v;
      break;
    case 0x30: SCRsetReg(v, r.guard); break;
    case 0x31: r.guard = v; break;
    case 0x90: SCRsetReg(v, SaveOptionsCopy); break;
    case 0x91: SaveOptionsCopy = v; break;
    default: break;
  }
}

void SCRcomIPageReset(ScrArgs&) {
  if (SCRinReplay()) return;
  PlateOffsets = {0, 0};
  HisPage.voicePlayed = 0;
  MsgSettingSelect = 0;
  PageFaceState = 1;
  HisPage.prevRead = 1;
  EngineMode &= ~kSkipAutoBits;
}

