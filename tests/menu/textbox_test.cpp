// Text-input boxes: typing through the input method's events, the caret keys, the capacity, drawing, the
// command's operations with good and bad arguments, and the whole engine taking a name from the player.
#include "menu/textbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "input/dbcs.h"
#include "input/devices.h"
#include "input/ime.h"
#include "input/state.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/textslot.h"
#include "platform/events.h"
#include "platform/headless/input_script.h"
#include "platform/input.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/frame.h"
#include "support/runner.h"

namespace {

// Key numbers as PLTinputKey takes them.
enum : int32_t { K_ESC = 1, K_BACK = 14, K_TAB = 15, K_RETURN = 28, K_UP = 200, K_LEFT = 203, K_RIGHT = 205,
                 K_DOWN = 208, K_DELETE = 211 };

// Each of these is one character of two bytes. Limits, columns and caret positions in this file
// count bytes, so one such character moves them by 2.
const std::string kA = "\x82\xa0", kI = "\x82\xa2", kU = "\x82\xa4", kE = "\x82\xa6";  // あいうえ
const std::string kKa = "\x82\xa9", kKi = "\x82\xab", kKu = "\x82\xad", kNa = "\x82\xc8";  // かきくな

// Strings passed to the message drawing, in order. It is a global because the sink lambda captures
// nothing.
std::vector<std::string> gDrawn;

// Drives the box code without the engine loop: imm() runs the script command, event() plays the
// window procedure, and TIBeditText is called by hand once for each frame.
class TextBox : public ::testing::Test {
 protected:
  void SetUp() override {
    TIBreset();
    IMEreset();
    // The fixture's own address stands in for the window; event() must pass the same one.
    IMEattach(this);
    ImePolicy[ImePolicyEnable] = ImePolicy[ImePolicyOpen] = ImePolicy[ImePolicySystemUI] = -1;
    ImePolicy[ImePolicyMaxLength] = 200;
    // Opened directly, because the box ignores its keys while the method is closed and the policy
    // words are applied only by IMEapplyPolicy, which most tests do not call.
    IMEsetOpen(1);
    DILhook = DILHooks{};
    DILreset();
    DILinit(nullptr);
    PLTinputMouseMove(400, 300);
    std::memset(RegArea, 0, sizeof RegArea);
    gDrawn.clear();
    MsgDrawSink = [](const char* s) { gDrawn.emplace_back(s); };
  }
  // The sink, the boxes and the input state are global and outlive the fixture, so each is put
  // back here.
  void TearDown() override {
    MsgDrawSink = nullptr;
    DILshutdown();
    DILreset();
    IMEreset();
    TIBreset();
  }

