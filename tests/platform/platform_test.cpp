/*
 * Drives the platform calls directly and checks what they hand back: text conversion, the event
 * queue, input, message boxes, the clock, the window, font listing and folder paths. The Headless
 * fixture switches to the scripted backend and resets it before its tests, because that state
 * belongs to the process and not to an object. Those tests push events, answers or times in first
 * and then read the results out; the plain tests need no backend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/font.h"
#include "platform/gamedir.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/internal.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
  }
};

// Value-initialised, so the fields a test does not name are zero.
PLTEvent Key(uint32_t type, uint16_t dik) {
  PLTEvent e{};
  e.type = type;
  e.dik = dik;
  return e;
}

TEST(Cp932, EditCaretInCharactersBecomesCp932Bytes) {
  struct Case {
    const char* utf8;
    int32_t chars, bytes;
  } cases[] = {
      {"\u3042\u3044", 1, 2}, {"a\u3042b", 2, 3}, {"a\u3042b", 9, 4}, {"\uff71\u3042", 1, 1}, {"", 3, 0},
  };
  // The count of characters becomes a count of bytes. With one byte for "a" and two for the kana,
  // caret 2 gives 1 + 2 = 3; caret 9 lies past the end and stops at the whole length, 1 + 2 + 1 =
  // 4. Half-width katakana take one byte.
  for (const Case& c : cases) EXPECT_EQ(PLTutf8CaretToCp932(c.utf8, c.chars), c.bytes) << c.utf8 << " " << c.chars;
}

TEST_F(Headless, EventsAndPostedMessagesComeOutInArrivalOrder) {
  PLTpushEvent(Key(PLT_EV_KEYDOWN, 0x1C));
  PLTpostMessage(0x500, 1, 0);
  PLTpostQuit(1);
  // Three different calls feed one queue, so a key, a posted message and a quit keep the order
  // they were made in.
  const uint32_t want[] = {PLT_EV_KEYDOWN, PLT_EV_USER, PLT_EV_QUIT};
  PLTEvent e;
  for (uint32_t type : want) {
    ASSERT_TRUE(PLTpollEvent(&e));
    EXPECT_EQ(e.type, type);
  }
  EXPECT_FALSE(PLTpeekEvent());
}

TEST_F(Headless, PushedEventsAlsoReachTheInputDevices) {
  PLTinputReset();
  PLTEvent focus{};
  focus.type = PLT_EV_ACTIVATE;
  focus.a = 1;
  PLTpushEvent(focus);
  ASSERT_TRUE(PLTinputAcquire(1));
  PLTpushEvent(Key(PLT_EV_KEYDOWN, 0x39));
  uint8_t keys[PLT_KEY_COUNT];
  PLTKeyEvent events[4];
  int32_t count = 0;
  ASSERT_TRUE(PLTkeyboardRead(keys, events, 4, &count));
  // The state array is indexed by key code and 0x80 marks a held key; the same press also appears
  // once in the buffered list.
  EXPECT_EQ(keys[0x39], 0x80);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(events[0].code, 0x39);
  PLTinputReset();
}

TEST_F(Headless, TextEventsOnlyWhileTextInputIsOn) {
  PLTEvent t{};
  t.type = PLT_EV_TEXT;
  PLTpushEvent(t);
  EXPECT_FALSE(PLTpeekEvent());
  PLTtextInput(1);
  PLTpushEvent(t);
  EXPECT_TRUE(PLTpeekEvent());
  PLTtextInput(0);
}

TEST_F(Headless, MessageBoxesAreRecordedAndAnswered) {
  struct Case {
    uint32_t style;
    int scripted, want;
  } cases[] = {
      {PLT_MB_OK, 0, PLT_IDOK},      {PLT_MB_OKCANCEL, 0, PLT_IDOK},    {PLT_MB_YESNO, 0, PLT_IDYES},
      {PLT_MB_YESNOCANCEL, 0, PLT_IDYES}, {PLT_MB_YESNO, PLT_IDNO, PLT_IDNO},
  };
  for (const Case& c : cases) {
    // A scripted 0 leaves the box to its default, OK or Yes; any other value here comes back as
    // the answer. The icon bit must not alter the choice.
    PLTheadlessAnswer(c.scripted);
    EXPECT_EQ(PLTmessageBox("cap", "text", c.style | PLT_MB_ICONSTOP), c.want) << c.style;
  }
  // Holds only because SetUp emptied the record: five calls, five boxes, in call order.
  ASSERT_EQ(PLTheadlessBoxes().size(), std::size(cases));
  EXPECT_EQ(PLTheadlessBoxes()[0].caption, "cap");
  EXPECT_EQ(PLTheadlessBoxes()[0].style, PLT_MB_OK | PLT_MB_ICONSTOP);
}

TEST_F(Headless, ManualClockMovesOnlyBySleepAndAdvance) {
  PLTheadlessSetTime(0xFFFFFFF0u);
  EXPECT_EQ(PLTtimeMs(), 0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, which leaves 0x10 in 32 bits.
  PLTsleepMs(0x20);
  EXPECT_EQ(PLTtimeMs(), 0x10u);  // wraps like the real one
}

TEST_F(Headless, WindowTitleIsConvertedFromCp932AndFramesAreKept) {
  // "\x83\x5C" is a katakana whose trail byte is a backslash; "CP932" keeps 0x5C as a backslash.
  ASSERT_TRUE(PLTwindowOpen("\x83\x5C\\x"));
  EXPECT_EQ(PLTheadlessWindow().title, "\xE3\x82\xBD\\x");
  // There is no frame to show again before the first present. Afterwards it succeeds, yet the
  // present count stays at 1.
  EXPECT_FALSE(PLTrepresent());
  static uint8_t frame[PLT_FRAME_W * PLT_FRAME_H * 4];
  frame[0] = 7;
  EXPECT_TRUE(PLTpresentFrame(frame, PLT_FRAME_W * 4));
  EXPECT_TRUE(PLTrepresent());
  EXPECT_EQ(PLTheadlessPresentCount(), 1);
  EXPECT_EQ(PLTheadlessLastFrame()[0], 7);
  PLTwindowClose();
}

// The faces listed ahead on their own thread are the ones the first font takes: the IPA faces the project
// installs. Asking again once they are listed starts nothing and changes nothing.
TEST(Fonts, FacesListedAheadAreTheOnesInUse) {
  const char ipaGothic[] = "IPA\x83\x53\x83\x56\x83\x62\x83\x4e", ipaMincho[] = "IPA\x96\xbe\x92\xa9";
  PLTinjectFontFaces(nullptr, -1);
  PLTprefetchFontFaces();
  // Asked for straight after the prefetch with no wait between, so creating a font has to cope
  // with a listing that may still be running.
  PLTFont* font = PLTcreateFont(24, 12, 400, ipaGothic);
  ASSERT_NE(font, nullptr);
  PLTdeleteFont(font);
  const auto names = [] {
    PLTFontFace faces[64];
    const int n = PLTlistFontFaces(faces, 64);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.emplace_back(faces[i].name);
    return v;
  };
  const std::vector<std::string> listed = names();
  EXPECT_NE(std::find(listed.begin(), listed.end(), ipaGothic), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), ipaMincho), listed.end());
  PLTprefetchFontFaces();
  EXPECT_EQ(names(), listed);
}

TEST(GameDir, NoTrailingSeparatorButTheRootKeepsIt) {
  struct Case {
    const char* arg;
    const char* want;
  } cases[] = {{"/", "/"}, {"/tmp/", "/tmp"}, {"/tmp//.", "/tmp"}};
  char out[4096];
  for (const Case& c : cases) {
    ASSERT_TRUE(PLTgameDir(c.arg, out, sizeof out)) << c.arg;
    EXPECT_STREQ(out, c.want);
  }
  // A folder that does not exist is refused, which is why the cases above use paths expected to be
  // there.
  EXPECT_FALSE(PLTgameDir("/no/such/folder", out, sizeof out));
  ASSERT_TRUE(PLTgameDir(nullptr, out, sizeof out));  // the executable's folder
  EXPECT_NE(std::strstr(out, "/"), nullptr);
}

}  // namespace
