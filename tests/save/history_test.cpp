/*
 * Drives the page, history, skip, choice, page-music and replay commands one at a time, without a
 * running game. The fixture loads a story script from memory, registers it and scans its page
 * starts into the page index, from which a page start takes attributes and owning file. The tests
 * then run command lines and read the outcome from shared globals such as History, HisPage,
 * EngineMode, ScrResult and the registers. Those globals and the hooks outlive a test, so set-up
 * and tear-down reset them. A wait over several frames is played by running IPageEnd once per
 * frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "input/state.h"
#include "message/draw.h"
#include "message/message.h"
#include "message/textslot.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "shell/wiring.h"
#include "sound/snd.h"
#include "support/runner.h"
#include "support/script_files.h"

namespace {

namespace fs = std::filesystem;

// Pages of the story script and their attribute words.
struct PageDef {
  int page;
  uint32_t attr;
};
// The attributes are chosen for the tests below: 1 makes page 11 a continuation page, 2 makes 13 a
// barrier, 0x20000 keeps 16 out of the history, and 0x3000000 puts 18 in hook classes 1 and 2.
const PageDef kPages[] = {{10, 0}, {11, 1}, {12, 0}, {13, 2}, {14, 0}, {15, 0}, {16, 0x20000}, {17, 0},
                         {18, 0x3000000}};

class HistoryTest : public ::testing::Test {
 protected:
  fs::path game;
  int32_t slot = -1;

  void SetUp() override {
    game = MivoTempDir();
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    SCRreset();
    SCRunbindAll();
    SAVbindCommands();
    HISbindCommands();
    APPwireHistory();
    SAVreset();
    HISreset();
    MSGreset();
    DILstateReset();
    std::string text;
    for (const PageDef& p : kPages) text += "IPageStart " + std::to_string(p.page) + ", " + std::to_string(p.attr) + "\n";
    MivoScriptFilesClear();
    MivoScriptFileAdd("story.vqs", text);
    MivoScriptFileAdd("other.vqs", "Wait 1\n:hook\nWait 2\n");
    ScrReadFile = MivoScriptFileRead;
    slot = SCRloadScript("story.vqs");
    ASSERT_GE(slot, 0);
    ScrCurSlot = slot;
    command("IFileSet 0, \"STORY.VQS\"");
    // The 1 is the file id that IFileSet 0 hands out, slot number plus one. Page starts are
    // entered only if the current script's registered id can be found, and the name matches
    // although it was registered in capitals.
    HISscanPages(SCRslotText(slot), 1);
  }
  void TearDown() override {
    ScrReadFile = SCRreadResource;
    SndHook.exists = FILresourceExists;
    HisHook = HisHooks{};
    EngineMode = 0;
    ReplayTask = nullptr;
    ScrCurTask = nullptr;
    HISreset();
    SAVreset();
    MSGreset();
    DILstateReset();
    SCRreset();
    FILreset();
  }

  void command(const std::string& line) {
    MivoRunCommand(line);
  }
  // Only starts the pages and never ends them, so the last one stays current in HisPage for the
  // commands that follow.
  void read(std::initializer_list<int> pages) {
    for (int p : pages) command("IPageStart " + std::to_string(p));
  }
  std::vector<uint32_t> entries() const { return {History.page, History.page + History.count}; }
};

TEST_F(HistoryTest, ReadingAPageAgainCutsTheLoopUpToTheFirstBarrier) {
  struct Case {
    std::vector<int> pages;
    std::vector<uint32_t> after;
  };
  const Case cases[] = {
      {{12, 14, 15, 12}, {12}},          // no barrier after the old 12: everything from it goes
      {{12, 13, 14, 12}, {14, 12}},      // 13 is a barrier: the old 12 and 13 go
      {{10, 11, 13, 14, 10}, {14, 10}},  // the old 10 goes with what follows it up to the barrier
      {{17, 14, 16, 15}, {17, 14, 15}},  // a page without history entry is not entered
  };
  for (const Case& c : cases) {
    command("IHistReset");
    for (int p : c.pages) command("IPageStart " + std::to_string(p));
    EXPECT_EQ(entries(), c.after) << c.pages.front();
  }
  EXPECT_EQ(HisPage.id, 15u);
  EXPECT_EQ(History.cursor, History.count);
}

TEST_F(HistoryTest, OnlyPagesOfARegisteredScriptAreEntered) {
  const int32_t other = SCRloadScript("other.vqs");
  ScrCurSlot = other;
  read({12});
  EXPECT_EQ(History.count, 0);
  EXPECT_EQ(HisPage.id, 12u);  // the page is still the current one
  ScrCurSlot = slot;
  // The page kind goes into the top four bits of an entry: kind 3 and page 12 give 3 << 28 | 12 =
  // 0x3000000C.
  CurPageKind = 3;
  read({12});
  EXPECT_EQ(entries(), std::vector<uint32_t>{0x3000000Cu});
  // Read from another registered script, page 12 is not the indexed one: the old entry stays.
  command("IFileSet 1, \"other.vqs\"");
  // The index holds page 12 under file id 1, while other.vqs now has id 2, so the same page number
  // counts as a different page and nothing is cut.
  ScrCurSlot = other;
  CurPageKind = 0;
  read({12});
  EXPECT_EQ(entries(), (std::vector<uint32_t>{0x3000000Cu, 12}));
}

TEST_F(HistoryTest, AFullHistoryDropsItsOldestPageWithItsContinuationPages) {
  // Pages 1001 and 1002 become continuations of 1000, the oldest entry. Reading page 12 into the
  // full table drops these three and adds one, which leaves HIS_ENTRIES - 2 entries with 1003 in
  // front.
  PageIndex.attr[1001] = PageIndex.attr[1002] = 1;
  for (uint32_t i = 0; i < uint32_t(HIS_ENTRIES); ++i) HISappendPage(1000 + i, "story.vqs");
  ASSERT_EQ(History.count, HIS_ENTRIES);
  read({12});
  EXPECT_EQ(History.count, HIS_ENTRIES - 2);
  EXPECT_EQ(History.page[0], 1003u);
  EXPECT_EQ(History.page[History.count - 1], 12u);
  EXPECT_EQ(History.choice[History.count - 1], HIS_NO_CHOICE);
}

TEST_F(HistoryTest, RewindCutsBackToTheNewestOccurrence) {
  read({10, 12, 14, 15});
  command("IHistRewind 17");  // not in the history
  EXPECT_EQ(History.count, 4);
  EXPECT_EQ(HisPage.id, 17u);
  // The kind must not leak into the page id, which stays 12 and not 0x2000000C. The cut takes
  // entry 12 itself along with 14 and 15, so only page 10 is left.
  CurPageKind = 2;
  command("IHistRewind 12");
  EXPECT_EQ(History.count, 1);
  EXPECT_EQ(HisPage.id, 12u);  // the entry's own id
  command("IHistCntGet 100");
  EXPECT_EQ(RegArea[100], 1);
  command("IHistGet 0, 101, 102");
  EXPECT_EQ(RegArea[101], 10);
}

TEST_F(HistoryTest, SkipModeFollowsItsRequestBits) {
  struct Case {
    uint32_t before, value;
    int32_t op;
    uint32_t after;
  };
  // Op 1 sets bits, op 2 clears them and other ops assign; after that the mode bits 0x100 and
  // 0x200 are derived anew from the request bits 0x10000 and 0x20000. In the third case 0x20000 |
  // 0x100 loses 0x100 for want of a skip request and gains 0x200 from the automatic one, giving
  // 0x20200.
  const Case cases[] = {
      {0, 0x10000, 1, 0x10100},                 // a skip request turns skip mode on
      {0x1010100, 0x10000, 2, 0x1000000},       // taking the request away turns it off
      {0x20000, 0x100, 1, 0x20200},             // the mode bit itself follows the request, not the value
      {0x200, 0x40, 1, 0x40},                   // automatic mode without its request ends
      {0x1000000, 0x2020000, 0, 0x2020200},     // op 0 assigns
      {0xFFFFFFFF, 0x10000, 9, 0x10100},        // any other op assigns too
      {0x10100, 0x300000, 1, 0x310100},         // pending stops are plain bits
  };
  for (const Case& c : cases) {
    EngineMode = c.before;
    HISupdateSkipMode(c.value, c.op);
    EXPECT_EQ(EngineMode, c.after) << std::hex << c.before << " " << c.value << " " << c.op;
  }
  command("ISkipSet 0x10000, 1");
  EXPECT_EQ(EngineMode & 0x100u, 0x100u);
  command("ISkipGet 100");
  EXPECT_EQ(uint32_t(RegArea[100]), EngineMode);
  // Without an op the value is assigned; setting or clearing the bits of 0 would have left the
  // mode as it was.
  command("ISkipSet 0");
  EXPECT_EQ(EngineMode, 0u);
}

TEST_F(HistoryTest, SkipStopsOnUnreadPages) {
  struct Case {
    bool runOnUnread;  // the user setting: run on until an unread page follows a read one
    bool prevRead, read;
    bool skipStays;
  };
  const Case cases[] = {
      {false, false, true, true},  {false, true, false, false}, {true, false, false, true},
      {true, true, false, false},  {true, true, true, true},
  };
  for (const Case& c : cases) {
    SAVreset();
    if (c.prevRead) SAVmarkPageRead(12);
    if (c.read) SAVmarkPageRead(14);
    EngineMode = c.runOnUnread ? uint32_t(ENG_SKIP_UNREAD) : 0u;
    read({12});
    // Skip mode is requested only after page 12 has started, so 12 merely supplies the read state
    // of the previous page and the decision falls at the start of 14.
    HISupdateSkipMode(ENG_SKIP_REQ, 1);
    read({14});
    EXPECT_EQ((EngineMode & ENG_SKIP) != 0, c.skipStays) << c.runOnUnread << c.prevRead << c.read;
    // The request has to go together with the mode bit, because the next HISupdateSkipMode would
    // otherwise turn skip mode on again from it.
    EXPECT_EQ((EngineMode & ENG_SKIP_REQ) != 0, c.skipStays);
    EXPECT_EQ(MsgSettingSelect, c.read ? 1 : 0);
    EXPECT_EQ(HisPage.prevRead, c.prevRead ? 1 : 0);
  }
}

TEST_F(HistoryTest, PendingStopsAreServedWithTheirKeys) {
  EngineMode = ENG_SKIP | ENG_SKIP_REQ | ENG_SKIP_STOP_PENDING | ENG_AUTO | ENG_AUTO_REQ | ENG_AUTO_STOP_PENDING;
  // The stop keys are taken out of both held and released when the stops are served, so the new
  // page does not see them again. The unrelated bit 0x40000 must come through untouched.
  DILstate.held = DILstate.released = MsgKeyMap.skipStop | MsgKeyMap.autoStop | 0x40000;
  read({12});
  EXPECT_EQ(EngineMode, 0u);
  EXPECT_EQ(DILstate.held, 0x40000u);
  EXPECT_EQ(DILstate.released, 0x40000u);
  read({13});
  // Unlike a page start, which ends the modes when it serves the stops, taking a choice removes
  // just the pending bits and lets skip mode run on.
  EngineMode = ENG_SKIP_STOP_PENDING | ENG_AUTO_STOP_PENDING | ENG_SKIP | ENG_SKIP_REQ;
  command("ISelSet 1");  // a choice taken drops the pending stops
  EXPECT_EQ(EngineMode, uint32_t(ENG_SKIP | ENG_SKIP_REQ));
}

TEST_F(HistoryTest, PageEndWithoutWaitFinishesAtOnceAndMarksThePageRead) {
  read({12});
  // The second argument 0 asks for no wait: the command neither waits nor yields, and the page is
  // marked as read on the way out.
  command("IPageEnd 0, 0");
  EXPECT_EQ(ScrResult, 0u);
  EXPECT_EQ(HisPage.id, HIS_NO_PAGE);
  EXPECT_TRUE(SAVisPageRead(12));
}

TEST_F(HistoryTest, AKeyHeldFromThePreviousPageMustBeReleasedFirst) {
  read({12});
  const uint32_t key = MsgKeyMap.pageAdvance & 0x10;
  // Frames 0 and 1 still show the old key press and frames 2 and 3 its release, so the new press
  // in frame 4 is the first that may turn the page.
  const uint32_t frames[] = {key, key, 0, 0, key};
  for (size_t f = 0; f < std::size(frames); ++f) {
    DILstate.slowRepeat = frames[f];
    command("IPageEnd 0");
    const bool last = f + 1 == std::size(frames);
    EXPECT_EQ(ScrResult, last ? uint32_t(SCR_R_YIELD) : uint32_t(SCR_R_WAIT)) << f;
  }
  EXPECT_EQ(HisPage.id, HIS_NO_PAGE);
  EXPECT_EQ(TextSlots[0][TsPageWait], 0);
}

TEST_F(HistoryTest, TheDecideButtonOverAMessageWindowButtonDoesNotTurnThePage) {
  read({12});
  RegArea[224] = 1;
  DILstate.slowRepeat = 0x10;
  for (int f = 0; f < 3; ++f) {
    command("IPageEnd 0");
    EXPECT_EQ(ScrResult, uint32_t(SCR_R_WAIT));
  }
}

TEST_F(HistoryTest, AutomaticModeTurnsThePageWhenItsWaitHasPassed) {
  HisHook.frameInterval = [] { return 16; };
  // At 16 per frame the wait stands at 16 and 32 after the first two runs and reaches 48 in the
  // third, which turns the page.
  MsgSettings[0].autoWait = 48;
  read({12});
  HISupdateSkipMode(ENG_AUTO_REQ, 1);
  for (int f = 0; f < 2; ++f) {
    command("IPageEnd 0");
    EXPECT_EQ(ScrResult, uint32_t(SCR_R_WAIT));
    EXPECT_EQ(TextSlots[0][TsPageWait], 1);
  }
  command("IPageEnd 0");
  EXPECT_EQ(ScrResult, uint32_t(SCR_R_YIELD));
  // The automatic-stop key ends the mode inside the wait.
  read({14});
  // Automatic mode is still on from page 12. This run begins the wait; the stop key in the next
  // one clears mode and request, and the page goes on waiting.
  command("IPageEnd 0");
  DILstate.held = MsgKeyMap.autoStop;
  command("IPageEnd 0");
  EXPECT_EQ(ScrResult, uint32_t(SCR_R_WAIT));
  EXPECT_EQ(EngineMode & (ENG_AUTO | ENG_AUTO_REQ), 0u);
}

TEST_F(HistoryTest, SkipModeEndsThePageAtOnceAndBreaksTheTick) {
  static int breaks;
  breaks = 0;
  HisHook.pageBreak = [] { ++breaks; };
  // The page has to count as read before it starts, since an unread page would end skip mode
  // before IPageEnd is reached.
  SAVmarkPageRead(12);
  HISupdateSkipMode(ENG_SKIP_REQ, 1);
  read({12});
  command("IPageEnd 0");
  EXPECT_EQ(ScrResult, uint32_t(SCR_R_YIELD));
  EXPECT_EQ(breaks, 1);
}

TEST_F(HistoryTest, TakingAChoiceRecordsItAndKeepsOnlyItsTakenBits) {
  GblRewrite = 1;
  read({12});
  // Choice k is kept in bit k of the low half. Taking choice 2 drops the high bit 0x10000, keeps
  // bit 0 and adds bit 2: 0x1 | 0x4 = 0x5.
  ChoiceRecords[0] = {12, 0x10001};
  command("ISelSet 2");
  EXPECT_EQ(ChoiceRecords[0].choices, 0x5u);
  EXPECT_EQ(History.choice[0], 2);
  EXPECT_TRUE(fs::exists(game / "Mivo_gbl.dat"));
  // A full table records no new page.
  for (uint32_t i = 0; i < uint32_t(SAV_CHOICES); ++i) ChoiceRecords[i] = {1000 + i, 1};
  read({14});
  command("ISelSet 1");
  // Only the global record is lost when the table is full; the history entry still takes the
  // choice.
  EXPECT_EQ(HISfindChoice(14), nullptr);
  EXPECT_EQ(History.choice[History.count - 1], 1);
}

TEST_F(HistoryTest, GlobalChoiceBitsAreChangedReadAndFreed) {
  GblRewrite = 1;
  // The arguments are page, operator and operand. 0x10000 under operator 1, then 3 under operator
  // 16, make 0x10003; under operator 99 the last argument is the register that receives the bits.
  command("IGblSelSet 40, 1, 0x10000");
  ASSERT_NE(HISfindChoice(40), nullptr);
  EXPECT_EQ(HISfindChoice(40)->choices, 0x10000u);
  EXPECT_TRUE(fs::exists(game / "Mivo_gbl.dat"));
  command("IGblSelSet 40, 16, 3");
  command("IGblSelSet 40, 99, 10");
  EXPECT_EQ(RegArea[10], 0x10003);
  command("IGblSelSet 40, 19, 0");  // a divisor of 0 leaves the bits
  EXPECT_EQ(HISfindChoice(40)->choices, 0x10003u);
  command("IGblSelSet 41, 99, 11");  // a read makes no record
  EXPECT_EQ(RegArea[11], 0);
  EXPECT_EQ(HISfindChoice(41), nullptr);
  command("IGblSelDel 40");
  EXPECT_EQ(HISfindChoice(40), nullptr);
}

TEST_F(HistoryTest, ChoiceTextsAreColouredByTheRecord) {
  read({12});
  ChoiceRecords[0] = {12, 0x10002};
  struct Case {
    int k;
    int32_t palette;
  };
  // Choice k is looked up as bit k and bit 16 + k of the record. In 0x10002 bit 16 gives choice 0
  // palette 2, bit 1 gives choice 1 palette 1, and choice 2 has neither.
  const Case cases[] = {{0, 2}, {1, 1}, {2, 9}};  // 9: left as it was
  for (const Case& c : cases) {
    TextPaletteActive = 9;
    command("ISelStart " + std::to_string(c.k) + ", 6");
    EXPECT_EQ(TextPaletteActive, c.palette) << c.k;
  }
  command("ISelEnd");
  EXPECT_EQ(TextPaletteActive, 0);
  read({16});  // a page without history has no colouring
  TextPaletteActive = 9;
  command("ISelStart 0, 6");
  EXPECT_EQ(TextPaletteActive, 9);
}

TEST_F(HistoryTest, PageMusicIsRecordedOnlyForRegisteredFiles) {
  SndHook.exists = [](const char* name) { return int(std::string(name) == "bgm01.ogg" || std::string(name) == "bgm02.ogg"); };
  // Slot 4 gives file id 5, and the capitals show that the registered name is matched without
  // regard to case.
  command("IFileSet 4, \"BGM01.OGG\"");
  command("IMPlay 1, \"bgm01.ogg\", 0, -1, 80, 70");
  EXPECT_EQ(PageBgmRecord.id, 5u);
  EXPECT_EQ(PageBgmRecord.format, SND_FMT_OGG);
  EXPECT_EQ(PageBgmRecord.ch, 1);
  EXPECT_EQ(PageBgmRecord.loopEnd, -1);
  EXPECT_EQ(PageBgmRecord.left, 80);
  EXPECT_EQ(PageBgmRecord.right, 70);
  EXPECT_STREQ(BgmState.name, "bgm01.ogg");
  command("IMPlay 1, \"missing\"");  // nothing resolves: nothing changes
  EXPECT_EQ(PageBgmRecord.id, 5u);
  // BgmState follows whatever is played, while the page record takes only registered files and
  // otherwise gets id 0, which means no music.
  command("IMPlay 2, \"bgm02.ogg\"");  // not registered: the page has no music
  EXPECT_EQ(PageBgmRecord.id, 0u);
  EXPECT_STREQ(BgmState.name, "bgm02.ogg");
  EXPECT_EQ(BgmState.args[SND_FMT_OGG].ch, 2);
  // The record is filled again first, so that the 0 after IMStop comes from the stop and not from
  // the unregistered file.
  command("IMPlay 1, \"bgm01.ogg\"");
  command("IMStop 0");
  EXPECT_EQ(PageBgmRecord.id, 0u);
}

TEST_F(HistoryTest, ThePageStartReachesTheSnapshotAndTheRingGuard) {
  static std::vector<uint32_t> captured;
  static int32_t guard;
  captured.clear();
  HisHook.capture = [](uint32_t attr) { captured.push_back(attr); };
  HisHook.ringGuard = [] { return &guard; };
  command("IGblPageMode 0x100");
  struct Case {
    int page;
    int32_t before, after;
  };
  // An ordinary page start moves the guard from -1 to 1 and from 1 to 0; a continuation page
  // leaves it alone. The snapshot gets the global page mode joined with the page's attribute, so
  // page 11 gives 0x100 | 1 = 0x101.
  const Case cases[] = {{12, -1, 1}, {12, 1, 0}, {11, 1, 1}};  // 11 is a continuation page
  for (const Case& c : cases) {
    guard = c.before;
    read({c.page});
    EXPECT_EQ(guard, c.after) << c.page;
  }
  EXPECT_EQ(captured, (std::vector<uint32_t>{0x100, 0x100, 0x101}));
}

TEST_F(HistoryTest, PagesOfAHookedClassCallThePageHook) {
  HisHook.pageHookTarget = [](const char** script, const char** label) {
    *script = "other.vqs";
    *label = "hook";
    return 1;
  };
  struct Case {
    int32_t classes, excluded;
    bool called;
  };
  // Page 18 has classes 3. It needs a common bit with register 23 and none with register 73: in
  // the last case class 1 would match, but the excluded class 2 alone prevents the call.
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {4, 0, false}, {2, 0, true}, {3, 2, false}};
  for (const Case& c : cases) {
    // A taken hook leaves its frame on the stack and switches the current slot to other.vqs, so
    // both are put back before the next case.
    CallStack[SCR_MAIN_ROW].depth = 0;
    ScrCurSlot = slot;
    RegArea[23] = c.classes;
    RegArea[73] = c.excluded;
    ScrNextPc = 77;
    read({18});
    EXPECT_EQ((ScrResult & SCR_R_JUMP) != 0, c.called) << c.classes << " " << c.excluded;
    EXPECT_EQ(CallStack[SCR_MAIN_ROW].depth, c.called ? 1u : 0u);
    if (!c.called) continue;
    EXPECT_STREQ(CallStack[SCR_MAIN_ROW].frames[0].script, "story.vqs");
    EXPECT_EQ(CallStack[SCR_MAIN_ROW].frames[0].pcOffset, 77);
    EXPECT_EQ(ScrCurSlot, SCRfindSlot("other.vqs"));
    // The jump lands directly behind the label's name, so the rest of the script begins with the
    // line break after it.
    EXPECT_STREQ(SCRslotText(ScrCurSlot) + ScrNextPc, "\nWait 2\n");
  }
}

TEST_F(HistoryTest, ReplayPushesItsFrameBeforeLoadingThePage) {
  command("IFileSet 5, \"gone.vqs\"");
  PageIndex.file[14] = 5;  // its script is not there
  struct Case {
    int32_t page;
    bool replayed;
  };
  // The last two page numbers lie just below and just above the index range of 0 to SAV_PAGES - 1.
  const Case cases[] = {{12, true}, {14, false}, {-1, false}, {SAV_PAGES, false}};
  for (const Case& c : cases) {
    CallStack[SCR_MAIN_ROW].depth = 0;
    ScrCurSlot = slot;
    EngineMode = 0;
    ScrNextPc = 77;
    command("IMsgDisp " + std::to_string(c.page) + ", 6");
    // The frame is pushed first and stays, whether or not the page's script could be loaded.
    ASSERT_EQ(CallStack[SCR_MAIN_ROW].depth, 1u) << c.page;
    EXPECT_STREQ(CallStack[SCR_MAIN_ROW].frames[0].script, "story.vqs") << c.page;
    EXPECT_EQ(CallStack[SCR_MAIN_ROW].frames[0].pcOffset, 77) << c.page;
    EXPECT_EQ((EngineMode & ENG_REPLAY) != 0, c.replayed) << c.page;
    EXPECT_EQ((ScrResult & SCR_R_JUMP) != 0, c.replayed) << c.page;
  }
  EngineMode = 0;
}

}  // namespace
