// Line-table text: the parser on its own with a roomy and a tight entry cap, then the loader (kind
// "Dat") into a table slot and the line-table commands over it.
#include <cstdint>
#include <string>
#include <vector>

#include "blit/prmtbl.h"
#include "fuzz_game.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "scene/scene.h"
#include "scene/tables.h"
#include "script/command.h"
#include "script/regs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game::SetUpOnce(CELbindCommands);
  const char* text = reinterpret_cast<const char*>(data);
  for (size_t cap : {size + 1, size_t{3}}) {
    std::vector<int32_t> out(cap * LTBL_VALUES);
    size_t entries = 0;
    TBLparseLTbl(text, size, out.data(), cap, &entries);
    if (entries > cap) __builtin_trap();
  }
  fuzz_game::UseFolder();
  fuzz_game::Write("fuzz.txt", data, size);
  fuzz_game::Scripts() = {{"main.vqs", "LTblLoad 2, \"fuzz.txt\", 100\n"
                                       "LTblSet 2, @[100] - 1, 0\n"
                                       "LTblSet2 2, -3, @[100] + 6, 7, -1\n"
                                       "LTblSet2 2, 0, 2147483647, 8, 5\n"}};
  SCRreset();
  TBLreset();
  fuzz_game::RunMain(1);
  const PrmTblSlotRec* slot = TBLget(2, 0);
  if ((slot ? slot->size : 0) != uint32_t(RegArea[100]) * LTBL_VALUES * 4) __builtin_trap();
  TBLreset();
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
