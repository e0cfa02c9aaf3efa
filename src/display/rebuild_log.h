#pragma once
// The log of operations that built each surface registered for page snapshots. The snapshot stores it
// word for word, so the record layout is fixed.
#include <cstdint>

struct SurfRebuildOp {
  uint32_t w[6];
};
static_assert(sizeof(SurfRebuildOp) == 24);

enum : int { SurfRebuildSlots = 80, SurfRebuildOps = 4 };

struct SurfRebuildLogTable {
  uint32_t surf[SurfRebuildSlots];  // surface number + 1; 0 = free
  uint32_t count[SurfRebuildSlots];
  int32_t fileId[SurfRebuildSlots][SurfRebuildOps];
  SurfRebuildOp op[SurfRebuildSlots][SurfRebuildOps];
};
static_assert(sizeof(SurfRebuildLogTable) == 320 + 320 + 1280 + 7680);

extern SurfRebuildLogTable SurfRebuildLog;
extern int SurfReloadFlag;

// The registration slot of a surface (first match), or -1.
int DXGLlogSlot(uint32_t surf);
// Empties a slot's log: count 0, first id 0, first operation {0, 0, 0, -1, 0, 0}.
void DXGLlogClear(int slot);
// Appends one operation; a fifth one has no place and is refused (returns 0).
int DXGLlogAppend(int slot, int32_t fileId, const SurfRebuildOp& op);
// Writes the unresolved-load record at the current count without counting it.
void DXGLlogUnresolved(int slot);

// The IFile id of a resolved path (0 when not registered); set by the page index at start-up.
extern int32_t (*DXGLfileIdHook)(const char* path);

void DXGLresetLog();
