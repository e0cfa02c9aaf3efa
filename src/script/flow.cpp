// Flow-control commands: jumps, calls, blocks, loops, waits and the deferred jumps.
#include <cstdio>
#include <cstring>

#include "script/cache.h"
#include "script/calc.h"
#include "script/command.h"
#include "script/errors.h"
#include "script/handlers.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "script/text.h"

namespace {

constexpr size_t kName = 260;

void jumpTo(uint32_t target) {
  ScrNextPc = target;
  ScrResult |= SCR_R_JUMP;
}

// Jump to a label of the running script, just read by a (a missing label: its box, and no jump).
void jumpToLabel(ScrArgs& a, const char* label) {
  uint32_t target;
  if (!a.findLabel(label, &target, 1)) return;
  SCRenterSlot(ScrCurSlot);
  jumpTo(target);
}

// A script argument: ':' and '/' become '\', ".vqs" appended. Returns 0 when it would not fit.
int scriptFile(const char* name, char* file, size_t cap) {
  char norm[kName];
  SCRcopyText(norm, sizeof norm, name, std::strlen(name));
  SCRnormPath(norm);
  // snprintf returns the length the whole name needs: 255 characters plus ".vqs" make 259 and fit
  // a buffer of 260, while 256 characters do not.
  return std::snprintf(file, cap, "%s.vqs", norm) < int(cap);
}

void stopWith(const char* box) {
  SCRerrorBox(box);
  ScrResult |= SCR_R_STOP;
}

bool rowFull(int32_t row) { return CallStack[row].depth >= SCR_CALL_DEPTH; }

// Pushes the statement after this one and continues at target in slot.
void callInto(int32_t row, int32_t slot, uint32_t target) {
  // The frame goes first, because jumpTo overwrites ScrNextPc, which is the return position.
  SCRpushFrame(row, SCRslotFileName(ScrCurSlot), ScrNextPc);
  SCRenterSlot(slot);
  jumpTo(target);
}

void call(ScrArgs& a, const char* label) {
  int32_t row = SCRcallRow();
  if (rowFull(row)) return stopWith("Call stack over");
  uint32_t target;
  if (a.findLabel(label, &target, 1)) callInto(row, ScrCurSlot, target);
}

void extCall(const char* script, const char* label) {
  int32_t row = SCRcallRow();
  if (rowFull(row)) return stopWith("Call stack over");
  char file[kName];
  if (!scriptFile(script, file, sizeof file)) return;
  SCRsetCurScriptName(file);
  uint32_t target;
  int32_t slot = SCRfindExtLabel(label, file, &target, 1);  // looked up before anything is pushed
  if (slot >= 0) callInto(row, slot, target);
}

// Registers base..base+9 = the given values; an omitted value keeps its register.
void readSubArgs(ScrArgs& a, int32_t base) {
  // All ten values are read before a register is written, so arguments may use the target
  // registers: with base 2020, "@[2021],@[2020]" swaps the two.
  int32_t v[10];
  for (int i = 0; i < 10; ++i) v[i] = a.calc(SCRgetReg(int32_t(uint32_t(base) + uint32_t(i))));
  for (int i = 0; i < 10; ++i) SCRsetReg(int32_t(uint32_t(base) + uint32_t(i)), v[i]);
}

void subOverflow(const char* format) { SCRreportError(format, ScrCurScriptName); }

// Every run of the statement moves the count: n = 3 gives 3, 2 and 1 with SCR_R_WAIT set, then 0,
// and the task goes on. While a count is running, n matters only when negative, which clears it.
void wait(int32_t n) {
  Cell* c = ScrCurTask;
  if (n < 0) {
    c->waitCount = 0;
    return;
  }
  c->waitCount = c->waitCount == 0 ? n : c->waitCount - 1;
  if (c->waitCount != 0) ScrResult |= SCR_R_WAIT;
}

// Block searches over the raw text from ScrNextPc, line by line. The first line is compared as it
// stands unless blanksFirst; the rest after their leading blanks. Returns the line's offset or -1.
template <typename Match>
int64_t searchLines(bool blanksFirst, Match match) {
  // match answers 0 to go on, 1 to continue behind the line and 2 to continue at it. The first
  // line that matches wins, whichever block it belongs to.
  const char* text = SCRslotText(ScrCurSlot);
  if (!text) return -1;
  bool first = true;
  for (const char* p = text + SCRclampPc(ScrCurSlot, ScrNextPc); *p; p = SCRskipBreaks(SCRlineEnd(p))) {
    const char* line = (first && !blanksFirst) ? p : SCRskipBlanks(p);
    first = false;
    int r = match(line);
    if (r == 1) return SCRskipBreaks(SCRlineEnd(line)) - text;  // continue after the line
    if (r == 2) return p - text;                                 // continue at the line
  }
  return -1;
}

void continueAt(int64_t at) {
  if (at < 0)
    ScrResult |= SCR_R_STOP;
  else
    jumpTo(uint32_t(at));
}

bool startsWith(const char* line, const char* word) { return SCRmatchKeyword(line, word, std::strlen(word)); }

int32_t taskCell(int32_t cell) { return cell == -1 ? SCR_MAIN_TASK : cell; }

// kind 0 marks a free row. SCRcomReserveJump reuses a task's row, so a task has one at most.
ReserveJumpRow* activeRow(int32_t task) {
  for (ReserveJumpRow& r : ReserveJumpTable)
    if (r.kind != 0 && r.task == task) return &r;
  return nullptr;
}

// The reserved call of WaitR for the running task.
void reservedCall(const ReserveJumpRow& r) {
  int32_t row = SCRcallRow();
  if (rowFull(row)) return;
  char name[kName], file[kName];
  SCRcopyText(name, sizeof name, r.script, std::strlen(r.script));
  // The name may come from ScrCurScriptName with its extension; without the cut scriptFile would
  // turn "a.vqs" into "a.vqs.vqs".
  SCRcutExtension(name);
  if (!scriptFile(name, file, sizeof file)) return;
  uint32_t target;
  int32_t slot = SCRfindExtLabel(r.label, file, &target, 1);
  if (slot < 0) return;  // nothing changes
  SCRsetCurScriptName(file);
  callInto(row, slot, target);
}

}  // namespace

