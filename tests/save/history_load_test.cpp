/*
 * Plays a small generated game headless through one save and one load, and checks that the history
 * then holds pages 1 to 4 once each. Global flag 8, set just before the load, survives it and
 * sends the second pass to the end instead of loading again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save/history.h"
#include "script/regs.h"
#include "support/runner.h"

namespace {

std::string Page(int n) { return "\tIPageStart " + std::to_string(n) + "\n{6\np\n}\n\tIPageEnd 6, 0\n"; }

// Saved at page 3, read on to page 4, then loaded once: the game goes on from page 3 again.
std::string LoadGame() {
  return ":start\n"
         "\tIFileSet 0, \"system.vqs\"\n"
         "\tIPageInit\n"
         "\tSMake 10, 400, 100, 0\n"
         "\tCMakeZ 6, 10, 0, 0, 400, 100, 0, 400, 11\n"
         "\tTSet 6, 0, 0, 0, 0, 15, 0, 0\n" +
         Page(1) + Page(2) + Page(3) + "\tIGblFlgGet 503, 8\n\tISave 0\n" + Page(4) +
         "\tIGblFlgGet 500, 8\n"
         "\tIf @[500] == 1, \"done\"\n"
         "\tIGblFlgSet 8\n"
         "\tILoad 0\n"
         "\tWait 1\n"
         "\t@[502] = 99;\n"
         ":done\n"
         "\tIHistCntGet 501\n"
         ":end\n"
         "\tWait 1\n"
         "\tJump \"end\"\n";
}

TEST(HistoryLoad, ALoadedPageIsEnteredOnceAgain) {
  std::vector<uint32_t> pages;
  // Register 503 copies flag 8 between page 3 and the save, so it is 1 only if that stretch runs
  // again after the load. Register 502 becomes 99 only if the script runs on past ILoad.
  int32_t count = -1, again = -1, notLoaded = -1;
  MivoRunOptions o;
  o.ticks = 20;
  o.beforeTick = [&](int tick) {
    if (tick != 19) return;
    count = RegArea[501];
    again = RegArea[503];
    notLoaded = RegArea[502];
    pages.assign(History.page, History.page + History.count);
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(LoadGame()), o);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_EQ(again, 1);  // page 3 was read again after the load
  EXPECT_EQ(notLoaded, 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(pages, (std::vector<uint32_t>{1, 2, 3, 4}));
}

}  // namespace