  // The first argument is the register for the command's result, -1 for none; the second is the
  // operation, and the rest depend on it.
  static void imm(const std::string& args) {
    ScrArgs a(args.c_str());
    SCRcomIMMCtrl(a);
  }
  // Box b with the given limit and row width, drawn on cell `cell`, two-byte advance 16, line height 16.
  static void define(int b, int maxBytes, int width, int cell = 0) {
    imm("-1, 0x80, " + std::to_string(b) + ", " + std::to_string(cell) + ", " + std::to_string(maxBytes) + ", " +
        std::to_string(width) + ", 12, 8, 48, 16, 16, -1, -1, 0");
  }
  // Operation 0x90 also puts the caret at the end of the new text, which the key tests take as
  // their starting point.
  static void setText(int b, const std::string& text) { imm("-1, 0x90, " + std::to_string(b) + ", \"" + text + "\""); }
  // A box taking input, with the start-up event already taken in.
  static void start(int maxBytes, int width, const std::string& text) {
    define(0, maxBytes, width);
    setText(0, text);
    imm("-1, 0x91, 0");
    // Starting input raises the event flag, and a frame with an event ignores the keys. Without
    // this call the first press() of a test would be lost.
    TIBeditText(0, nullptr, nullptr);
  }
  static std::string text(int b = 0) { return InputBoxText[b]; }
  // The box keeps its caret as a column and row; this turns it back into a byte offset with the
  // box's own limit and row width. With rows of 4 bytes, row 1 column 2 is offset 6.
  static int caretPos(int b = 0) {
    int pos = 0, atEnd = 0;
    const TibCaret& c = InputBoxCaret[b][TibEditCaret];
    IMEcellToPos(&pos, &atEnd, InputBoxRecord[b][TibMaxBytes], InputBoxRecord[b][TibRowBytes], InputBoxText[b],
                 c.column, c.row);
    return pos;
  }
  // The inverse of caretPos(). Only the edit caret is moved; the shown caret follows at the next
  // edit step.
  static void placeCaret(int pos, int b = 0) {
    TibCaret& c = InputBoxCaret[b][TibEditCaret];
    IMEposToCell(&c.column, &c.row, &c.atEnd, InputBoxRecord[b][TibMaxBytes], InputBoxRecord[b][TibRowBytes],
                 InputBoxText[b], pos);
  }
  // For a composition the caret is a byte offset inside the composition, not inside the box's
  // text. Text longer than the event's buffer is cut by snprintf.
  void event(uint32_t type, const std::string& s, int32_t caret = 0) {
    PLTEvent e{};
    e.type = type;
    e.a = caret;
    std::snprintf(e.text, sizeof e.text, "%s", s.c_str());
    int32_t result = 0;
    IMEfilterMessage(this, &e, &result);  // as the window procedure passes it on
  }
  void compose(const std::string& s, int32_t caret) { event(PLT_EV_EDIT, s, caret); }
  void commit(const std::string& s) { event(PLT_EV_TEXT, s); }
  // One frame with the key down (it repeats on the frame it goes down), then the key up again.
  static uint32_t press(int32_t key, uint32_t flags = 0) {
    // The result is kept before the key goes up. The second update lets the input code see the
    // release, so pressing the same key again counts as a new press.
    PLTinputKey(key, 1);
    DILupdate();
    const uint32_t result = TIBeditText(flags, nullptr, nullptr);
    PLTinputKey(key, 0);
    DILupdate();
    return result;
  }
};

TEST_F(TextBox, CompositionIsShownAtTheCaretThenCommitted) {
  start(40, 20, "ab");
  placeCaret(1);
  compose(kKa + kNa, 4);
  EXPECT_EQ(ImeEventFlag, 1u);
  int32_t x = -1, y = -1;
  EXPECT_EQ(TIBeditText(0, &x, &y), 0u);
  EXPECT_EQ(text(), "ab");  // nothing committed yet
  EXPECT_EQ(InputBoxCaret[0][TibEditCaret].column, 1);
  EXPECT_EQ(InputBoxCaret[0][TibShownCaret].column, 5);  // after the composition's own caret
  // A byte is half of the two-byte advance of 16, so column 5 (caret 1 plus 4 bytes of
  // composition) is at 5 * 8 = 40.
  EXPECT_EQ(x, 16 * 5 / 2);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(ImeEventFlag, 1u);  // the game's keys stay off while a composition is pending

  commit(kKa + kNa);
  compose("", 0);  // the platform ends the composition right after the committed text
  TIBeditText(0, &x, &y);
  EXPECT_EQ(text(), "a" + kKa + kNa + "b");
  EXPECT_EQ(caretPos(), 5);
  EXPECT_EQ(InputBoxCaret[0][TibShownCaret].column, 5);
  EXPECT_EQ(x, 40);
  // The committed text was used up by the step; if it stayed, the next frame would insert it
  // again.
  EXPECT_EQ(ImeCapture.resultLength, 0u);
  EXPECT_EQ(ImeEventFlag, 0u);  // taken in
}

// Commits made between two edit steps are gathered in order and inserted together, so fast typing
// loses nothing.
TEST_F(TextBox, SeveralCommitsInOneFrameAllArrive) {
  start(40, 20, "");
  commit("a");
  commit(kA);
  TIBeditText(0, nullptr, nullptr);
  EXPECT_EQ(text(), "a" + kA);
}

// The text is "a", a two-byte character and "b", so the caret may stand at 0, 1, 3 or 4 but not at
// 2. Left then backspace goes 4 to 3, then removes bytes 1 and 2 and ends at 1. The last case goes
// left once too often and then right: it ends at 1 only if the caret stopped at 0.
TEST_F(TextBox, KeysStepByCharacters) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    std::string text;
    int caret;
  } cases[] = {
      {"backspace over a two-byte character", {K_BACK}, "a" + kA, 3},
      {"two backspaces", {K_BACK, K_BACK}, "a", 1},
      {"left then backspace removes the two-byte character", {K_LEFT, K_BACK}, "ab", 1},
      {"left twice then delete", {K_LEFT, K_LEFT, K_DELETE}, "ab", 1},
      {"left steps over both bytes", {K_LEFT, K_LEFT}, "a" + kA + "b", 1},
      {"right at the end stays", {K_RIGHT}, "a" + kA + "b", 4},
      {"delete at the end changes nothing", {K_DELETE}, "a" + kA + "b", 4},
      {"backspace at the start changes nothing", {K_LEFT, K_LEFT, K_LEFT, K_BACK}, "a" + kA + "b", 0},
      {"left at the start stays", {K_LEFT, K_LEFT, K_LEFT, K_LEFT, K_RIGHT}, "a" + kA + "b", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(40, 20, "a" + kA + "b");
    for (int32_t k : c.keys) press(k);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(caretPos(), c.caret);
  }
}

