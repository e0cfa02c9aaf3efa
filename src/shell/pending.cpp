// Do-nothing stand-ins; see pending.h. One per function, grouped by module.
#include "shell/pending.h"

// ---- save: the page ring
int SAVmakeThumbnail() { return 0; }
int32_t SAVpushRing() { return -1; }
int SAVwriteRingFile() { return 0; }

// ---- popup layers, particles, calendar
uint32_t ExCmdLayerTick() { return 0; }
int32_t ExCmdManager(int32_t, int32_t, int32_t, int32_t*) { return 0; }
void EXCbindCommands() {}
uint32_t ChipStep() { return 0; }
void CALbindCommands() {}
