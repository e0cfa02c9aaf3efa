#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "input/state.h"
#include "message/draw.h"
#include "message/message.h"
#include "save/save.h"
#include "script/command.h"
#include "platform/events.h"
#include "save/history.h"
#include "script/cell.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/wiring.h"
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
  const char* words[] = {"one", "two\\Voice(0,1,5,100)", "three", "four"};
  for (int i = 0; i < 3; ++i)
    s += std::string("\tIPageStart ") + pages[i] + "\n\tIHistChk 350\n{6\n" + words[i] + "\n}\n\tIPageEnd 6, 0\n";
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
      // The voices of the replay's first two steps, four registers per entry replayed.
      "\tMsgVoice 0x100000, 99, 320 + @[155] * 4, 321 + @[155] * 4, 322 + @[155] * 4, 323 + @[155] * 4\n"
      "\tMsgVoice 0x100001, 99, 340 + @[155] * 4\n"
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
  int32_t pos = -1, count = -1, upX = -1, downX = -1, inReplay = -1;
  std::vector<int32_t> voices;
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
    inReplay = RegArea[350];
    voices.assign(RegArea + 320, RegArea + 328);
    voices.push_back(RegArea[344]);
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(BacklogGame()), o);
  MsgDrawSink = nullptr;
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  // Read once, then the newest entry, then pages 3, 2 (with its continuation page 3) and 1 replayed.
  EXPECT_EQ(Drawn, "onetwothreefour" "four" "three" "twothree" "one");
  EXPECT_EQ(Palettes, "000000000000000" "6666" "55555" "55533333" "555");
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(count, 4);    // replayed pages are not entered again
  EXPECT_EQ(inReplay, 1);  // IHistChk on page 1, replayed last
  EXPECT_EQ(upX, 30);     // at the first entry the up button is disabled
  EXPECT_EQ(downX, 36);   // and the down button normal
  EXPECT_EQ(EngineMode & ENG_REPLAY, 0u);
  // Page 2's first voice is kept for its step, its continuation page has none; page 1, replayed last,
  // has none either: only the first word of its step's record says so.
  EXPECT_EQ(voices, (std::vector<int32_t>{-1, 1, 5, 100, 0, 1, 5, 100, -1}));
}

// The back-log controls one command at a time: buttons at fixed places, two tracks on surface 121.
class BacklogControls : public ::testing::Test {
 protected:
  SurfFrameRect buttonFrames[41]{};

  void SetUp() override {
    DXGLreset();
    DXGLresetSurfaces();
    SCRreset();
    SCRunbindAll();
    HISbindCommands();
    APPwireHistory();
    HISreset();
    SAVreset();
    DILstateReset();
    ASSERT_TRUE(DXGLcreateSurf(121, 16, 16, 0));
    SurfFrameRect tracks[3] = {{10, 100, 20, 200, 0, 0}, {40, 100, 10, 200, 0, 0}, {}};
    ASSERT_TRUE(DXGLsetCellTable(121, tracks, 1));
    ASSERT_TRUE(DXGLcreateSurf(20, 16, 16, 0));
    for (int k = 0; k < 40; ++k) buttonFrames[k] = {k, 0, 20, 20, 0, 0};
    ASSERT_TRUE(DXGLsetCellTable(20, buttonFrames, 1));
    const int32_t cells[][3] = {{134, 600, 10}, {133, 650, 10}, {127, 600, 50}, {130, 600, 400}, {125, 0, 0}, {126, 0, 0}};
    for (const auto& c : cells) {
      Cell* cell = CELalloc(c[0]);
      ASSERT_NE(cell, nullptr);
      cell->srcSurf = 20;
      cell->x = c[1];
      cell->y = c[2];
      cell->srcRect[2] = cell->srcRect[3] = 20;
    }
    RegArea[154] = 10;
    RegArea[155] = 5;
    RegArea[156] = 2;
    RegArea[157] = 4;
    RegArea[170] = -1;
  }
  void TearDown() override {
    HISreset();
    SAVreset();
    DILstateReset();
    SCRreset();
    DXGLresetSurfaces();
  }
  uint32_t control(int32_t op, const std::string& more = "") {
    const std::string args = std::to_string(op) + ", 200" + more;
    ScrArgs a(args.c_str());
    SCRcmdHandler(SCRfindCommand("HistoryCtrl"))(a);
    return uint32_t(RegArea[200]);
  }
  int32_t frameOf(int32_t cell) const { return CellTable[cell]->srcRect[0]; }
};

