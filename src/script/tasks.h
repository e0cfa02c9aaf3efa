#pragma once
// Per-task call stacks and the deferred-jump tables.
#include <cstdint>

enum : int32_t { SCR_CALL_ROWS = 51, SCR_CALL_DEPTH = 32, SCR_MAIN_ROW = 50, SCR_FORCE_JUMPS = 8 };

struct CallFrame {
  char script[32];   // fileName of the calling script's slot
  int32_t pcOffset;  // offset of the statement after the call in that script's text
};
struct CallStackRow {
  CallFrame frames[SCR_CALL_DEPTH];
  uint32_t depth;
};
extern CallStackRow CallStack[SCR_CALL_ROWS];

struct ForceJumpEntry {
  int32_t task;  // always the main task
  uint32_t mask;
  int32_t value[9];
  char script[260];
  char label[256];
};
extern ForceJumpEntry ForceJumpTable[SCR_FORCE_JUMPS];

struct ReserveJumpRow {
  uint32_t kind;  // 0 free, 1 jump, 2 call
  int32_t task;   // cell number
  char script[32];
  char label[256];
};
extern ReserveJumpRow ReserveJumpTable[SCR_CALL_ROWS];

// Row of the running task (its position in CellTaskList, else the main row); also sets ScrCallRow.
int32_t SCRcallRow();
void SCRclearCallRow(int32_t row);
void SCRmoveCallRow(int32_t dst, int32_t src);
// Pushes {fileName of slot, pcOffset} on row; 0 when the row is full.
int SCRpushFrame(int32_t row, const char* fileName, uint32_t pcOffset);

// Restarts cell n at label of script name + ".vqs" (SCRrestartTask); 0 and nothing changed when the
// script or the label cannot be found. *pc gets the cell's new pc.
int SCRtryRestart(int32_t n, const char* name, const char* label, uint32_t* pc);
// The running task now runs in slot: its scriptName, scriptSlot and ScrCurSlot follow.
void SCRenterSlot(int32_t slot);
// ScrCurScriptName = name without its extension.
void SCRsetCurScriptName(const char* name);
