// "PageInfo": the page index file, cut or padded to its size (first input byte even) or as it comes, then
// back-log replays of pages picked by the next input words, wherever the file says they are.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "script/command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game::SetUpOnce(SAVbindCommands, HISbindCommands, SAVreset);
  if (size < 9) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if (!(data[0] & 1)) file.resize(sizeof(PageInfoFile));
  fuzz_game::UseFolder();
  fuzz_game::Write("PageInfo", file.data(), file.size());
  std::string text = "IFileSet 0, \"main.vqs\"\nIFileSet 1, \"gone.vqs\"\nIPageInit\n";
  for (int k = 0; k < 4; ++k) {
    uint16_t page;
    std::memcpy(&page, data + 1 + 2 * k, 2);
    text += "IMsgDisp " + std::to_string(page % (SAV_PAGES + 2) - 1) + ", 6\n";
  }
  text += "Wait 1\n:page\nIPageStart 3, 0\n@[5] = 1;\nIPageEnd 6, 0\n";
  fuzz_game::Scripts() = {{"main.vqs", text}};
  SCRreset();
  HISreset();
  HISresetIFiles(-1);
  fuzz_game::RunMain(3);
  std::memset(&PageIndex, 0, sizeof PageIndex);
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