TEST_F(BacklogControls, OpeningShowsEveryButtonDisabledAndPlacesTheThumbAndMarker) {
  EXPECT_EQ(control(0), 0x80000001u);
  EXPECT_EQ(frameOf(134), 20);
  EXPECT_EQ(frameOf(133), 25);
  EXPECT_EQ(frameOf(127), 30);
  EXPECT_EQ(frameOf(130), 35);
  const Cell& thumb = *CellTable[125];
  EXPECT_EQ(thumb.x, 10);
  EXPECT_EQ(thumb.y, 200);
  EXPECT_EQ(thumb.srcRect[2], 20);
  EXPECT_EQ(thumb.srcRect[3], 20);
  const Cell& marker = *CellTable[126];
  EXPECT_EQ(marker.x, 40);
  EXPECT_EQ(marker.y, 140);
  EXPECT_EQ(marker.srcRect[3], 60);
  // A poll shows the states; the thumb follows register 155.
  RegArea[155] = 0;
  DILstate.mouseX = 605, DILstate.mouseY = 405;
  control(64);
  EXPECT_EQ(frameOf(127), 30);  // nothing above the first entry: the up button stays disabled
  EXPECT_EQ(frameOf(130), 37);  // pointed
  EXPECT_EQ(frameOf(134), 21);
  EXPECT_EQ(CellTable[125]->y, 100);
}

TEST_F(BacklogControls, APollReportsTheFirstActionFound) {
  struct Case {
    const char* what;
    int32_t mouseX, mouseY;
    uint32_t held, pressed, repeat;
    int32_t voiceSlot;
    uint32_t flags;
    int32_t pos;
  };
  const Case cases[] = {
      {"close clicked", 605, 15, 0x10, 0x10, 0x10, -1, 0x10000, 5},
      {"cancel anywhere", 300, 300, 0x20, 0x20, 0, -1, 0x10000, 5},
      {"up clicked", 605, 55, 0x10, 0x10, 0x10, -1, 0x40000000, 4},
      {"up key", 300, 300, 0x4, 0x4, 0x4, -1, 0x40000000, 4},
      {"wheel forward", 300, 300, 0, 0, 0x40000000, -1, 0x40000000, 4},
      {"down key", 300, 300, 0x8, 0x8, 0x8, -1, 0x40000000, 6},
      {"track slot 7", 15, 241, 0x10, 0, 0, -1, 0x40000000, 7},
      {"track at the position", 15, 201, 0x10, 0, 0, -1, 0, 5},
      {"decide on nothing, no voice", 300, 300, 0x10, 0x10, 0x10, -1, 0, 5},
      {"decide on nothing, a voice", 300, 300, 0x10, 0x10, 0x10, 0, 0x20000, 5},
      {"decide on the track, a voice", 15, 201, 0x10, 0x10, 0x10, 0, 0, 5},
  };
  SAVsetGblFlag(0);  // character 0's voice flag
  for (const Case& c : cases) {
    RegArea[155] = 5;
    RegArea[170] = c.voiceSlot;
    RegArea[200] = int32_t(0xABCD1234u);
    DILstate.mouseX = c.mouseX, DILstate.mouseY = c.mouseY;
    DILstate.held = c.held, DILstate.pressed = c.pressed, DILstate.repeat = c.repeat;
    EXPECT_EQ(control(64), 0x1234u | c.flags) << c.what;
    EXPECT_EQ(RegArea[155], c.pos) << c.what;
  }
}

TEST_F(BacklogControls, ShowHideAndOffsetsKeepTheStatusWord) {
  RegArea[200] = 0x7;
  EXPECT_EQ(control(16), 0x80000007u);
  EXPECT_EQ(CellTable[134]->shown, 1u);
  EXPECT_EQ(control(32), 0x80000005u);
  EXPECT_EQ(CellTable[134]->shown, 0u);
  EXPECT_EQ(control(48), 0x80000004u);
  EXPECT_EQ(control(128, ", 12, 34, 56"), 0x4u);
  EXPECT_EQ(PlateOffsets.x, 12);
  EXPECT_EQ(PlateOffsets.y, 34);
  EXPECT_EQ(control(99), 0x4u);
}

}  // namespace
