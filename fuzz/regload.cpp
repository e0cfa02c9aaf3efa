// RegLoad data: a data file (kind "Dat") of any contents read into registers at a place and a length
// from the input's first two words, then the register text commands over what was read.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_game.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "script/command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game::SetUpOnce();
  if (size < 8) return 0;
  int32_t w[2];
  std::memcpy(w, data, sizeof w);
  const std::string reg = std::to_string(w[0]), units = std::to_string(w[1]);
  fuzz_game::Scripts() = {
      {"fuzz.dat", std::string(reinterpret_cast<const char*>(data + 8), size - 8)},
      {"main.vqs", "RegLoad " + reg + ", " + units + ", \"fuzz.dat\"\n"
                   "RegStrLen 0, " + reg + "\n"
                   "RegPrintf 1, 64, \"%d\", @[0]\n"
                   "RegCopy 100, " + reg + ", 64\n"
                   "RegLoad " + reg + ", " + units + ", \"missing.dat\"\n"}};
  SCRreset();
  fuzz_game::RunMain(1);
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
