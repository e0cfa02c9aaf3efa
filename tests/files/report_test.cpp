/*
 * Checks error reporting and the application info items against the headless back end, which
 * records message boxes in a list the tests can read. A report is judged by two traces: the boxes
 * recorded and whether a close message waits in the event queue. The quiet switch, the info items
 * and the box list are shared state, so the fixture puts them back to a known start before each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/appinfo.h"
#include "files/fileio.h"
#include "files/report.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/headless.h"

namespace {

class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
    APPappInfoReset();
    FILsetQuietErrors(0);
  }
  // Quiet errors are switched off here too, so a test stopped by a failed ASSERT while they were
  // on cannot silence later ones.
  void TearDown() override {
    FILsetQuietErrors(0);
    APPappInfoReset();
  }
};

// Takes events off the queue up to and including the first close message, so other events before
// it are lost and a second call sees only what came later.
bool ClosePosted() {
  PLTEvent e;
  while (PLTpollEvent(&e))
    if (e.type == PLT_EV_USER && e.msg == APP_WM_CLOSE) return true;
  return false;
}

// The program folder is cut from the path only where it matches up to a separator, whatever the
// case: under /games/Foo, "/games/foo/Script/start.vqs" becomes "Script/start.vqs", while
// "/games/Foobar/x.dat" stays whole.
TEST_F(Report, ErrorReportShowsPathsRelativeToTheGameFolder) {
  struct Case {
    const char* programDir;
    uint32_t category;
    // Nonzero posts a close message, so both -1 and 5 do; 0 posts none.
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
    PLTheadlessReset();
    FILsetProgramDir(c.programDir);
    APPreportError(c.close, c.category, "Script Load Error:[%s]\n", c.path);
    if (c.text) {
      ASSERT_EQ(PLTheadlessBoxes().size(), 1u) << c.path;
      EXPECT_EQ(PLTheadlessBoxes()[0].text, c.text);
      EXPECT_EQ(PLTheadlessBoxes()[0].caption, APPinfoString(0));
      EXPECT_EQ(PLTheadlessBoxes()[0].style, 0x1010u);  // stop icon, system modal
    } else {
      // Sound and movie errors give no box, yet the movie case with close 5 must still post its
      // close message.
      EXPECT_TRUE(PLTheadlessBoxes().empty()) << c.path;
    }
    EXPECT_EQ(ClosePosted(), c.close != 0) << c.path;
  }
  // The fixture does not restore the program folder, so the test clears it itself.
  FILsetProgramDir("");
}

// The first report asks for a close with -1, so an empty queue proves that quiet errors hold back
// the close as well as the box.
TEST_F(Report, QuietReportsDoNothingAtAll) {
  FILsetQuietErrors(1);
  APPreportError(-1, APP_ERR_SCRIPT, "Script Load Overflow\n", nullptr);
  EXPECT_TRUE(PLTheadlessBoxes().empty());
  EXPECT_FALSE(ClosePosted());
  FILsetQuietErrors(0);
  APPreportError(0, APP_ERR_SCRIPT, "Calc Value Stack Overflow\n", nullptr);
  ASSERT_EQ(PLTheadlessBoxes().size(), 1u);
  EXPECT_EQ(PLTheadlessBoxes()[0].text, "Calc Value Stack Overflow\n");
}

TEST_F(Report, BoxesAreCaptionedWithTheTitleItem) {
  APPinfoSetString(0, "New Title");
  APPreportError(0, APP_ERR_DATA, "Data Load Error:[%s]\n", "a.dat");
  ASSERT_EQ(PLTheadlessBoxes().size(), 1u);
  EXPECT_EQ(PLTheadlessBoxes()[0].caption, "New Title");
}

TEST_F(Report, AppInfoDefaultsAndKinds) {
  struct Case {
    int32_t key;
    int kind;
    const char* text;
    // Kind 1 is a string, 0 a number and -1 an unknown key; text and number are compared only
    // where they apply.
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
  // Setters refuse the wrong kind and unknown keys: 258 holds a number and 260 has no item.
  EXPECT_FALSE(APPinfoSetString(258, "x"));
  EXPECT_FALSE(APPinfoSetNumber(260, 1));
  EXPECT_EQ(APPinfoString(258), nullptr);
  // A long string is accepted but cut, here from 300 characters to 255.
  const std::string longText(300, 'x');
  ASSERT_TRUE(APPinfoSetString(512, longText.c_str()));
  EXPECT_EQ(std::strlen(APPinfoString(512)), 255u);
}

// Bit 0 of the second argument says whether the third is applied, so (1, 1) installs, (0, 0)
// changes nothing and (1, 0) removes.
TEST_F(Report, MessageHooksFollowTheirRequest) {
  APPsetMessageHooks(nullptr, 1, 1);
  EXPECT_TRUE(APPmessageHooksInstalled());
  APPsetMessageHooks(nullptr, 0, 0);  // bit 0 clear: the request stays
  EXPECT_TRUE(APPmessageHooksInstalled());
  APPsetMessageHooks(nullptr, 1, 0);
  EXPECT_FALSE(APPmessageHooksInstalled());
}

}  // namespace