// Run by the main task, this jumps to the start of the new script. Run by another task, it
// redirects the main task's cell instead, and the running task goes on with its next statement.
// The script is loaded first, so a failed load redirects nothing.
void SCRcomConnect(ScrArgs& a) {
  char name[kName], file[kName];
  a.str(name, sizeof name);
  if (!scriptFile(name, file, sizeof file)) return;
  int32_t slot = SCRloadScript(file);
  if (slot < 0) return;
  SCRsetCurScriptName(file);
  if (ScrCurTaskId == SCR_MAIN_TASK) {
    SCRenterSlot(slot);
    jumpTo(0);
    return;
  }
  Cell* main = CellTable[SCR_MAIN_TASK];
  if (!main) return;
  main->pc = 0;
  std::memset(main->scriptName, 0, sizeof main->scriptName);
  std::strncpy(main->scriptName, SCRslotBaseName(slot), sizeof main->scriptName - 1);
  main->scriptSlot = slot;
  main->msgMode = 0;
}

void SCRcomJump(ScrArgs& a) {
  char label[256];
  a.str(label, sizeof label);
  jumpToLabel(a, label);
}

void SCRcomExtJump(ScrArgs& a) {
  char script[kName], label[256];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  uint32_t pc;
  if (SCRtryRestart(ScrCurTaskId, script, label, &pc)) jumpTo(pc);
}

// Mode 0 raises the entry's mask bits in ScrInterrupt, mode 1 defines the entry, and other modes
// clear it.
void SCRcomForceJump(ScrArgs& a) {
  int32_t mode = a.calc(), n = a.calc();
  bool valid = n >= 0 && n < SCR_FORCE_JUMPS;
  // A number out of range works on scratch: the arguments are still read, and the table stays
  // untouched.
  ForceJumpEntry scratch{};
  ForceJumpEntry& e = valid ? ForceJumpTable[n] : scratch;
  if (mode == 0) {
    if (valid) ScrInterrupt |= e.mask;
  } else if (mode == 1) {
    ForceJumpEntry d{};
    a.calc();  // the task: entries always restart the main task
    d.task = SCR_MAIN_TASK;
    a.str(d.script, sizeof d.script);
    a.str(d.label, sizeof d.label);
    d.mask = uint32_t(a.calc());
    for (int32_t& v : d.value) v = a.calc();
    e = d;
  } else {
    e = ForceJumpEntry{};
  }
}

void SCRcomCall(ScrArgs& a) {
  char label[256];
  a.str(label, sizeof label);
  call(a, label);
}

void SCRcomExtCall(ScrArgs& a) {
  char script[kName], label[256];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  extCall(script, label);
}

