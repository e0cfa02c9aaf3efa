// Do-nothing stand-ins; see pending.h. One per function, grouped by module.
#include "shell/pending.h"

// ---- save: the page ring
int SAVmakeThumbnail() { return 0; }
int32_t SAVpushRing() { return -1; }
int SAVwriteRingFile() { return 0; }