// With rows of 4 bytes, offset 6 is row 1 column 2. Up gives row 0 column 2, offset 2; down gives
// 8 + 2 = 10, the end of the text. The two-byte cases hold two characters in a row and land on the
// same offsets.
TEST_F(TextBox, UpAndDownFollowTheWrappedRows) {
  struct Case {
    std::string text;
    int from;
    int32_t key;
    int to;
  } cases[] = {
      {"abcdefghij", 6, K_UP, 2},     // rows abcd / efgh / ij
      {"abcdefghij", 1, K_UP, 0},     // the first row goes to the start
      {"abcdefghij", 1, K_DOWN, 5},
      {"abcdefghij", 6, K_DOWN, 10},  // the last row is shorter: the end
      {kA + kI + kU + kE, 6, K_UP, 2},
      {kA + kI + kU + kE, 2, K_DOWN, 6},
      {"", 0, K_DOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
    start(40, 4, c.text);
    placeCaret(c.from);
    press(c.key);
    EXPECT_EQ(caretPos(), c.to);
  }
}

// In the cut-tail case 8 bytes are present and 3 go in at offset 2, which makes 11 for a limit of
// 10. The last character goes as a whole, leaving 9 bytes rather than 10 with half a character. In
// the last case 1022 bytes plus 2 would leave no room for the terminator, so the two-byte
// character is refused, "b" fills byte 1023 and "c" is refused.
TEST_F(TextBox, CommittedTextStopsAtTheLimitWithoutSplittingACharacter) {
  struct Case {
    const char* what;
    int maxBytes;
    std::string text;
    int caret;
    std::vector<std::string> commits;
    std::string want;
    int wantCaret;
  } cases[] = {
      {"the limit takes one two-byte character, then no more", 10, "abcdefgh", 8, {kA + kI, kU},
       "abcdefgh" + kA, 10},
      {"one byte left takes no two-byte character", 10, "abcdefghi", 9, {kA, "z"}, "abcdefghiz", 10},
      {"the old tail stays whole when it fits", 10, "ab" + kKa + kKi + kKu, 2, {kA}, "ab" + kA + kKa + kKi + kKu, 4},
      {"the old tail is cut at a character", 10, "ab" + kKa + kKi + kKu, 2, {kA + "x"}, "ab" + kA + "x" + kKa + kKi,
       5},
      {"controls are dropped, half-width katakana stay", 40, "", 0, {"a\tb\x01\xb1\r\n"}, "ab\xb1", 3},
      {"a limit past the buffer still leaves the terminator", 5000, std::string(1022, 'a'), 1022, {kA, "b", "c"},
       std::string(1022, 'a') + "b", 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.maxBytes, 20, c.text);
    placeCaret(c.caret);
    for (const std::string& s : c.commits) {
      // Each commit gets its own edit step, so the later ones meet a box that the earlier ones
      // have already filled.
      commit(s);
      TIBeditText(0, nullptr, nullptr);
    }
    EXPECT_EQ(text(), c.want);
    EXPECT_EQ(caretPos(), c.wantCaret);
  }
}

// Each ending key has its own result bit, given only if its flag is set; TibNoKeys overrules the
// flag. The text is compared too, since a key that ends nothing must not be typed into the box
// either.
TEST_F(TextBox, EndingKeysAnswerOnlyWhenAsked) {
  struct Case {
    int32_t key;
    uint32_t flags, result;
  } cases[] = {
      {K_TAB, TibEndOnTab, 1},
      {K_TAB, TibEndOnEnter | TibEndOnEsc, 0},
      {K_RETURN, TibEndOnEnter, 0x10},
      {K_RETURN, TibEndOnTab | TibEndOnEsc, 0},
      {K_ESC, TibEndOnEsc, 0x10000000},
      {K_ESC, TibEndOnTab | TibEndOnEnter, 0},
      {K_RETURN, TibEndOnEnter | TibNoKeys, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " flags " + std::to_string(c.flags));
    start(40, 20, "ab");
    EXPECT_EQ(press(c.key, c.flags), c.result);
    EXPECT_EQ(text(), "ab");
  }
}

TEST_F(TextBox, KeysDoNothingWhileTheMethodIsClosed) {
  start(40, 20, "a" + kA);
  // Setting the word alone does not close the method; IMEapplyPolicy does, standing in for the
  // tick.
  ImePolicy[ImePolicyOpen] = 0;  // as the end of input asks, applied by the next tick
  IMEapplyPolicy();
  for (int32_t k : {K_BACK, K_LEFT, K_DELETE}) press(k);
  EXPECT_EQ(press(K_RETURN, TibEndOnEnter), 0u);
  EXPECT_EQ(text(), "a" + kA);
  EXPECT_EQ(caretPos(), 3);
}

TEST_F(TextBox, AFrameWithAnInputMethodEventIgnoresTheKeys) {
  start(40, 20, "ab");
  commit("x");
  PLTinputKey(K_BACK, 1);
  DILupdate();
  // Proves that the key had reached the input state, so the zero found after the step is the
  // step's doing.
  ASSERT_NE(DILstate.repeat, 0u);
  TIBeditText(0, nullptr, nullptr);
  EXPECT_EQ(text(), "abx");
  EXPECT_EQ(DILstate.repeat, 0u);  // the game does not see the key either
  EXPECT_EQ(DILstate.rawHeld, 0u);
  EXPECT_EQ(ImeEventFlag, 0u);
  // The key is let go and pressed afresh, to show that only the one frame with the event was
  // blocked.
  PLTinputKey(K_BACK, 0);
  DILupdate();
  press(K_BACK);
  EXPECT_EQ(text(), "ab");
}

TEST_F(TextBox, StartAndEndOfInputRaiseTheEventFlag) {
  define(0, 40, 20);
  // Cleared so that the 1 seen below can only come from operation 0x91.
  ImeEventFlag = 0;
  imm("-1, 0x91, 0");
  EXPECT_EQ(ImePolicy[ImePolicyOpen], 1);
  EXPECT_EQ(ImeEventFlag, 1u);
  EXPECT_EQ(ImeCapture.redrawRequest, 0xFFFFFFFFu);
  TIBeditText(0, nullptr, nullptr);
  EXPECT_EQ(ImeEventFlag, 0u);
  commit("q");  // committed but not taken in yet: ending takes it in
  // Ending input raises the flag and asks for a redraw of every box, just as starting does, so
  // that the last text gets drawn.
  imm("-1, 0x93");
  EXPECT_EQ(text(), "q");
  EXPECT_EQ(ImePolicy[ImePolicyOpen], 0);
  EXPECT_EQ(ImeEventFlag, 1u);
  EXPECT_EQ(ImeCapture.redrawRequest, 0xFFFFFFFFu);
}

// Operation 0x94 copies one segment of text into registers from the given one on: 0 gives the
// box's committed text, 4 the composition still pending.
TEST_F(TextBox, TextIsReadBackIntoRegisters) {
  start(40, 20, "\x96\xbc\x91\x4f");  // 名前
  imm("7, 0x94, 300, 0");
  char buf[64];
  SCRcopyRegText(300, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), "\x96\xbc\x91\x4f");
  EXPECT_EQ(RegArea[7], 0);
  compose("xyz", 3);
  imm("-1, 0x94, 310, 4");  // segment 3: input not yet converted
  SCRcopyRegText(310, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), "xyz");
  // The last register takes what fits and stays terminated; nothing is written past it.
  setText(0, "abcdefgh");
  // Register 4049 is the last one and holds 4 bytes, so three characters and the terminator fit
  // and "defgh" is dropped.
  imm("-1, 0x94, 4049, 0");
  char last[4];
  std::memcpy(last, &RegArea[4049], 4);
  EXPECT_EQ(std::string(last, 4), std::string("abc\0", 4));
  imm("-1, 0x94, -3, 0");
}

