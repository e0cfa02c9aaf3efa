#include <gtest/gtest.h>

#include <string>

#include "message/draw.h"
#include "platform/events.h"
#include "save/history.h"
#include "script/cell.h"
#include "script/interp.h"
#include "script/regs.h"
#include "support/runner.h"

namespace {

std::string Drawn, Palettes;

// A game of four pages (page 3 continues page 2), then a back-log screen that replays the entry at the
// position of register 155 whenever it changes; the up and down buttons show frame k at source x = k.
// Replayed text is drawn with palette 5 on the target step, 3 on later steps, and a choice not taken
// with palette 6.
std::string BacklogGame() {
  std::string s =
      ":start\n"
      "\tIFileSet 0, \"system.vqs\"\n"
      "\tIPageInit\n"
      "\tSMake 10, 400, 100, 0\n"
      "\tCMakeZ 6, 10, 0, 0, 400, 100, 0, 400, 11\n"
      "\tCShow 6, 1\n"
      "\tTSet 6, 0, 0, 0, 0, 15, 0, 0\n"
      "\tSMake 20, 64, 64, 0\n"
      "\tCellTSet 20, \"Frames\"\n"
      "\tCMakeZ 127, 20, 0, 0, 8, 8, 700, 100, 12\n"
      "\tCMakeZ 130, 20, 0, 0, 8, 8, 700, 200, 12\n";
  const char* pages[] = {"1", "2", "3, 1", "4"};
  const char* words[] = {"one", "two", "three", "four"};
  for (int i = 0; i < 3; ++i)
    s += std::string("\tIPageStart ") + pages[i] + "\n{6\n" + words[i] + "\n}\n\tIPageEnd 6, 0\n";
  // The last page is a choice: choice 1 is taken after it.
  s += std::string("\tIPageStart ") + pages[3] + "\n\tISelStart 0, 6\n{6\n" + words[3] +
       "\n}\n\tISelEnd\n\tIPageEnd 6, 0\n\tISelSet 1\n";
  s +=
      "\tIHistCntGet 154\n"
      "\t@[155] = @[154] - 1;\n"
      "\t@[300] = -1;\n"
      "\tHistoryCtrl 0, 200\n"
      ":back\n"
      "\tHistoryCtrl 64, 200\n"
      "\tIf @[155] != @[300], \"show\"\n"
      "\tWait 1\n"
      "\tJump \"back\"\n"
      ":show\n"
      "\t@[300] = @[155];\n"
      "\tIHistGet @[155], 301, 302\n"
      "\tIMsgDisp @[301], 6, 0, @[302]\n"
      "\tIHistCntGet 303\n"
      "\tJump \"back\"\n"
      ":Frames\n";
  for (int k = 0; k < 40; ++k) s += "\tCellI " + std::to_string(k) + ", 0, 8, 8, 0, 0\n";
  s += "\tCellI 0, 0, 0, 0, 0, 0\n";
  return s;
}

PLTEvent UpKey(uint32_t type) {
  PLTEvent e{};
  e.type = type;
  e.dik = 200;  // up arrow
  e.vk = 0x26;
  return e;
}

TEST(Backlog, PagesBackThroughTheHistoryAndReplaysEachEntry) {
  Drawn.clear();
  Palettes.clear();
  MsgDrawSink = [](const char* s) {
    Drawn += s;
    Palettes += std::string(std::char_traits<char>::length(s), char('0' + TextPaletteActive));
  };
  int32_t pos = -1, count = -1, upX = -1, downX = -1;
  MivoRunOptions o;
  o.ticks = 40;
  o.beforeTick = [&](int tick) {
    if (tick == 10 || tick == 20 || tick == 30) PLTpushEvent(UpKey(PLT_EV_KEYDOWN));
    if (tick == 12 || tick == 22 || tick == 32) PLTpushEvent(UpKey(PLT_EV_KEYUP));
    if (tick != 39) return;
    pos = RegArea[155];
    count = RegArea[303];
    upX = CellTable[127] ? CellTable[127]->srcRect[0] : -1;
    downX = CellTable[130] ? CellTable[130]->srcRect[0] : -1;
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(BacklogGame()), o);
  MsgDrawSink = nullptr;
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  // Read once, then the newest entry, then pages 3, 2 (with its continuation page 3) and 1 replayed.
  EXPECT_EQ(Drawn, "onetwothreefour" "four" "three" "twothree" "one");
  EXPECT_EQ(Palettes, "000000000000000" "6666" "55555" "55533333" "555");
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(count, 4);    // replayed pages are not entered again
  EXPECT_EQ(upX, 30);     // at the first entry the up button is disabled
  EXPECT_EQ(downX, 36);   // and the down button normal
  EXPECT_EQ(EngineMode & ENG_REPLAY, 0u);
}

}  // namespace
