// The rebuild log of the surfaces registered for page snapshots.
#include "display/rebuild_log.h"

#include <cstring>

SurfRebuildLogTable SurfRebuildLog;
int SurfReloadFlag;
int32_t (*DXGLfileIdHook)(const char* path);

namespace {
constexpr SurfRebuildOp kUnresolved{{0, 0, 0, 0xFFFFFFFFu, 0, 0}};
}

int DXGLlogSlot(uint32_t surf) {
  for (int i = 0; i < SurfRebuildSlots; ++i)
    if (SurfRebuildLog.surf[i] == surf + 1) return i;
  return -1;
}

void DXGLlogClear(int slot) {
  SurfRebuildLog.count[slot] = 0;
  SurfRebuildLog.fileId[slot][0] = 0;
  SurfRebuildLog.op[slot][0] = kUnresolved;
}

int DXGLlogAppend(int slot, int32_t fileId, const SurfRebuildOp& op) {
  uint32_t& n = SurfRebuildLog.count[slot];
  if (n >= SurfRebuildOps) return 0;
  SurfRebuildLog.fileId[slot][n] = fileId;
  SurfRebuildLog.op[slot][n] = op;
  ++n;
  return 1;
}

// The count stays put, so the next DXGLlogAppend overwrites this record: with a count of 2 it
// lands in entry 2. A log already holding four operations is left alone, as no entry is free for
// it.
void DXGLlogUnresolved(int slot) {
  uint32_t n = SurfRebuildLog.count[slot];
  if (n >= SurfRebuildOps) return;
  SurfRebuildLog.fileId[slot][n] = 0;
  SurfRebuildLog.op[slot][n] = kUnresolved;
}

// Zeroing surf frees the slots, so surfaces have to be registered again before anything more is
// logged.
void DXGLresetLog() {
  std::memset(&SurfRebuildLog, 0, sizeof SurfRebuildLog);
  SurfReloadFlag = 0;
  DXGLfileIdHook = nullptr;
}
