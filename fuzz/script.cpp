// Mutated script text as the boot script (and as every file it includes or calls), stepped for a few
// frames with a bound on the statements per frame.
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

int readAny(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  out.assign(gText.begin(), gText.end());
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
  ScrStatementLimit = 2000;
  gText.assign(reinterpret_cast<const char*>(data), size);
  if (!SCRstartMain("system.vqs")) return 0;
  for (int frame = 0; frame < 8; ++frame)
    if (SCRstep()) break;
  return 0;
}
