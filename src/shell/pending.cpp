// Do-nothing stand-ins; see pending.h. One per function, grouped by module.
#include "shell/pending.h"

// ---- popup layers, menus, particles
uint32_t ExCmdLayerTick() { return 0; }
int32_t ExCmdManager(int32_t, int32_t, int32_t, int32_t*) { return 0; }
void EXCbindCommands() {}
void MNUtickMenus() {}
void MNUbindCommands() {}
uint32_t ChipStep() { return 0; }
