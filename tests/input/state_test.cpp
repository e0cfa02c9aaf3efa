// Virtual buttons: repeat rhythms, modifier and cancel rules, skip keys, keyboard mouse, mouse area.
#include <vector>

#include "input_fixture.h"
#include "message/message.h"
#include "message/textslot.h"
#include "script/hooks.h"
#include "script/interp.h"

namespace {

// Frames (from 1) on which the generator fires for the given held mask per frame.
std::vector<int> firing(const std::vector<uint32_t>& heldPerFrame, int32_t delay, int32_t interval) {
  // One timing record serves the whole sequence, so the counts left by an earlier hold carry into
  // later frames. A fresh record for each frame would lose the rhythm.
  RepeatTiming t{delay, interval, 0};
  std::vector<int> out;
  for (size_t i = 0; i < heldPerFrame.size(); i++)
    if (DILrepeatStep(t, heldPerFrame[i], delay, interval)) out.push_back(static_cast<int>(i) + 1);
  return out;
}

// Builds one mask per frame, with bit 0x10 set in each given range. Ranges count from 1 and
// include both ends, so {53, 100} fills v[52] to v[99]. Indexing is unchecked: a range must start
// at 1 or later and end within frames.
std::vector<uint32_t> heldFrames(int frames, std::initializer_list<std::pair<int, int>> holds) {
  std::vector<uint32_t> v(frames, 0);
  for (auto [from, to] : holds)
    for (int f = from; f <= to; f++) v[f - 1] = 0x10;
  return v;
}

TEST(KeyRepeat, SequencesAsTablesOfFrames) {
  struct Case {
    const char* what;
    std::vector<uint32_t> held;
    int32_t delay, interval;
    std::vector<int> fires;
  } cases[] = {
      {"held: first frame, 40 quiet, then every 6", heldFrames(60, {{1, 60}}), 41, 6, {1, 47, 53, 59}},
      {"slow: first frame, then 62 and every 20", heldFrames(125, {{1, 125}}), 62, 20, {1, 82, 102, 122}},
      // The interval count left from the first hold (3) makes the next first repeat come 3 frames early.
      {"left-over interval count", heldFrames(100, {{1, 50}, {53, 100}}), 41, 6, {1, 47, 53, 96}},
      {"a change of held fires at once", [] { auto v = heldFrames(10, {{1, 10}}); v[4] = 0x30; return v; }(), 41,
       6, {1, 5, 6}},
  };
  // With delay 41 and interval 6, a hold that fires on frame 1 repeats first on 1 + 40 + 6 = 47,
  // then every 6 frames; 62 and 20 give 1 + 61 + 20 = 82. The second hold in the left-over case
  // would repeat on 53 + 46 = 99, but the counts of frames 48 to 50 bring it to 96. Letting go on
  // frame 51 changes the mask to 0 and fires nothing.
  for (const Case& c : cases) EXPECT_EQ(firing(c.held, c.delay, c.interval), c.fires) << c.what;
}

TEST_F(InputTest, HoldingReturnRepeatsThroughTheFrameUpdate) {
  hold({K_RETURN});
  std::vector<int> fires, slow;
  for (int f = 1; f <= 90; f++) {
    const InputState& s = frame();
    EXPECT_EQ(s.held & 0x10, 0x10u);
    if (s.repeat & 0x10) fires.push_back(f);
    if (s.slowRepeat & 0x10) slow.push_back(f);
  }
  // These are the frames the table above gives for 41 and 6, and the slow ones match 62 and 20.
  // The next slow repeat would be frame 102, past the end of this loop.
  EXPECT_EQ(fires, (std::vector<int>{1, 47, 53, 59, 65, 71, 77, 83, 89}));
  EXPECT_EQ(slow, (std::vector<int>{1, 82}));
}

TEST_F(InputTest, ModifierAndCancelRules) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    uint32_t raw, script;
  } cases[] = {
      {"W (button 14) with Up: 14 leaves the script words", {K_W, K_UP}, 0x4004, 0x0004},
      {"W alone stays", {K_W}, 0x4000, 0x4000},
      // Shift is in no virtual button, so Shift with Up is just Up.
      {"Shift with Up", {K_LSHIFT, K_UP}, 0x0004, 0x0004},
      {"decide with cancel: cancel goes", {K_RETURN, K_ESC}, 0x180003F0, 0x180003D0},
      // Escape (button 5) triggers the modifier rule first; 14 is then gone and cancel stays.
      {"Page Down with Escape", {K_PGDN, K_ESC}, 0x100042E0, 0x100002E0},
      {"Z with Left: no rule", {K_Z, K_LEFT}, 0x00000111, 0x00000111},
  };
  for (const Case& c : cases) {
    // Each case starts from a reset, otherwise keys still down from the case before would add
    // their bits to the expected words.
    DILreset();
    DILinit(nullptr);
    // The pointer has to lie inside the 800x600 game area, because outside it the held and repeat
    // words are cleared and no rule could be seen.
    PLTinputMouseMove(10, 10);
    for (int32_t k : c.keys) PLTinputKey(k, 1);
    const InputState& s = frame();
    // The raw words keep what the keys gave, while the script words have the rules applied: Return
    // with Escape loses 0x20, so 0x3F0 becomes 0x3D0 in the low bits.
    EXPECT_EQ(s.rawHeld, c.raw) << c.what;
    EXPECT_EQ(s.held, c.script) << c.what;
    // On the first frame of a hold the repeat fires at once, so both repeat words equal their held
    // words.
    EXPECT_EQ(s.rawRepeat, c.raw) << c.what;
    EXPECT_EQ(s.repeat, c.script) << c.what;
  }
}

