// The statement loop and the per-frame script step.
#include <cstdio>
#include <cstring>

#include "platform/signals.h"
#include "script/cache.h"
#include "script/calc.h"
#include "script/command.h"
#include "script/decode.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "script/text.h"

namespace {

uint32_t gTaskSerial;  // record serial of the running task when SCRrunTask began
// Statements run since the current SCRstep began, against ScrStatementLimit. Counted across every
// SCRrunTask call of the step, so that leaving for a message block and coming back does not restart it.
uint32_t gStepStatements;

// Statements between two looks for a quit request from the system, counted across runs so that a loop
// through message blocks is seen too: often enough to end at once, seldom enough to cost nothing.
constexpr uint32_t kQuitCheckEvery = 4096;
uint32_t gSinceQuitCheck;

bool quitRequested() {
  if (++gSinceQuitCheck < kQuitCheckEvery) return false;
  gSinceQuitCheck = 0;
  return PLTquitSignalled() != 0;
}

// A cell task whose own command replaced its record or took it off the list has ended its turn.
bool taskGone() {
  if (ScrCurTaskId == SCR_MAIN_TASK) return false;
  return CELallocSerial(ScrCurTaskId) != gTaskSerial || CELtaskIndex(ScrCurTaskId) < 0;
}

}  // namespace

uint32_t SCRrunTask(uint32_t pc, uint32_t* flags) {
  char stmt[SCR_STATEMENT_CAP];  // one per call: a handler may run statements itself
  ScrLine scratch;               // the statement in stmt, when the cache does not hold it
  const ScrLine* prev = nullptr;
  ScrDecodeHold hold;
  ScrResult = 0;
  *flags = 0;
  gTaskSerial = CELallocSerial(ScrCurTaskId);
  for (;;) {
    if (ScrStatementLimit && ++gStepStatements > ScrStatementLimit) {
      *flags = SCR_R_YIELD;
      return pc;
    }
    if (!ScrRunning || quitRequested()) {
      *flags = SCR_R_STOP;  // the tick closes the window: nothing is shut down from in here
      return pc;
    }
    const ScrLine* fetched = SCRnextLine(prev, ScrCurSlot, pc, stmt, sizeof stmt, &scratch);
    if (!fetched) {
      *flags = SCR_R_STOP;
      return pc;
    }
    prev = fetched;
    const ScrLine& line = *fetched;
    pc = line.pc;
    ScrLineStart = pc;
    ScrMoreArgs = 0;
    ScrResult = 0;
    switch (line.kind) {
      case SCR_LINE_END:
        *flags = SCR_R_STOP;
        return line.next;
      case SCR_LINE_MESSAGE:
        *flags = SCR_R_MESSAGE;
        return line.start;
      case SCR_LINE_ASSIGN:
        SCRrunAssignLine(line);
        pc = line.next;
        break;
      case SCR_LINE_ASSIGN_STR:
        SCRassignStr(line.text);
        pc = line.next;
        break;
      case SCR_LINE_COMMAND: {
        pc = line.next;
        if (line.cmd == SCR_CMD_NONE) break;
        ScrNextPc = line.next;
        ScrArgs args(line.args, line.tape);
        SCRcmdHandler(line.cmd)(args);
        if (taskGone()) {
          *flags = ScrResult | SCR_R_ENDED;
          return pc;
        }
        if (ScrResult & SCR_R_JUMP)
          pc = ScrNextPc;
        else if (ScrResult & SCR_R_REPEAT)
          pc = ScrLineStart;
        break;
      }
      default:
        pc = line.next;
        break;
    }
    if (ScrResult & SCR_R_ENDMASK) {
      *flags = ScrResult;
      return pc;
    }
  }
}

namespace {

void setRunning(int32_t id) {
  ScrCurTaskId = id;
  ScrCurTask = CellTable[id];
  ScrCurSlot = ScrCurTask ? ScrCurTask->scriptSlot : -1;
}

// Runs the running task until it gives up the frame. Returns the flags that ended its turn.
uint32_t runTurn() {
  Cell* c = ScrCurTask;
  for (;;) {
    uint32_t flags = 0;
    uint32_t pc;
    if (c->msgMode == 0) {
      pc = SCRrunTask(c->pc, &flags);
    } else if (ScrHook.msgStep) {
      pc = ScrHook.msgStep(c->pc, &flags);
    } else {
      std::fprintf(stderr, "SCRstep : no message processor for the message block\n");
      return SCR_R_STOP;
    }
    if (!ScrRunning) return SCR_R_STOP;
    if (flags & (SCR_R_STOP | SCR_R_ENDED)) return flags;
    c->pc = pc;
    if (flags & SCR_R_MESSAGE) {
      c->msgMode ^= 1;
      continue;
    }
    if (flags & SCR_R_ENDMASK) return flags;
  }
}

void clearJumpValues() {
  RegArea[SCR_REG_JUMP_VALUE] = 0;
  for (int i = 0; i < SCR_REG_JUMP_ARG_COUNT; ++i) RegArea[SCR_REG_JUMP_ARGS + i] = 0;
  RegArea[SCR_REG_JUMPED] = 1;
}

void serveForcedJumps() {
  for (ForceJumpEntry& e : ForceJumpTable) {
    if (!(e.mask & ScrInterrupt) || (ScrInterrupt & SAV_LOAD_POSTED)) continue;
    clearJumpValues();
    Cell* main = CellTable[SCR_MAIN_TASK];
    uint32_t pc = SCRrestartTask(SCR_MAIN_TASK, e.script, e.label);
    if (main) main->pc = pc;
    RegArea[SCR_REG_JUMP_VALUE] = e.value[0];
    for (int i = 0; i < SCR_REG_JUMP_ARG_COUNT; ++i) RegArea[SCR_REG_JUMP_ARGS + i] = e.value[1 + i];
    RegArea[SCR_REG_JUMPED] = 1;
    ScrInterrupt &= ~e.mask;
  }
}

}  // namespace