TEST_F(TextBox, TextFromARegisterSetsTheCaretAtItsEnd) {
  define(1, 40, 4);
  SCRputRegText(500, 4, "abcdef", 6);
  imm("-1, 0x90, 1, 500");
  EXPECT_EQ(text(1), "abcdef");
  // Offset 6 in rows of 4 bytes is row 1 column 2. No edit step has run here, so the operation
  // itself must set both the edit caret and the shown one.
  EXPECT_EQ(InputBoxCaret[1][TibEditCaret].row, 1);
  EXPECT_EQ(InputBoxCaret[1][TibEditCaret].column, 2);
  EXPECT_EQ(InputBoxCaret[1][TibShownCaret].column, 2);
}

// Each word has a pair of operations: the odd number sets it from a value, and the even one below
// it copies it into the register named by the last argument.
TEST_F(TextBox, PolicyWordsAreReadAndWritten) {
  struct Case {
    int setOp;
    int32_t value;
    // One of the two pointers is set in each case, because the policy words are signed and the
    // requests are not.
    int32_t* policy;
    uint32_t* request;
  } cases[] = {
      {0x11, 1, &ImePolicy[ImePolicyEnable], nullptr},
      {0x21, -1, &ImePolicy[ImePolicyOpen], nullptr},
      {0x31, 1, &ImePolicy[ImePolicySystemUI], nullptr},
      {0x41, 0x102, nullptr, &ImeCapture.conversionRequest},
      {0x51, 16, nullptr, &ImeCapture.sentenceRequest},
      {0x61, 64, &ImePolicy[ImePolicyMaxLength], nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setOp);
    // Both registers start at 99, so the 0 for the result and the value read back must really have
    // been written.
    RegArea[40] = RegArea[41] = 99;
    imm("40, " + std::to_string(c.setOp) + ", " + std::to_string(c.value));
    EXPECT_EQ(c.policy ? *c.policy : static_cast<int32_t>(*c.request), c.value);
    imm("-1, " + std::to_string(c.setOp - 1) + ", 41");
    EXPECT_EQ(RegArea[41], c.value);
    EXPECT_EQ(RegArea[40], 0);  // every op but the edit step gives 0
  }
  // Operation 0 puts the defaults back: the three switches become 0, not the -1 that SetUp gave
  // them, and the length limit 200.
  imm("-1, 0");
  for (int k : {ImePolicyEnable, ImePolicyOpen, ImePolicySystemUI}) EXPECT_EQ(ImePolicy[k], 0) << k;
  EXPECT_EQ(ImePolicy[ImePolicyMaxLength], 200);
  EXPECT_EQ(ImeCapture.conversionRequest, 0u);
  EXPECT_EQ(ImeCapture.sentenceRequest, 0u);
}