void SCRcomReturn(ScrArgs&) {
  CallStackRow& row = CallStack[SCRcallRow()];
  if (row.depth == 0) return stopWith("Call stack under");
  const CallFrame f = row.frames[--row.depth];
  int32_t slot = SCRloadScript(f.script);
  if (slot < 0) return;  // the frame is dropped; the task goes on
  SCRenterSlot(slot);
  SCRsetCurScriptName(f.script);
  // SCRcomCallPush stores whatever offset the script gave, so the position goes through SCRclampPc
  // before it is used.
  jumpTo(SCRclampPc(slot, uint32_t(f.pcOffset)));
}

void SCRcomClrRet(ScrArgs&) {
  for (CallStackRow& r : CallStack) r.depth = 0;
}

void SCRcomGetLabel(ScrArgs& a) {
  char label[256];
  a.str(label, sizeof label);
  int32_t nameReg = a.calc(-1), posReg = a.calc(-1);
  uint32_t target;
  if (!SCRfindLabel(label, &target, 0)) {
    SCRsetReg(posReg, -1);
    return;
  }
  const char* file = SCRslotFileName(ScrCurSlot);
  if (nameReg >= 0) SCRputRegBytes(nameReg, file, std::strlen(file) + 1);
  SCRsetReg(posReg, int32_t(target));
}

void SCRcomGetExtLabel(ScrArgs& a) {
  char script[kName], label[256];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  int32_t posReg = a.calc(-1);
  uint32_t target;
  int32_t slot = SCRfindExtLabel(label, script, &target, 0);
  SCRsetReg(posReg, slot < 0 ? -1 : int32_t(target));
}

void SCRcomCallSub(ScrArgs& a) {
  char label[256];
  a.str(label, sizeof label);
  // 2020 is the default base, which puts the ten values in registers 2020 to 2029. They are
  // written even if the call stack then proves full.
  readSubArgs(a, a.calc(2020));
  if (rowFull(SCRcallRow())) return subOverflow("CallSub stack overflow in [%s].");
  call(a, label);
}

void SCRcomExtCallSub(ScrArgs& a) {
  char script[kName], label[256];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  readSubArgs(a, a.calc(2020));
  if (rowFull(SCRcallRow())) return subOverflow("ExtCallSub stack overflow in [%s].");
  extCall(script, label);
}

// With five frames, n = 2 drops two and reports frame 3, the lower of them; n = -1 drops nothing
// and reports frame 4, the top; n = 0 gives only the depth.
void SCRcomCallPop(ScrArgs& a) {
  int32_t n = a.calc(1), depthReg = a.calc(-1), nameReg = a.calc(-1), pcReg = a.calc(-1);
  CallStackRow& row = CallStack[SCRcallRow()];
  int64_t at;
  if (n >= 1) {
    row.depth = n >= int32_t(row.depth) ? 0 : row.depth - uint32_t(n);
    at = row.depth;
  } else {
    at = int64_t(row.depth) + n;
    if (at < 0) at = 0;
  }
  SCRsetReg(depthReg, int32_t(row.depth));
  if (n == 0 || at >= SCR_CALL_DEPTH) return;
  const CallFrame& f = row.frames[at];
  if (nameReg >= 0) SCRputRegBytes(nameReg, f.script, std::strlen(f.script) + 1);
  SCRsetReg(pcReg, f.pcOffset);
}

// Pushes a return position without jumping, for a later SCRcomReturn to take. A script that does
// not load pushes nothing.
void SCRcomCallPush(ScrArgs& a) {
  char script[kName], file[kName];
  a.str(script, sizeof script);
  int32_t offset = a.calc();
  if (!scriptFile(script, file, sizeof file)) return;
  int32_t slot = SCRloadScript(file);
  if (slot >= 0) SCRpushFrame(SCRcallRow(), SCRslotFileName(slot), uint32_t(offset));
}

// The arguments are read in every mode. As the cell, -1 means the main task and, when clearing, -2
// the whole table. Modes 1 and 2 become the row's kind: SCRcomWaitR tries a restart for 1 and a
// call for 2.
void SCRcomReserveJump(ScrArgs& a) {
  int32_t mode = a.calc(), cell = a.calc();
  char script[kName], label[256];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  if (mode == 0) {
    if (cell == -2) {
      std::memset(ReserveJumpTable, 0, sizeof ReserveJumpTable);
    } else if (ReserveJumpRow* r = activeRow(taskCell(cell))) {
      *r = ReserveJumpRow{};
    }
    return;
  }
  if (mode != 1 && mode != 2) return;
  int32_t task = taskCell(cell);
  // A task's old reservation is overwritten; otherwise the first free row is taken, and with none
  // free the request is dropped.
  ReserveJumpRow* r = activeRow(task);
  for (ReserveJumpRow& free : ReserveJumpTable)
    if (!r && free.kind == 0) r = &free;
  if (!r) return;
  *r = ReserveJumpRow{};
  r->kind = uint32_t(mode);
  r->task = task;
  const char* s = script[0] ? script : ScrCurScriptName;
  SCRcopyText(r->script, sizeof r->script, s, std::strlen(s));
  SCRcopyText(r->label, sizeof r->label, label, std::strlen(label));
}