TEST_F(InputTest, AKeyTappedWithinOneFrameCountsOnce) {
  PLTinputKey(K_RETURN, 1);
  PLTinputKey(K_RETURN, 0);
  const InputState& s = frame();
  // The key is already up when the frame is taken, so current is 0 and only the pressed and
  // released marks tell of the tap. The held word still shows the button for this one frame.
  EXPECT_EQ(DILkeys.current[K_RETURN], 0);
  EXPECT_EQ(DILkeys.pressed[K_RETURN], 0x80);
  EXPECT_EQ(DILkeys.released[K_RETURN], 0x80);
  EXPECT_EQ(s.held & 0x10, 0x10u);
  EXPECT_EQ(s.pressed & 0x10, 0x10u);
  EXPECT_EQ(s.released & 0x10, 0x10u);
  EXPECT_EQ(frame().held, 0u);
}

TEST_F(InputTest, AClickShorterThanAFrameIsNotLost) {
  PLTinputMouseButton(PLT_MOUSE_LEFT, 1);
  PLTinputMouseButton(PLT_MOUSE_LEFT, 0);
  const InputState& s = frame();
  // One left click sets two bits, 0x10 and 0x10000, and both must appear in the pressed, held and
  // released words of the same frame.
  EXPECT_EQ(s.pressed & 0x10010, 0x10010u);  // decide and left mouse
  EXPECT_EQ(s.held & 0x10010, 0x10010u);
  EXPECT_EQ(s.released & 0x10010, 0x10010u);
  EXPECT_EQ(frame().pressed, 0u);
}

TEST_F(InputTest, MouseOutsideTheGameAreaClearsEveryWord) {
  struct Case {
    int32_t x, y;
    bool cleared;
  } cases[] = {{0, 0, false}, {799, 599, false}, {800, 10, true}, {10, 600, true}, {-1, 5, true}, {5, -1, true}};
  hold({K_RETURN});
  for (const Case& c : cases) {
    PLTinputMouseMove(c.x, c.y);
    const InputState& s = frame();
    // A case marked as not cleared needs just one of the three words to be nonzero. The mouse
    // position is reported as given even when it lies outside.
    EXPECT_EQ(s.held == 0 && s.rawHeld == 0 && s.rawRepeat == 0, c.cleared) << c.x << "," << c.y;
    EXPECT_EQ(s.mouseX, c.x);
  }
}