int SCRstep() {
  gStepStatements = 0;
  setRunning(SCR_MAIN_TASK);
  if (!ScrCurTask) return 1;
  if (ScrInterrupt & SAV_LOAD_POSTED) {
    clearJumpValues();
    if (ScrHook.pendingLoad)
      ScrHook.pendingLoad();
    else
      ScrInterrupt &= ~SAV_LOAD_POSTED;
    RegArea[SCR_REG_JUMPED] = 1;
    setRunning(SCR_MAIN_TASK);
  }
  serveForcedJumps();
  setRunning(SCR_MAIN_TASK);
  if (runTurn() & (SCR_R_STOP | SCR_R_ENDED)) return 1;
  for (int32_t i = 0; i < CellTaskCount;) {
    int32_t id = CellTaskList[i];
    setRunning(id);
    if (!ScrCurTask) {  // a record freed behind the list's back: drop it
      CELstopTask(id);
      continue;
    }
    uint32_t flags = runTurn();
    if (flags & SCR_R_STOP) return 1;
    if (i < CellTaskCount && CellTaskList[i] == id) ++i;
  }
  return 0;
}

int SCRstartMain(const char* scriptName) {
  int32_t slot = SCRloadScript(scriptName);
  Cell* main = CellTable[SCR_MAIN_TASK];
  if (slot < 0 || !main) return 0;
  main->msgMode = 0;
  main->pc = SCRslotLabelCount(slot) ? SCRslotLabel(slot, 0) + uint32_t(SCRidentLen(SCRslotText(slot) + SCRslotLabel(slot, 0))) : 0;
  std::memset(main->scriptName, 0, sizeof main->scriptName);
  std::strncpy(main->scriptName, SCRslotBaseName(slot), sizeof main->scriptName - 1);
  main->scriptSlot = slot;
  ScrCurSlot = slot;
  SCRsetCurScriptName(SCRslotBaseName(slot));
  return 1;
}

int SCRtryRestart(int32_t n, const char* name, const char* label, uint32_t* pc) {
  Cell* c = (n >= 0 && n < SCR_CELL_COUNT) ? CellTable[n] : nullptr;
  if (!c) return 0;
  char file[300];
  std::snprintf(file, sizeof file, "%s.vqs", name);
  int32_t saved = ScrCurSlot;
  int32_t slot = SCRloadScript(file);
  uint32_t target = 0;
  if (slot >= 0) ScrCurSlot = slot;
  if (slot < 0 || !SCRfindLabel(label, &target, 1)) {
    ScrCurSlot = saved;  // a failed restart changes nothing
    return 0;
  }
  std::memset(c, 0, sizeof *c);
  SCRsetCurScriptName(name);
  Cell* running = ScrCurTask ? ScrCurTask : c;
  std::memset(running->scriptName, 0, sizeof running->scriptName);
  std::strncpy(running->scriptName, name, sizeof running->scriptName - 1);
  running->scriptSlot = slot;
  c->scriptSlot = slot;
  ScrNextPc = target;
  c->pc = target;
  *pc = target;
  return 1;
}

uint32_t SCRrestartTask(int32_t n, const char* name, const char* label) {
  uint32_t pc = 0;
  if (!SCRtryRestart(n, name, label, &pc)) {
    Cell* c = (n >= 0 && n < SCR_CELL_COUNT) ? CellTable[n] : nullptr;
    return c ? c->pc : 0;
  }
  return pc;
}

void SCRenterSlot(int32_t slot) {
  ScrCurSlot = slot;
  if (!ScrCurTask) return;
  // Base names come padded with zeros: the copy leaves what memset and strncpy would.
  std::memcpy(ScrCurTask->scriptName, SCRslotBaseName(slot), sizeof ScrCurTask->scriptName - 1);
  ScrCurTask->scriptName[sizeof ScrCurTask->scriptName - 1] = 0;
  ScrCurTask->scriptSlot = slot;
}

void SCRsetCurScriptName(const char* name) {
  std::snprintf(ScrCurScriptName, sizeof ScrCurScriptName, "%s", name);
  SCRcutExtension(ScrCurScriptName);
}
