/*
 * Tests the shell around the game: error boxes, the table of program texts and numbers, message
 * hooks, window placement, saving and restoring the desktop, and closing. The tests call the shell
 * directly and read the outcome from the headless platform, which records boxes and window
 * placements, queues events and supplies a clock that tests can set. Settings such as the program
 * folder, the quiet flag and stored positions outlive a call, so the fixture or the test itself
 * puts them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "shell/app.h"
#include "files/appinfo.h"
#include "shell/desktop.h"
#include "shell/modules.h"
#include "files/report.h"

namespace {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    // The headless platform is chosen before APPreset, so whatever the reset asks of the platform
    // already goes there. The quiet flag is cleared here and again in TearDown, because a test
    // that stops halfway would otherwise silence the error boxes of the next one.
    PLTuseHeadless(1);
    PLTheadlessReset();
    APPreset();
    FILsetQuietErrors(0);
  }
  void TearDown() override {
    FILsetQuietErrors(0);
    APPreset();
  }
};

// Takes events off the queue until it meets the close message, so events in front of it are lost.
// A false result leaves the queue empty.
bool ClosePosted() {
  PLTEvent e;
  while (PLTpollEvent(&e))
    if (e.type == PLT_EV_USER && e.msg == APP_WM_CLOSE) return true;
  return false;
}

// The program folder is cut off without regard to case and with either kind of slash after it. It
// must end at a separator: /games/Foobar/x.dat begins with /games/Foo but keeps its whole path.
// The sound and movie categories show no box, yet the movie case still posts a close.
TEST_F(Shell, ErrorReportShowsPathsRelativeToTheGameFolder) {
  struct Case {
    const char* programDir;
    uint32_t category;
    // Each nonzero value posts a close, -1 as well as 5; 0 lets the program go on.
    int close;
    const char* path;
    const char* text;  // null: no box
  } cases[] = {
      {"/games/Foo", APP_ERR_SCRIPT, -1, "/games/foo/Script/start.vqs", "Script Load Error:[Script/start.vqs]\n"},
      {"/games/Foo", APP_ERR_GRAPH, -1, "/games/Foo\\Graph\\bg01.BMP", "Script Load Error:[Graph\\bg01.BMP]\n"},
      {"/games/Foo", APP_ERR_DATA, -1, "/games/Foobar/x.dat", "Script Load Error:[/games/Foobar/x.dat]\n"},
      {"/games/Foo", APP_ERR_DATA, -1, "Dat\\x.dat", "Script Load Error:[Dat\\x.dat]\n"},
      {"/", APP_ERR_SCRIPT, 0, "/Script/a.vqs", "Script Load Error:[Script/a.vqs]\n"},
      {"/games/Foo", APP_ERR_SOUND, 0, "/games/Foo/Sound/x.ogg", nullptr},
      {"/games/Foo", APP_ERR_SOUND1 | APP_ERR_SOUND2, 0, "/games/Foo/Sound/x.ogg", nullptr},
      {"/games/Foo", APP_ERR_MOVIE, 5, "/games/Foo/Movie/op.wmv", nullptr},
  };
  for (const Case& c : cases) {
    // Clears boxes and events, so that a close left over from one case cannot pass for the next.
    PLTheadlessReset();
    FILsetProgramDir(c.programDir);
    APPreportError(c.close, c.category, "Script Load Error:[%s]\n", c.path);
    if (c.text) {
      ASSERT_EQ(PLTheadlessBoxes().size(), 1u) << c.path;
      EXPECT_EQ(PLTheadlessBoxes()[0].text, c.text);
      EXPECT_EQ(PLTheadlessBoxes()[0].caption, APPinfoString(0));
      EXPECT_EQ(PLTheadlessBoxes()[0].style, 0x1010u);  // stop icon, system modal
    } else {
      EXPECT_TRUE(PLTheadlessBoxes().empty()) << c.path;
    }
    EXPECT_EQ(ClosePosted(), c.close != 0) << c.path;
  }
  FILsetProgramDir("");
}

TEST_F(Shell, QuietReportsDoNothingAtAll) {
  // Quiet drops the close request too, not just the box, although -1 asks for one.
  FILsetQuietErrors(1);
  APPreportError(-1, APP_ERR_SCRIPT, "Script Load Overflow\n", nullptr);
  EXPECT_TRUE(PLTheadlessBoxes().empty());
  EXPECT_FALSE(ClosePosted());
  FILsetQuietErrors(0);
  APPreportError(0, APP_ERR_SCRIPT, "Calc Value Stack Overflow\n", nullptr);
  ASSERT_EQ(PLTheadlessBoxes().size(), 1u);
  EXPECT_EQ(PLTheadlessBoxes()[0].text, "Calc Value Stack Overflow\n");
}

TEST_F(Shell, BoxesAreCaptionedWithTheTitleItem) {
  APPinfoSetString(0, "New Title");
  APPreportError(0, APP_ERR_DATA, "Data Load Error:[%s]\n", "a.dat");
  ASSERT_EQ(PLTheadlessBoxes().size(), 1u);
  EXPECT_EQ(PLTheadlessBoxes()[0].caption, "New Title");
}

TEST_F(Shell, AppInfoDefaultsAndKinds) {
  struct Case {
    int32_t key;
    // 1 is a text, 0 a number, -1 an unknown key. Setting a value of the wrong kind or under an
    // unknown key is refused, and reading a number item as text gives null.
    int kind;
    const char* text;
    uint32_t number;
  } cases[] = {
      {0, 1, APPdefaultTitle, 0}, {256, 1, "%s Ver.%d.%02d", 0}, {257, 1, APPdefaultTitle, 0}, {258, 0, nullptr, 1},
      {259, 0, nullptr, 0},       {515, 0, nullptr, 0},          {1280, 1, "%s", 0},           {1536, 1, "%s", 0},
      {5120, 1, "", 0},           {260, -1, nullptr, 0},         {-1, -1, nullptr, 0},         {5121, -1, nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(APPinfoKind(c.key), c.kind) << c.key;
    if (c.text) {
      EXPECT_STREQ(APPinfoString(c.key), c.text) << c.key;
    }
    if (c.kind == 0) {
      EXPECT_EQ(APPinfoNumber(c.key), c.number) << c.key;
    }
  }
  EXPECT_FALSE(APPinfoSetString(258, "x"));
  EXPECT_FALSE(APPinfoSetNumber(260, 1));
  EXPECT_EQ(APPinfoString(258), nullptr);
  const std::string longText(300, 'x');
  ASSERT_TRUE(APPinfoSetString(512, longText.c_str()));
  // A longer text is accepted but cut: of 300 characters 255 remain.
  EXPECT_EQ(std::strlen(APPinfoString(512)), 255u);
}

TEST_F(Shell, MessageHooksFollowTheirRequest) {
  // The second argument says in bit 0 whether the third one counts; the third turns the hooks on
  // or off.
  APPsetMessageHooks(nullptr, 1, 1);
  EXPECT_TRUE(APPmessageHooksInstalled());
  APPsetMessageHooks(nullptr, 0, 0);  // bit 0 clear: the request stays
  EXPECT_TRUE(APPmessageHooksInstalled());
  APPsetMessageHooks(nullptr, 1, 0);
  EXPECT_FALSE(APPmessageHooksInstalled());
}

TEST_F(Shell, WindowPositionStaysOnTheWorkArea) {
  // The headless desktop: 1920x1040 of work area, borders 4 with a 28-pixel caption (outer 808x632).
  DesktopWidth = 1920;
  DesktopHeight = 1080;
  struct Case {
    // Positions are stored with 0x10000 added, so that 0 can mean none and negative positions
    // still fit: -50 is stored as 65486.
    int32_t storedX, storedY;  // 0: none stored
    int32_t x, y;
  } cases[] = {
      {0, 0, 556, 224},                          // centred on the screen
      {0x10000 + 30, 0x10000 + 40, 30, 40},      // stored
      {0x10000 + 1500, 0x10000 + 900, 1112, 408},  // pulled back onto the work area
      {0x10000 - 50, 0x10000 - 20, 0, 0},
  };
  for (const Case& c : cases) {
    SAVsetGblValue(13, c.storedX);
    SAVsetGblValue(14, c.storedY);
    int32_t x = 0, y = 0;
    // Centring uses the whole screen, (1920 - 808) / 2 = 556 and (1080 - 632) / 2 = 224. The
    // limits come from the work area instead: 1920 - 808 = 1112 and 1040 - 632 = 408.
    APPcalcWindowPos(&x, &y);
    EXPECT_EQ(x, c.x) << c.storedX;
    EXPECT_EQ(y, c.y) << c.storedY;
    EXPECT_EQ(SAVgetGblValue(13), x + 0x10000);  // a corrected or new position is stored
    EXPECT_EQ(SAVgetGblValue(14), y + 0x10000);
  }
  SAVreset();
}

TEST_F(Shell, DesktopWithoutIconsStillKeepsTheWindows) {
  const PLTDesktopWindow windows[] = {{3, 0, 0, 10, 10, 1, 0, 1}, {4, 0, 0, 10, 10, 0, 0, 0}, {5, 0, 0, 10, 10, 1, 0, 0}};
  PLTheadlessSetDesktop(nullptr, 0, windows, 3);
  EXPECT_TRUE(APPsaveDesktop());
  // Window 5 closes while the game plays full screen; window 6 opens.
  const PLTDesktopWindow later[] = {{3, 0, 0, 10, 10, 1, 0, 1}, {6, 0, 0, 10, 10, 1, 0, 0}};
  PLTheadlessSetDesktop(nullptr, 0, later, 2);
  EXPECT_TRUE(APPrestoreDesktop());
  // Only window 3 is in both lists. Window 5 is gone and window 6 was never saved, so neither gets
  // a placement. The saved order survives in the after field, which names window 4, the next entry
  // of the saved list.
  ASSERT_EQ(PLTheadlessPlacements().size(), 1u);
  EXPECT_EQ(PLTheadlessPlacements()[0].window.id, 3u);
  EXPECT_EQ(PLTheadlessPlacements()[0].show, 3);  // maximised
  EXPECT_EQ(PLTheadlessPlacements()[0].after, 4u);
}

TEST_F(Shell, NoIconViewMeansNothingIsSavedOrRestored) {
  const PLTDesktopWindow windows[] = {{3, 0, 0, 10, 10, 1, 0, 0}};
  // A count of -1 stands for no icon view, unlike the 0 of the test above, which is a view without
  // icons and can be saved.
  PLTheadlessSetDesktop(nullptr, -1, windows, 1);
  EXPECT_FALSE(APPsaveDesktop());
  EXPECT_TRUE(APPrestoreDesktop());  // no icon list was saved: nothing to put back
  EXPECT_TRUE(PLTheadlessPlacements().empty());
}

TEST_F(Shell, CloseBeforeTheEngineIsUpShutsNothingDown) {
  struct Case {
    uint32_t msg;
    bool quits;
  } cases[] = {{APP_WM_CLOSE, false}, {APP_WM_DESTROY, true}};
  for (const Case& c : cases) {
    PLTheadlessReset();
    // With the engine down, a close message is swallowed and only a destroy message leads to the
    // quit event. WindowClosing stays 0 in both cases.
    EngineUp = 0;  // as during start-up
    PLTEvent e{};
    e.type = PLT_EV_USER;
    e.msg = c.msg;
    APPwndProc(e);
    EXPECT_EQ(WindowClosing, 0u) << c.msg;
    PLTEvent q{};
    EXPECT_EQ(PLTpollEvent(&q) && q.type == PLT_EV_QUIT, c.quits) << c.msg;
  }
}

TEST_F(Shell, ExitVoiceWaitIsBounded) {
  ExitVoiceGroup = 3;
  // With a voice that always reports playing, only the time limit can end the wait. Time is read
  // from the platform clock, so the wait must give up between 5000 and 5099 ms after it began.
  APPexitVoicePlaying = [] { return 1; };  // a voice that never ends
  PLTheadlessSetTime(1000);
  APPshutdownEngine(1);
  const uint32_t waited = PLTtimeMs() - 1000;
  EXPECT_GE(waited, 5000u);
  EXPECT_LT(waited, 5100u);
}

}  // namespace
