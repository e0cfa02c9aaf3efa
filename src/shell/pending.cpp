// Do-nothing stand-ins; see pending.h. One per function, grouped by module.
#include "shell/pending.h"

#include <cstring>

// ---- files
void FILsetPackKeyMode(int32_t) {}
void FILmakePackKey(uint32_t) {}
void FILsetSaveKeyMode(int32_t) {}
int FPKmount(const char*, int32_t) { return 0; }
void FPKunmountAll() {}
uint32_t QuietErrors = 0;

// ---- save (the flags and values live in memory so that the shell's start-up choices can be seen)
namespace {
uint8_t g_gblFlags[1024];
int32_t g_gblValues[1280];
}  // namespace
int SAVreadGlobal() { return 0; }
int SAVtestGblFlag(int32_t f) { return f >= 0 && f < 1024 ? g_gblFlags[f] : 0; }
void SAVsetGblFlag(int32_t f) {
  if (f >= 0 && f < 1024) g_gblFlags[f] = 1;
}
void SAVclearGblFlag(int32_t f) {
  if (f >= 0 && f < 1024) g_gblFlags[f] = 0;
}
int32_t SAVgetGblValue(int32_t i) { return i >= 0 && i < 1280 ? g_gblValues[i] : 0; }
void SAVsetGblValue(int32_t i, int32_t v) {
  if (i >= 0 && i < 1280) g_gblValues[i] = v;
}
int SAVmakeThumbnail() { return 0; }
int32_t SAVpushRing() { return -1; }
int SAVwriteRingFile() { return 0; }
void SAVbindCommands() {}
void SAVreset() {
  std::memset(g_gblFlags, 0, sizeof g_gblFlags);
  std::memset(g_gblValues, 0, sizeof g_gblValues);
}

// ---- script
uint32_t ScrRunning = 0;
int32_t RegArea[4050];
void SCRinit() {}
void SCRshutdown() {}
int SCRstartMain(const char*) { return 1; }
int SCRstep() { return 0; }
void SCRbindCommands() {}
void SCRreset() {
  ScrRunning = 0;
  std::memset(RegArea, 0, sizeof RegArea);
}
void FIXseedRandom() {}
void FIXseedRandom2() {}

// ---- display and blitters
int NoDrawFlag = 0;
int DXGLRestarting = 0;
uint32_t SurfReloadFlag = 0;
int D3DGLcreate(void*, int32_t, int32_t, int32_t, uint32_t) { return 1; }
void D3DGLrelease() {}
int D3DGLreset(void*, int32_t, int32_t, int32_t, uint32_t) { return 1; }
int D3DGLclearZ() { return 0; }
int D3DGLflush() { return 0; }
int DXGLpresent(int) { return 1; }
int DXGLcreateSurf(uint32_t, int32_t, int32_t, uint32_t) { return 1; }
int DXGLloadSurf(uint32_t, const char*, uint32_t) { return 0; }
void BltSelectTable() {}

// ---- frame composition
uint32_t FullRedrawReq = 0, CellRedrawReq = 0, FrameOutIndex = 0;
void APPbuildDrawList() {}
void APPsortDrawList() {}
int APPrenderBaseLayer() { return 0; }
int APPcomposeLayers(uint32_t) { return 0; }
int APPdrawCursor() { return 0; }
void APPclearChanged() {}

// ---- scene
void CELbindCommands() {}

// ---- message
int32_t MsgSmoothWords[3];
int32_t FontKindSetting[2] = {2, 2};
void MSGbindCommands() {}

// ---- input
int32_t InputSwitches[3] = {1, 1, 1};
int DILinit(void*) { return 1; }
void DILshutdown() {}
int DILrecreate(void*) { return 1; }
void DILacquire(int) {}
void DILupdate() {}
void DILclearStateGroups(int, int, int, int) {}
void DILbindCommands() {}
const char* CURload(const char*) { return ""; }
const char* CURcurrentPath() { return ""; }
void CURupdate(int) {}
int32_t ImePolicy[4];
int IMEattach(void*) { return 1; }
int IMEdetach() { return 1; }
int IMEapplyPolicy() { return 1; }
int IMEfilterMessage(void*, const PLTEvent*, int32_t*) { return 0; }

// ---- sound and movies
int DSLcreate(void*, uint32_t) { return 0; }
void DSLrelease() {}
int OGGinit() { return 0; }
int OGGshutdown() { return 1; }
int OGGrefreshHost() { return 0; }
int32_t SNDpcmLoad(const char*, int32_t) { return 0; }
int32_t SNDsysVoicePlay(int32_t, int32_t, int32_t) { return 0; }
int SNDsysVoiceIsPlaying() { return 0; }
void SNDbindCommands() {}
uint32_t MovieClosingFlag = 0;
int MOVinit() { return 1; }
int MOVclose(int32_t) { return 0; }
int MOVsuspendAll() { return 1; }
int MOVresumeAll() { return 1; }
int MOVpollEvents() { return 0; }

// ---- popup layers, menus, particles, calendar
uint32_t ExCmdLayerTick() { return 0; }
int32_t ExCmdManager(int32_t, int32_t, int32_t, int32_t*) { return 0; }
void EXCbindCommands() {}
void MNUtickMenus() {}
void MNUbindCommands() {}
uint32_t ChipStep() { return 0; }
void CALbindCommands() {}
