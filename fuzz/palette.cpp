// Palette files (kind "Graph") loaded into a table slot, then the palette commands over what was
// loaded, with positions, counts and masks from the input's first four words.
#include <cstdint>
#include <cstring>
#include <string>

#include "blit/prmtbl.h"
#include "fuzz_game.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "scene/scene.h"
#include "script/command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game::SetUpOnce(CELbindCommands);
  if (size < 16) return 0;
  int32_t w[4];
  std::memcpy(w, data, sizeof w);
  fuzz_game::UseFolder();
  fuzz_game::Write("fuzz.pal", data + 16, size - 16);
  const std::string a = std::to_string(w[0]), b = std::to_string(w[1]), c = std::to_string(w[2]),
                    d = std::to_string(w[3]);
  fuzz_game::Scripts() = {{"main.vqs", "PalLoad 1, \"fuzz.pal\", 100\n"
                                       "PalGet 1, " + a + ", " + b + ", 200\n"
                                       "PalSet 1, " + a + ", " + c + ", " + std::to_string(w[3] & 7) + ", " + b + "\n"
                                       "PalSetGroup 1, " + a + ", " + b + ", " + c + ", " + d + ", " +
                                       std::to_string(w[3] >> 8 & 7) + ", " + c + "\n"
                                       "PalGet 1, 0, @[100], 1000\n"}};
  SCRreset();
  TBLreset();
  fuzz_game::RunMain(1);
  // A loaded palette holds every whole word of the file, and nothing else.
  const PrmTblSlotRec* slot = TBLget(1, 0);
  const size_t words = (size - 16) / 4;
  if (words ? !slot || slot->size != words * 4 : slot && slot->data) __builtin_trap();
  TBLreset();
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