// The accepted ranges end just before the values tried here: boxes 0 to 3, styles 0 to 7,
// registers up to 4049. A refused call must change no box, policy word, active box or register.
TEST_F(TextBox, BadArgumentsTouchNothing) {
  define(0, 40, 20);
  define(3, 30, 10);
  setText(0, "keep");
  imm("-1, 0x81, 3, 7, 1, 2, 3, 4, 5");
  // Box 3 is made active, not 0, so a bad number that fell back to box 0 would show in
  // TibActiveBox.
  imm("-1, 0x91, 3");
  TIBeditText(0, nullptr, nullptr);
  int32_t records[TibBoxes][TibBoxWords], styles[TibBoxes][TibStyles][TibStyleWords], policy[4];
  char texts[TibBoxes][TibTextBytes];
  std::memcpy(records, InputBoxRecord, sizeof records);
  std::memcpy(styles, InputBoxStyle, sizeof styles);
  std::memcpy(texts, InputBoxText, sizeof texts);
  std::memcpy(policy, ImePolicy, sizeof policy);
  // Register 0 would be hit by a bad register number that was turned into 0, so it carries a mark.
  RegArea[0] = 5;
  for (const char* args : {
           "-1, 0x80, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11",
           "-1, 0x80, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11",
           "-1, 0x81, 0, 8, 1, 2, 3, 4, 5",
           "-1, 0x81, 0, -1, 1, 2, 3, 4, 5",
           "-1, 0x81, 4, 0, 1, 2, 3, 4, 5",
           "-1, 0x90, 4, \"lost\"",
           "-1, 0x90, -2, \"lost\"",
           "-1, 0x91, 4",
           "-1, 0x91, -1",
           "-1, 0xFF, 4",
           "-1, 0x70, 1",
           "-1, 0x12, 1",
           "-1, 0x10, 4050",
           "-1, 0x10, -4",
           "-1, 0x92, 0, 4050, -9",
           "4050, 0x92, 0, -1, -1",
           "-1, 0x94, 4050, 0",
           "-1, 0x94, -1, 9",
           "-7",
           "",
       }) {
    SCOPED_TRACE(args);
    imm(args);
    EXPECT_EQ(std::memcmp(records, InputBoxRecord, sizeof records), 0);
    EXPECT_EQ(std::memcmp(styles, InputBoxStyle, sizeof styles), 0);
    EXPECT_EQ(std::memcmp(texts, InputBoxText, sizeof texts), 0);
    EXPECT_EQ(std::memcmp(policy, ImePolicy, sizeof policy), 0);
    EXPECT_EQ(TibActiveBox, 3);
    EXPECT_EQ(RegArea[0], 5);
  }
  // Number 3 clears one box and leaves box 0 alone; without a number all boxes are cleared.
  // Neither form wipes text, so "keep" is still there at the end.
  imm("-1, 0xFF, 3");  // one box: its record and styles, not its text
  EXPECT_EQ(InputBoxRecord[3][TibMaxBytes], 0);
  EXPECT_EQ(InputBoxStyle[3][7][0], 0);
  EXPECT_EQ(InputBoxRecord[0][TibMaxBytes], 40);
  imm("-1, 0xFF");  // all boxes
  EXPECT_EQ(InputBoxRecord[0][TibMaxBytes], 0);
  EXPECT_EQ(text(), "keep");
}

