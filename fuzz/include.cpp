// Included and define-file scripts: the input is cut at its 0 bytes into "main.vqs", "a.vqs", "b.vqs"
// and "d.def", which may include and define one another; the loaded script then runs a few frames.
#include <cstdint>
#include <string>

#include "fuzz_game.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "script/command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game::SetUpOnce();
  static const char* const names[] = {"main.vqs", "a.vqs", "b.vqs", "d.def"};
  auto& scripts = fuzz_game::Scripts();
  scripts.clear();
  size_t at = 0;
  for (const char* name : names) {
    size_t end = at;
    while (end < size && data[end]) ++end;
    scripts.emplace_back(name, std::string(reinterpret_cast<const char*>(data) + at, end - at));
    at = end < size ? end + 1 : size;
  }
  SCRreset();
  fuzz_game::RunMain(3);
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