TEST_F(InputTest, KeyboardMouseSteps) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    uint32_t button;  // a mouse button held too
    int32_t x0, y0, x1, y1;
  } cases[] = {
      {"right by 12", {K_RIGHT}, 0, 400, 300, 412, 300},
      {"Shift: 4", {K_LSHIFT, K_DOWN}, 0, 400, 300, 400, 304},
      {"W: 36", {K_W, K_UP}, 0, 400, 300, 400, 264},
      {"Ctrl: 36", {K_LCTRL, K_LEFT}, 0, 400, 300, 364, 300},
      {"36 wins over 4", {K_LSHIFT, K_LCTRL, K_RIGHT}, 0, 400, 300, 436, 300},
      {"second extra button (14): 4", {K_LEFT}, PLT_MOUSE_X2, 400, 300, 396, 300},
      {"not below 0", {K_LEFT, K_UP}, 0, 5, 3, 0, 0},
      {"not beyond the screen", {K_RIGHT, K_DOWN}, 0, 795, 590, 799, 599},
  };
  for (const Case& c : cases) {
    DILreset();
    DILinit(nullptr);
    // Set after the reset and init, so that neither can put back another value before the first
    // frame.
    DILstate.keyMouse = 1;
    PLTinputMouseMove(c.x0, c.y0);
    for (int32_t k : c.keys) PLTinputKey(k, 1);
    if (c.button) PLTinputMouseButton(c.button, 1);
    EXPECT_EQ(frame().mouseX, c.x0) << c.what;  // the move shows from the next frame on
    const InputState& s = frame();
    // Results are clamped to 0..799 and 0..599: from 5, a step of 12 to the left would give -7 and
    // ends at 0, and 795 + 12 = 807 ends at 799.
    EXPECT_EQ(s.mouseX, c.x1) << c.what;
    EXPECT_EQ(s.mouseY, c.y1) << c.what;
  }
}

TEST_F(InputTest, KeyboardMouseMovesOnEveryRepeat) {
  DILstate.keyMouse = 1;
  hold({K_W, K_RIGHT});
  PLTinputMouseMove(0, 100);
  std::vector<int32_t> xs;
  for (int f = 1; f <= 49; f++) xs.push_back(frame().mouseX);
  // Moves on frames 1 and 47 are seen one frame later.
  EXPECT_EQ(xs[0], 0);
  // xs[i] belongs to frame i + 1. The repeat on frame 47 still reads 36 in xs[46], and its second
  // step of 36 shows as 72 in xs[47].
  EXPECT_EQ(xs[1], 36);
  EXPECT_EQ(xs[46], 36);
  EXPECT_EQ(xs[47], 72);
}

// Kept at namespace scope so that the hook lambdas can reach it without a capture. Tests that use
// it must clear it first, since calls from an earlier test would stay in it.
std::vector<std::pair<uint32_t, int32_t>> gSkipCalls;
int gWindowHidden = 0;

TEST_F(InputTest, SkipToggleKeyReachesTheSkipModeWriter) {
  // The message defaults: skip toggle 0x8000 (button 15: E), enable 0xCF.
  DILhook.skipKeys = [](DILSkipKeys* k) {
    *k = {0x8000, 0xA03F, 0x2000, 0xA03F, 0xCF, !gWindowHidden, 0};
    return 1;
  };
  gWindowHidden = 0;
  EngineMode = 0x3000000;
  gSkipCalls.clear();
  DILhook.updateSkipMode = [](uint32_t v, int32_t op) { gSkipCalls.push_back({v, op}); };
  hold({0x12});  // E
  frame();
  EXPECT_TRUE(gSkipCalls.empty());  // the toggle acts on release
  hold({0x12}, 0);
  frame();
  EXPECT_EQ(gSkipCalls, (std::vector<std::pair<uint32_t, int32_t>>{{0x10000, 1}}));
  gWindowHidden = 1;  // not while the message window is hidden
  hold({0x12});
  frame();
  hold({0x12}, 0);
  frame();
  EXPECT_EQ(gSkipCalls.size(), 1u);
  // The engine mode is global and would carry into later tests. The checks above are EXPECTs,
  // which go on after a failure, so this line is still reached.
  EngineMode = 0;
}

