#pragma once
// The interpreter's running state, shared with every module's command handlers.
#include <cstdint>

#include "script/cell.h"

// ScrResult flags. After a statement the loop goes on in the same frame unless a flag of
// SCR_R_ENDMASK is set.
enum : uint32_t {
  SCR_R_YIELD = 0x001,    // give up the frame, resume at the next statement
  SCR_R_MESSAGE = 0x002,  // enter / leave message mode (alone it does not end the loop)
  SCR_R_ENDED = 0x040,    // the running cell task left the task list by its own command
  SCR_R_STOP = 0x080,     // stop: the program ends
  SCR_R_JUMP = 0x100,     // continue at ScrNextPc
  SCR_R_REPEAT = 0x200,   // continue at ScrLineStart; use with SCR_R_YIELD (SCR_R_WAIT)
  SCR_R_WAIT = 0x201,
  SCR_R_ENDMASK = 0x0FD,
};

// EngineMode bits (skip, automatic and replay modes).
enum : uint32_t {
  ENG_SKIP_STOPS_AT_CHOICE = 0x20, ENG_SKIP_UNREAD = 0x40,
  ENG_SKIP = 0x100, ENG_AUTO = 0x200, ENG_REPLAY = 0x800,
  ENG_SKIP_REQ = 0x10000, ENG_AUTO_REQ = 0x20000,
  ENG_SKIP_STOP_PENDING = 0x100000, ENG_AUTO_STOP_PENDING = 0x200000,
};

extern uint32_t ScrResult;        // flags of the current statement: handlers only add (|=) flags
extern uint32_t ScrNextPc;        // offset in the running script's text; jump target with SCR_R_JUMP
extern uint32_t ScrLineStart;     // offset at which the scan of the current statement began
extern uint32_t ScrMoreArgs;      // a reader skipped a ',' after its argument
extern uint32_t ScrRunning;       // the interpreter may run
extern uint32_t ScrInterrupt;     // bits 0-23 slot of a posted load, bit 24 load posted, others force jumps
// ScrInterrupt's request bits: a posted load (bits 0-23 its slot) and the forced jump of a failed one.
enum : uint32_t { SAV_LOAD_POSTED = 0x1000000u, SAV_FORCED_JUMP = 0x2000000u };
extern uint32_t EngineMode;
extern Cell* ReplayTask;          // the task replaying a back-log page, or null

extern int32_t ScrCurTaskId;      // running task: cell number, 1500 for the main task
extern Cell* ScrCurTask;
extern int32_t ScrCurSlot;        // script slot of the running task
extern int32_t ScrCallRow;        // call-stack row found by the last call-stack command
extern char ScrCurScriptName[260];  // last script entered, without extension
// Statements one SCRstep may run (over all its tasks and message blocks) before the running task yields;
// 0: no bound (the engine's own way, where a jump loop without a wait holds the frame). Fuzzers set it.
extern uint32_t ScrStatementLimit;

// The replay guard: most handlers act only when this is false.
inline bool SCRinReplay() { return (EngineMode & ENG_REPLAY) && ScrCurTask && ScrCurTask == ReplayTask; }

// Start-up and shut-down of the script system (cache, defines, cell 1500, fonts through the hook).
void SCRinit();
void SCRshutdown();
// Back to the start-up state without any hook (tests).
void SCRreset();
// Loads the boot script into the main task. 1 or 0.
int SCRstartMain(const char* scriptName);
// Restarts cell n's record at label in script name (no extension). Returns the cell's pc offset.
uint32_t SCRrestartTask(int32_t n, const char* name, const char* label);
// Runs statements from offset pc of ScrCurSlot's text until a flag of 0x0FD; returns the next offset.
uint32_t SCRrunTask(uint32_t pc, uint32_t* flags);
// One logic frame of every task. 1 when the program must end.
int SCRstep();
