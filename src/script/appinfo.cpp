// The application-information commands: items to registers and back.
#include <cstring>

#include "files/appinfo.h"
#include "script/command.h"
#include "script/handlers.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"

void SCRcomGetAppInfo(ScrArgs& a) {
  // Arguments come first, so they are consumed even during a replay.
  int32_t var = a.calc(), len = a.calc(), key = a.calc();
  if (SCRinReplay() || var < 0 || len <= 0) return;
  // Kind 1 is text and kind 0 a number; a key of another kind leaves the registers untouched.
  int kind = APPinfoKind(key);
  if (kind == 1) {
    const char* s = APPinfoString(key);
    SCRputRegText(var, len, s, std::strlen(s));  // whole characters only, then a 0
  } else if (kind == 0) {
    SCRsetReg(var, int32_t(APPinfoNumber(key)));
  }
}

void SCRcomSetAppInfo(ScrArgs& a) {
  int32_t key = a.calc(), var = a.calc();
  if (SCRinReplay()) return;
  // A negative var stores nothing, but the command still reaches the caption step below, so key 0
  // then sends the current caption again.
  if (var >= 0) {
    int kind = APPinfoKind(key);
    if (kind == 1) {
      char text[256];
      SCRcopyRegText(var, text, sizeof text);
      APPinfoSetString(key, text);
    } else if (kind == 0) {
      APPinfoSetNumber(key, uint32_t(SCRgetReg(var)));
    }
  }
  if (key == 0 && ScrHook.setCaption) ScrHook.setCaption(APPinfoString(0));
}
