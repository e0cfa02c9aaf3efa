// The skip and automatic modes: the one writer of their bits, the stops the page commands serve, and the
// commands that read and set them.
#include <initializer_list>

#include "input/state.h"
#include "message/draw.h"
#include "message/message.h"
#include "message/textslot.h"
#include "save/handlers.h"
#include "save/history.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

// Keeps the skip and automatic modes in EngineMode, where request bits decide the active ones.
// HISupdateSkipMode derives them, and HISservePendingStops drops them once a stop is pending. The
// commands evaluate their arguments before the replay test, so a replay works through the same
// arguments but changes nothing.
void clearInputMask(uint32_t mask) {
  for (uint32_t* w : {&DILstate.held, &DILstate.pressed, &DILstate.released, &DILstate.repeat, &DILstate.slowRepeat})
    *w &= ~mask;
}

}  // namespace

void SCRcomISkipGet(ScrArgs& a) {
  const int32_t reg = a.calc(-1);
  if (SCRinReplay()) return;
  SCRsetReg(reg, int32_t(EngineMode));
}

void SCRcomISkipSet(ScrArgs& a) {
  const uint32_t value = uint32_t(a.calc(0));
  const int32_t op = a.calc(0);
  if (SCRinReplay()) return;
  HISupdateSkipMode(value, op);
}

void SCRcomIGblPageMode(ScrArgs& a) {
  const uint32_t mode = uint32_t(a.calc(0));
  if (SCRinReplay()) return;
  HisPage.mode = mode;
}

void HISupdateSkipMode(uint32_t value, int32_t op) {
  uint32_t m = op == 1 ? EngineMode | value : op == 2 ? EngineMode & ~value : value;
  // The active bit follows the request bit alone: op 2 with just ENG_SKIP leaves skipping on while
  // ENG_SKIP_REQ is set.
  m = (m & ~uint32_t(ENG_SKIP)) | ((m & ENG_SKIP_REQ) ? uint32_t(ENG_SKIP) : 0u);
  m = (m & ~uint32_t(ENG_AUTO)) | ((m & ENG_AUTO_REQ) ? uint32_t(ENG_AUTO) : 0u);
  EngineMode = m;
}

void HISservePendingStops() {
  if (EngineMode & ENG_AUTO_STOP_PENDING) {
    // The request goes too, or a later HISupdateSkipMode could derive ENG_AUTO from it again.
    EngineMode &= ~(ENG_AUTO_STOP_PENDING | ENG_AUTO_REQ | ENG_AUTO);
    clearInputMask(MsgKeyMap.autoStop);
  }
  if (EngineMode & ENG_SKIP_STOP_PENDING) {
    EngineMode &= ~(ENG_SKIP_STOP_PENDING | ENG_SKIP_REQ | ENG_SKIP);
    clearInputMask(MsgKeyMap.skipStop);
  }
}

void HISreplayPalette(bool other) {
  const bool target = MSGinReplayStep();
  // Index 3, plus 1 for other and plus 2 in a replay step, so both give 6.
  TextPaletteActive = other ? (target ? 6 : 4) : (target ? 5 : 3);
}
