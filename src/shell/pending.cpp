// Do-nothing stand-ins; see pending.h. One per function, grouped by module.
#include "shell/pending.h"

#include <cstring>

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

// ---- frame composition
uint32_t TickFrameCount = 0, RedrawDone = 0;  // the game tick's frame values, until the frame clock lands

// ---- movies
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
