// The page scan over scripts: a script text of any contents indexed on its own, then as the page index
// build finds it (a registered script of the game folder, loaded with its directives). Every page it
// indexes must point at an "IPageStart" word of the text scanned.
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

#include "fuzz_game.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "script/cache.h"
#include "script/command.h"

namespace {

void checkIndex(const char* text, uint32_t id) {
  const size_t n = std::strlen(text);
  for (int32_t p = 0; p < SAV_PAGES; ++p) {
    if (PageIndex.file[p] != id) continue;
    const uint32_t at = PageIndex.offset[p];
    if (at + 10 > n || strncasecmp(text + at, "IPageStart", 10)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game::SetUpOnce(SAVbindCommands, HISbindCommands, SAVreset);
  const std::string text(reinterpret_cast<const char*>(data), size);
  HISscanPages(text.c_str(), 7);
  checkIndex(text.c_str(), 7);
  std::memset(&PageIndex, 0, sizeof PageIndex);

  fuzz_game::UseFolder();
  fuzz_game::Write("page.vqs", data, size);
  fuzz_game::Scripts() = {{"main.vqs", "IFileSet 0, \"page.vqs\"\nIPageInit\nWait 1\n"}, {"page.vqs", text}};
  SCRreset();
  HISresetIFiles(-1);
  fuzz_game::RunMain(1);
  if (const int32_t slot = SCRloadScript("page.vqs"); slot >= 0)
    for (const IFileEntry& e : IFile)
      if (e.id) checkIndex(SCRslotText(slot), e.id);
  std::memset(&PageIndex, 0, sizeof PageIndex);
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
