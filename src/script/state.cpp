// The interpreter's shared state and its start-up and shut-down.
#include <cstring>

#include "base/fix.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"

uint32_t ScrResult;
uint32_t ScrNextPc;
uint32_t ScrLineStart;
uint32_t ScrMoreArgs;
uint32_t ScrRunning = 1;
uint32_t ScrInterrupt;
uint32_t EngineMode;
Cell* ReplayTask;
int32_t ScrCurTaskId = SCR_MAIN_TASK;
Cell* ScrCurTask;
int32_t ScrCurSlot;
int32_t ScrCallRow;
char ScrCurScriptName[260];
uint32_t ScrStatementLimit;

ScrHooks ScrHook;

CallStackRow CallStack[SCR_CALL_ROWS];
ForceJumpEntry ForceJumpTable[SCR_FORCE_JUMPS];
ReserveJumpRow ReserveJumpTable[SCR_CALL_ROWS];

// The main task, and a task for which CELtaskIndex gives a negative index, use row 50; other tasks
// use their index as the row.
int32_t SCRcallRow() {
  int32_t i = ScrCurTaskId == SCR_MAIN_TASK ? -1 : CELtaskIndex(ScrCurTaskId);
  ScrCallRow = i < 0 ? SCR_MAIN_ROW : i;
  return ScrCallRow;
}

void SCRclearCallRow(int32_t row) {
  // A row outside 0 to 50 is ignored, so clearing row -1 does nothing.
  if (row >= 0 && row < SCR_CALL_ROWS) std::memset(&CallStack[row], 0, sizeof CallStack[row]);
}

// Copies the whole row with its depth and leaves src as it was. Neither index is checked, so both
// must lie in 0 to 50.
void SCRmoveCallRow(int32_t dst, int32_t src) { CallStack[dst] = CallStack[src]; }

int SCRpushFrame(int32_t row, const char* fileName, uint32_t pcOffset) {
  CallStackRow& r = CallStack[row];
  // depth counts the frames in use and is also the index of the next free one. At 32 the row is
  // full and stays unchanged.
  if (r.depth >= SCR_CALL_DEPTH) return 0;
  CallFrame& f = r.frames[r.depth++];
  // Zeroing first and copying at most 31 bytes keeps the name terminated; a longer name is cut.
  std::memset(f.script, 0, sizeof f.script);
  std::strncpy(f.script, fileName, sizeof f.script - 1);
  f.pcOffset = int32_t(pcOffset);
  return 1;
}

namespace {
// Shared by SCRreset and SCRinit. It ends by allocating the main task's cell anew and making it
// the current task, which must come after the loop that frees every cell.
void clearState() {
  for (int32_t i = 0; i < SCR_CELL_COUNT; ++i) CELfree(i);
  CellTaskCount = 0;
  std::memset(CallStack, 0, sizeof CallStack);
  std::memset(ForceJumpTable, 0, sizeof ForceJumpTable);
  std::memset(ReserveJumpTable, 0, sizeof ReserveJumpTable);
  std::memset(ScrCurScriptName, 0, sizeof ScrCurScriptName);
  ScrResult = ScrNextPc = ScrLineStart = ScrMoreArgs = ScrInterrupt = EngineMode = 0;
  ScrRunning = 1;
  ReplayTask = nullptr;
  ScrCurTaskId = SCR_MAIN_TASK;
  ScrCurSlot = 0;
  ScrCallRow = 0;
  SCRcacheReset();
  ScrCurTask = CELalloc(SCR_MAIN_TASK);
}
}  // namespace

// Goes further than SCRinit: registers, locals and the FIX state are cleared as well, and the font
// hook is not run.
void SCRreset() {
  clearState();
  std::memset(RegArea, 0, sizeof RegArea);
  std::memset(ScrLocals, 0, sizeof ScrLocals);
  FIXreset();
}

void SCRinit() {
  clearState();
  // Hooks are optional, so each is tested before its call.
  if (ScrHook.fontInit) ScrHook.fontInit();
}

void SCRshutdown() {
  SCRcacheReset();
  if (ScrHook.fontShutdown) ScrHook.fontShutdown();
  CELfree(SCR_MAIN_TASK);
  // Cleared so that it does not go on pointing at a cell that has been freed.
  ScrCurTask = nullptr;
}