// Replay holds when the mode bit is set and the current task is the replay task, so the test
// arranges both. The command then does nothing at all: even its result register keeps the 5.
TEST_F(TextBox, NothingHappensInBackLogReplay) {
  Cell replaying{};
  Cell* const task = ScrCurTask;
  Cell* const replay = ReplayTask;
  const uint32_t mode = EngineMode;
  EngineMode |= ENG_REPLAY;
  ScrCurTask = ReplayTask = &replaying;
  RegArea[8] = 5;
  imm("8, 0x91, 2");
  imm("-1, 0x21, 1");
  // Put back before the checks, since the task pointers must not go on pointing at a local cell
  // after the test returns.
  EngineMode = mode;
  ScrCurTask = task;
  ReplayTask = replay;
  EXPECT_EQ(TibActiveBox, 0);
  EXPECT_EQ(ImePolicy[ImePolicyOpen], -1);
  EXPECT_EQ(RegArea[8], 5);
}

// Boxes drawn onto a cell's surface, with fonts.
class TextBoxDrawing : public TextBox {
 protected:
  // A height of 48 is three lines of 16; a width of 160 holds 20 bytes at 8 pixels each.
  static constexpr int kCell = 5, kSurf = 30, kW = 160, kH = 48;
  void SetUp() override {
    TextBox::SetUp();
    DXGLreset();
    DXGLresetSurfaces();
    FNTreset();
    FNTstartup();
    MSGresetSlots();
    MSGresetDraw();
    MsgNoSmooth = 1;  // single size: what is drawn lands where the box puts it
    CELalloc(kCell)->srcSurf = kSurf;
    ASSERT_TRUE(DXGLcreateSurf(kSurf, kW, kH, 0));
    // Drawing a box fills the surface with 0x00FF00. Starting from another colour makes an
    // untouched surface differ from a cleared one: inkedRows() then reports all 48 rows.
    DXGLfillRect(kSurf, nullptr, 0x123456);
    imm("-1, 0x81, 0, 7, 15, -1, 0, 0, 0");
    for (int s = 0; s < 5; ++s) imm("-1, 0x81, 0, " + std::to_string(s) + ", 12, -1, 0, 0, 0");
  }
  // Undoes the drawing part first and the base fixture last, the reverse of SetUp.
  void TearDown() override {
    CELfree(kCell);
    DXGLresetSurfaces();
    FNTreset();
    MSGresetSlots();
    TextBox::TearDown();
  }
  // Rows of the surface holding anything but the fill colour.
  static std::vector<int> inkedRows() {
    // Pitch is in bytes and a pixel takes 4; the top byte is masked off before comparing. The
    // break gives each row one entry, in rising order, so front() and back() are the top and
    // bottom inked rows.
    DXGLSurf* s = DXGLgetSurf(kSurf);
    const uint8_t* p = DXGLlockSurf(kSurf, 1);
    std::vector<int> rows;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t v;
        std::memcpy(&v, p + y * s->pitch + x * 4, 4);
        if ((v & 0xFFFFFF) != 0x00FF00) {
          rows.push_back(y);
          break;
        }
      }
    return rows;
  }
};

