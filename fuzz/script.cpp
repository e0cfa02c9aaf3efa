// Mutated script text as the boot script, stepped for a few frames with a bound on the statements per
// frame. Every other name reads a small fixed script with labels, so calls and includes go somewhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    PLTuseHeadless(1);
    SCRbindCommands();
    return true;
  }();
  (void)ready;
  PLTheadlessReset();
  SCRreset();
  ScrReadFile = readAny;
  ScrStatementLimit = 500;
  gText.assign(reinterpret_cast<const char*>(data), size);
  if (!SCRstartMain("system.vqs")) return 0;
  for (int frame = 0; frame < 4; ++frame)
    if (SCRstep()) break;
  return 0;
}
