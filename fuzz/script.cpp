// Mutated script text as the boot script, stepped for a few frames with a bound on the statements per
// frame. Every other name reads a small fixed script with labels, so calls and includes go somewhere.
// Each input runs twice, with the statement cache off and on: the registers, the boxes and the tasks
// must be the same after every frame.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/decode.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

std::string gText;

const char kOther[] = ":Sub\n@[1] = @[1] + 1;\nReturn\n:Start\nWait 1\nJump \"Start\"\n#define OTHER 5\n";

int readAny(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  std::string n = name;
  for (char& c : n) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (n == "system.vqs" || n == "system")
    out.assign(gText.begin(), gText.end());
  else
    out.assign(kOther, kOther + sizeof kOther - 1);
  return 1;
}

// What the frames left: registers, locals, box texts and the task records, appended frame by frame.
std::string play(bool cache) {
  PLTheadlessReset();
  SCRreset();
  SCRsetDecodeCache(cache);
  ScrReadFile = readAny;
  ScrStatementLimit = 500;
  std::string seen;
  auto add = [&seen](const void* p, size_t n) { seen.append(static_cast<const char*>(p), n); };
  if (!SCRstartMain("system.vqs")) return seen;
  for (int frame = 0; frame < 4; ++frame) {
    int ended = SCRstep();
    add(RegArea, sizeof RegArea);
    add(ScrLocals[SCR_MAIN_TASK], sizeof ScrLocals[SCR_MAIN_TASK]);
    for (const PLTHeadlessBox& b : PLTheadlessBoxes()) seen += b.text + '\n';
    if (CellTable[SCR_MAIN_TASK]) add(CellTable[SCR_MAIN_TASK], sizeof(Cell));
    for (int32_t i = 0; i < CellTaskCount; ++i)
      if (const Cell* c = CellTable[CellTaskList[i]]) add(c, sizeof(Cell));
    if (ended) break;
  }
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    PLTuseHeadless(1);
    SCRbindCommands();
    return true;
  }();
  (void)ready;
  gText.assign(reinterpret_cast<const char*>(data), size);
  if (play(false) != play(true)) __builtin_trap();
  return 0;
}