TEST_F(InputTest, MessageModuleHandsOverItsKeyMap) {
  MSGinit();
  MSGresetSlots();
  EngineMode = 0x3000000;
  gSkipCalls.clear();
  DILhook.updateSkipMode = [](uint32_t v, int32_t op) { gSkipCalls.push_back({v, op}); };
  MsgHideState.cursorHide = 0x100;  // page waits held: the toggle is not free
  hold({0x12});
  frame();
  hold({0x12}, 0);
  frame();
  // The same press and release is played twice and only cursorHide differs, so the single call
  // counted at the end must come from the second round.
  EXPECT_TRUE(gSkipCalls.empty());
  MsgHideState.cursorHide = 0;
  hold({0x12});
  frame();
  hold({0x12}, 0);
  frame();
  EXPECT_EQ(gSkipCalls.size(), 1u);
  EngineMode = 0;
  MSGresetSlots();
  // Puts the script hooks back to their default values, so that nothing set there during this test
  // stays for the next one.
  ScrHook = ScrHooks{};
}

TEST(SkipKeys, RulesInOrder) {
  // The stop mask 0xA03F contains the automatic toggle's 0x2000, which is why that key stops a
  // running skip first; the case that leaves skip mode narrows the mask to 0x10. Enable 0xC7 is
  // 0xCF without 0x08, the bit that allows the skip stop.
  DILSkipKeys k{0x8000, 0xA03F, 0x2000, 0xA03F, 0xCF, 1, 0};
  const uint32_t gates = 0x3000000;
  struct Case {
    const char* what;
    uint32_t mode, held, released;
    DILSkipKeys keys;
    int acts;
    uint32_t value;
    int32_t op;
  } cases[] = {
      {"skip toggle on release starts skipping", gates, 0, 0x8000, k, 1, 0x10000, 1},
      {"skip toggle leaves automatic mode for skip", gates | 0x20200, 0, 0x8000, k, 1, gates | 0x10000, 0},
      {"skip toggle not while held only", gates, 0x8000, 0, k, 0, 0, 0},
      {"skip toggle gated off", gates | 0x10000000, 0, 0x8000, k, 0, 0, 0},
      {"skip toggle needs the window free", gates, 0, 0x8000, {0x8000, 0xA03F, 0x2000, 0xA03F, 0xCF, 0, 0}, 0, 0, 0},
      {"skip stop by decide while skipping", gates | 0x10100, 0x10, 0, k, 1, 0x100000, 1},
      {"skip stop pending already", gates | 0x110100, 0x10, 0, k, 0, 0, 0},
      {"skip stop off while register 280 is set", gates | 0x10100, 0x10, 0,
       {0x8000, 0xA03F, 0x2000, 0xA03F, 0xCF, 1, 1}, 0, 0, 0},
      {"skip stop disabled", gates | 0x10100, 0x10, 0, {0x8000, 0xA03F, 0x2000, 0xA03F, 0xC7, 1, 0}, 0, 0, 0},
      {"auto stop by decide", gates | 0x20200, 0x10, 0, k, 1, 0x200000, 1},
      {"auto toggle on release", gates, 0, 0x2000, k, 1, 0x20000, 1},
      {"auto toggle key while skipping stops the skip first", gates | 0x10100, 0, 0x2000, k, 1, 0x100000, 1},
      {"auto toggle leaves skip mode", gates | 0x10100, 0, 0x2000, {0x8000, 0x10, 0x2000, 0xA03F, 0xCF, 1, 0}, 1,
       0x10100, 2},
      {"nothing held", gates, 0, 0, k, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    int32_t op = 0;
    EXPECT_EQ(DILskipKeyRule(c.mode, c.keys, c.held, c.released, &value, &op), c.acts) << c.what;
    // Value and op are compared only when a rule acts, so the zeros in the other rows are not
    // checked.
    if (!c.acts) continue;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(op, c.op) << c.what;
  }
}

}  // namespace