void SCRcomWait(ScrArgs& a) {
  int32_t n = a.calc();
  if (SCRinReplay()) return;
  wait(n);
}

void SCRcomWaitR(ScrArgs& a) {
  int32_t n = a.calc();
  if (SCRinReplay()) return;
  ReserveJumpRow* r = activeRow(ScrCurTaskId);
  if (!r) return wait(n);
  // Copied and cleared first, so the reservation is used up even when the restart or call fails.
  const ReserveJumpRow row = *r;
  *r = ReserveJumpRow{};
  if (row.kind == 1) {
    uint32_t pc;
    SCRtryRestart(ScrCurTaskId, row.script, row.label, &pc);
  } else {
    reservedCall(row);
  }
  ScrResult |= SCR_R_JUMP;
}

void SCRcomIf(ScrArgs& a) {
  int32_t cond = a.calc();
  char label[256];
  a.str(label, sizeof label);
  if (cond) jumpToLabel(a, label);
}

// Labels count from 0, so n = 2 takes the third; a negative n or one beyond the list jumps
// nowhere.
void SCRcomOn(ScrArgs& a) {
  int32_t n = a.calc(-1);
  char label[256];
  for (int32_t i = 0; n >= 0 && i <= n && !a.atEnd(); ++i) {
    const char* before = a.pos();
    a.str(label, sizeof label);
    if (i == n) return jumpToLabel(a, label);
    if (a.pos() == before) return;  // a label that cannot be read ends the list
  }
}

// A nonzero condition simply goes on with the next statement. Zero continues after the first else
// or endif line, so the else branch runs without SCRcomElse being met.
void SCRcomIf2(ScrArgs& a) {
  if (a.calc()) return;
  continueAt(searchLines(false, [](const char* l) { return startsWith(l, "else") || startsWith(l, "endif"); }));
}

void SCRcomElse(ScrArgs&) {
  continueAt(searchLines(false, [](const char* l) { return int(startsWith(l, "endif")); }));
}

void SCRcomSwitch(ScrArgs& a) {
  int32_t v = a.calc();
  continueAt(searchLines(true, [v](const char* l) {
    if (startsWith(l, "case")) {
      const char* p = SCRskipBlanks(l + 4);
      char expr[SCR_STATEMENT_CAP];
      // Cut at the end of the line, so SCRcalc cannot read on into the next one.
      SCRcopyText(expr, sizeof expr, p, size_t(SCRlineEnd(p) - p));
      int32_t e = 0;
      SCRcalc(expr, &e);
      return e == v ? 1 : 0;
    }
    return startsWith(l, "endswitch") ? 2 : 0;
  }));
}

// A case line reached by running ends the case before it: nothing falls through, and the script
// continues after endswitch.
void SCRcomCase(ScrArgs&) {
  continueAt(searchLines(false, [](const char* l) { return int(startsWith(l, "endswitch")); }));
}

// With n = 3, the first arrival sets the count to 3, lowers it to 2 and jumps; the second lowers
// it to 1 and jumps; the third reaches 0 and goes on. A body between label and statement thus runs
// three times.
void SCRcomLoop(ScrArgs& a) {
  int32_t n = a.calc();
  char label[256];
  a.str(label, sizeof label);
  Cell* c = ScrCurTask;
  if (n < 0) {
    // loopKey stays, so the next arrival at the same loop finds 0 and ends it.
    c->loopCount = 0;
    return;
  }
  uint32_t target;
  if (!a.findLabel(label, &target, 1)) return;
  // The distance from label to statement tells this loop from another; a different key starts a
  // new count.
  int32_t key = int32_t(ScrLineStart - target);
  if (c->loopKey != key) {
    c->loopKey = key;
    c->loopCount = n;
  }
  if (c->loopCount > 0) --c->loopCount;
  if (c->loopCount < 1) {
    // Forgotten, so the same loop counts from n again when it is next entered.
    c->loopKey = 0;
    return;
  }
  SCRenterSlot(ScrCurSlot);
  jumpTo(target);
}

void SCRcomSkipReset(ScrArgs&) {
  if (SCRinReplay()) return;
  if (ScrHook.resetFrameClock) ScrHook.resetFrameClock();
}