// Wrapping counts the bytes as typed: "a#b%" fills a row of 4 even though 5 characters are handed
// to the drawing.
TEST_F(TextBoxDrawing, TextWrapsAtTheRowWidthAndSignsComeOutAsTyped) {
  define(0, 40, 4, kCell);
  setText(0, "a#b%cdef");
  TIBeditText(0, nullptr, nullptr);
  // "#" reaches the message text doubled (it draws one "#"); the format's "%" comes out as itself.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"a##b%", "cdef"}));
  const std::vector<int> rows = inkedRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.front(), 16);
  EXPECT_GE(rows.back(), 16);  // the second row starts one line down
  EXPECT_LT(rows.back(), 32);
  // Drawing answers the request, so the next frame need not draw again.
  EXPECT_EQ(ImeCapture.redrawRequest, 0u);
}

TEST_F(TextBoxDrawing, CompositionIsDrawnAtTheCaretOnlyInTheActiveBox) {
  define(0, 40, 4, kCell);
  define(1, 40, 4, kCell);
  setText(0, "abc");
  setText(1, "z");
  imm("-1, 0x91, 0");
  TIBeditText(0, nullptr, nullptr);
  // Drops the strings of the first drawing, so the check sees only the redraw that the composition
  // causes. Box 1 is drawn again too, with its plain "z".
  gDrawn.clear();
  compose(kKa + kKi, 4);
  TIBeditText(0, nullptr, nullptr);
  // Box 0: its text, then the composition from the caret; its first character does not fit in the one byte
  // left on the row and starts the next one.
  EXPECT_EQ(gDrawn, (std::vector<std::string>{"abc", kKa + kKi, "z"}));
}

// The two boxes fail at different steps: box 0 names a cell that does not exist, box 1 a real cell
// whose surface does not.
TEST_F(TextBoxDrawing, ABoxWithoutItsCellOrSurfaceIsNotDrawn) {
  define(0, 40, 4, 77);  // no such cell
  define(1, 40, 4, kCell);
  CellTable[kCell]->srcSurf = 400;  // no such surface
  setText(0, "ab");
  TIBeditText(0, nullptr, nullptr);
  EXPECT_TRUE(gDrawn.empty());
  EXPECT_EQ(inkedRows().size(), size_t(kH));  // the surface it named is left as it was
}

}  // namespace

