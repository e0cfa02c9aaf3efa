#include "shell/wiring.h"

#include <cstring>
#include <vector>

#include "blit/effects.h"
#include "message/draw.h"
#include "message/hooks.h"
#include "platform/input.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/appinfo.h"
#include "shell/frame.h"
#include "shell/pending.h"

namespace {

// A resource of a kind, read whole; on a miss tried holds the last place looked at.
int ReadResource(const char* name, const char* kind, std::vector<char>& out, char* tried, size_t triedCap) {
  char path[260];
  uint32_t flags = 0;
  const int found = FILresolvePath(path, sizeof path, &flags, name, kind, FIL_RESOLVE_DEFAULT);
  if (tried && triedCap) {
    std::strncpy(tried, found ? name : path, triedCap - 1);
    tried[triedCap - 1] = 0;
  }
  if (!found) return 0;
  uint32_t size = 0;
  uint8_t* data = FILload(path, &size, 0, 0);
  if (!data) return 0;
  out.assign(data, data + size);
  FILfree(data);
  return 1;
}

int ResolveGraph(char* out, size_t cap, const char* name) {
  return FILresolvePath(out, static_cast<uint32_t>(cap), nullptr, name, "Graph", FIL_RESOLVE_DEFAULT);
}

uint8_t* LoadWhole(const char* path, size_t* size) {
  uint32_t n = 0;
  uint8_t* data = FILload(path, &n, 0, 0);
  if (size) *size = data ? n : 0;
  return data;
}

template <typename Byte>
int LoadInto(const char* name, std::vector<Byte>* out) {
  if (!out) return FILresourceExists(name);
  uint32_t n = 0;
  uint8_t* data = FILload(name, &n, 0, 0);
  if (!data) return 0;
  out->assign(data, data + n);
  FILfree(data);
  return 1;
}

}  // namespace

void APPwireModules() {
  ScrReadFile = ReadResource;
  ScrHook.resetFrameClock = APPresetFrameClock;
  ScrHook.setCaption = [](const char* title) {
    if (MainWindow) PLTwindowSetTitle(title);
  };
  ScrHook.mouseX = [] { return DILstate.mouseX; };
  ScrHook.mouseY = [] { return DILstate.mouseY; };
  ScrHook.padAll = [] { return DILstate.held; };
  MSGinit();
  DXGLfiles = {ResolveGraph, LoadWhole, [](uint8_t* data) { FILfree(data); }};
  OggHostInfo.window = MainWindow;
  OggHostInfo.title = APPdefaultTitle;
  OggHostInfo.baseFolder = ProgramDir;
  OggHostInfo.altFolder = FILsecondaryRoot();
  OggHost.setHost = [](void*, const char* caption) { APPinfoSetString(0, caption); };
  OggHost.exists = FILresourceExists;
  OggHost.load = [](const char* name, std::vector<uint8_t>& out) { return LoadInto(name, &out); };
  CURhook.readFile = [](const char* path, std::vector<uint8_t>* out) { return LoadInto(path, out); };
  CURhook.dataRoot = FILsecondaryRoot;
  CURhook.aniFlag = [] { return SAVtestGblFlag(104); };
  CURhook.cursorHide = [] { return MsgHideState.cursorHide; };
  CURhook.msgHidden = [] { return static_cast<int>(MsgHideState.hidden != 0); };
  CELHook.printToSurface = MSGprintToSurface;
  CELHook.noSmooth = [] { return MsgNoSmooth; };
  BltNoSmooth = [] { return MsgNoSmooth; };
  MsgHook.loadSurf = [](uint32_t surf, const char* name) { return DXGLloadSurf(surf, name, 0); };
  MsgHook.requestRedraw = [] { FullRedrawReq = 1; };
  MsgHook.setGlobalValue = SAVsetGblValue;
}

void APPresetModules() {
  APPreset();
  SAVreset();
  FILreset();
  SCRreset();
  SCRunbindAll();
  FIXreset();
  DXGLreset();
  BLTreset();
  APPcomposeReset();
  CELreset();
  FNTreset();
  MSGreset();
  DILreset();
  CURreset();
  DSLreset();
  PLTinputReset();
}