// The whole engine: the script starts input on a box, the player composes and commits through the
// platform's text events and ends with Enter, and the script reads the name back.
TEST(TextBoxRunner, APlayerTypesANameAndEndsWithEnter) {
  // Operation 0x92 is one edit step: its result goes to register 100 and the caret's x and y to
  // 101 and 102. The script loops a frame at a time until Enter makes register 100 nonzero, then
  // ends input and copies the name to register 200 on.
  const std::string script =
      ":Start\n"
      "IMMCtrl -1, 0x11, 1\n"
      "IMMCtrl -1, 0x80, 0, 0, 16, 16, 12, 8, 32, 16, 16, -1, -1, 0\n"
      "IMMCtrl -1, 0x90, 0, \"ab\"\n"
      "IMMCtrl -1, 0x91, 0\n"
      ":Edit\n"
      "IMMCtrl 100, 0x92, 0x10, 101, 102\n"
      "If @[100], \"Done\"\n"
      "Wait 1\n"
      "Jump \"Edit\"\n"
      ":Done\n"
      "IMMCtrl -1, 0x93\n"
      "IMMCtrl -1, 0x94, 200, 0\n"
      ":Idle\n"
      "Wait 1\n"
      "Jump \"Idle\"\n";
  // Enter goes down at tick 8, well after the commit at tick 5, so the name is complete when input
  // ends.
  static const PLTScriptedInput keys[] = {{8, PLT_IN_KEY_DOWN, 28, 0, 0}, {10, PLT_IN_KEY_UP, 28, 0, 0}};
  PLTinputScript(keys, 2);
  std::vector<uint32_t> flags;
  MivoRunOptions o;
  o.ticks = 14;
  o.beforeTick = [&](int tick) {
    PLTinputScriptAdvance(static_cast<uint32_t>(tick));
    // Recorded before this tick's events are pushed, so flags[n] is what tick n - 1 left behind.
    flags.push_back(ImeEventFlag);
    auto push = [](uint32_t type, const std::string& s, int32_t caret) {
      PLTEvent e{};
      e.type = type;
      e.a = caret;
      std::snprintf(e.text, sizeof e.text, "%s", s.c_str());
      // Goes through the platform's event queue, so the engine's own message handling is tested as
      // well, unlike the fixture's event().
      PLTpushEvent(e);
    };
    if (tick == 3) push(PLT_EV_EDIT, "\x82\xa9", 2);
    if (tick == 5) {
      push(PLT_EV_TEXT, "\x82\xa9\x82\xc8", 0);
      push(PLT_EV_EDIT, "", 0);
    }
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(script), o);
  PLTinputScript(nullptr, 0);
  EXPECT_EQ(run.ticks, 14);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
  char name[64];
  SCRcopyRegText(200, name, sizeof name);
  EXPECT_EQ(std::string(name), "ab\x82\xa9\x82\xc8");
  EXPECT_EQ(RegArea[100], 0x10);
  // The name is 2 + 4 = 6 bytes, at 8 pixels each: 48.
  EXPECT_EQ(RegArea[101], 16 * 6 / 2);  // the caret after the name
  EXPECT_EQ(ImePolicy[ImePolicyOpen], 0);
  // Taken in each frame; raised while the composition is pending (ticks 3 and 4).
  ASSERT_GE(flags.size(), 7u);
  // The composition pushed at tick 3 first shows in flags[4]. The commit at tick 5 ends it, and
  // flags[6] is 0 again.
  EXPECT_EQ(flags[3], 0u);
  EXPECT_EQ(flags[4], 1u);
  EXPECT_EQ(flags[5], 1u);
  EXPECT_EQ(flags[6], 0u);
  // This test does not use the fixture, so it clears the global input-method and box state itself.
  IMEreset();
  TIBreset();
}
