// The simple menus: the poll line frame by frame with input words set in code, then whole games played by
// the headless runner with scripted keys and mouse.
#include <string>

#include "menu_fixture.h"
#include "message/buttons.h"
#include "platform/headless/input_script.h"
#include "platform/input.h"
#include "support/runner.h"

namespace {

// Bits of the input words handed to input(); the same bit serves in the pressed, released and
// repeat words.
constexpr uint32_t kDecide = 1u << 4, kCancel = 1u << 5, kRight = 1u << 1, kLeft = 1u << 0;

// Takes bits 8 to 15 of an item's flag word, the part that differs between a lit and an unlit
// item.
uint32_t visual(uint32_t flags) { return (flags >> 8) & 0xFF; }

// Three 40x20 items side by side at y 100 (cells 20-22, x 100, 200, 300), results in register 100.
class SimpleMenuTest : public menutest::MenuWorld {
 protected:
  // Both menus get the same three items, so a test can poll either one without further set-up.
  // Register 100 starts at 1234, a value no poll gives, so a test can tell "nothing written" from
  // any answer.
  void SetUp() override {
    menutest::MenuWorld::SetUp();
    surface(5, 40, 20, 0x202020);
    for (int32_t i = 0; i < 3; ++i) cell(20 + i, 5, 100 * (i + 1), 100, 40, 20);
    RegArea[100] = 1234;
    run("MenuInit\nSetMenu 0, 20, 1\nSetMenu 1, 21, 1\nSetMenu 2, 22, 1\n"
        "SMenuInit\nSetSMenu 0, 20, 1\nSetSMenu 1, 21, 1\nSetSMenu 2, 22, 1\n");
  }
  // One poll frame with the mouse at (x, y) and the given input; true when the line repeats.
  bool poll(const std::string& line, int32_t x, int32_t y, uint32_t pressed = 0, uint32_t released = 0,
            uint32_t repeat = 0) {
    // Mouse and input words go in before the line runs, because one run of the line is one whole
    // frame. A press and its release therefore take two calls, with the menu's state carried
    // between them.
    mouse(x, y);
    input(pressed, released, repeat);
    return (run(line + "\n") & SCR_R_REPEAT) != 0;
  }
  static const SimpleMenuTable& menu() { return SimpleMenus[SMN_MENU]; }
  static uint32_t shown(int32_t n) { return CellTable[n]->shown; }
};

// Items are 40 wide, so x 210 and 215 both lie in item 1 (200 to 239) and 305 lies in item 2. The
// move sound plays on a change of item, not on each mouse move.
TEST_F(SimpleMenuTest, PointingLightsTheItemUnderTheMouse) {
  EXPECT_TRUE(poll("Menu 3, 100, 1", 210, 105));
  EXPECT_EQ(visual(menu().flags[1]), 0x28u);
  EXPECT_EQ(visual(menu().flags[0]), 0x04u);
  EXPECT_EQ(shown(21), 1u);
  EXPECT_EQ(shown(20), 0u);
  EXPECT_EQ(played("SEcmove"), 1);
  EXPECT_TRUE(poll("Menu 3, 100, 1", 215, 105));
  EXPECT_EQ(played("SEcmove"), 1);  // still on the same item
  EXPECT_TRUE(poll("Menu 3, 100, 1", 305, 105));
  EXPECT_EQ(shown(21), 0u);
  EXPECT_EQ(shown(22), 1u);
  EXPECT_EQ(played("SEcmove"), 2);
  EXPECT_EQ(RegArea[100], 1234);
}

// The press only remembers the item in selected; the release on the same item writes its number
// and ends the run. Ending turns the cells off and puts selected back to -1, so the next run
// starts with nothing pressed.
TEST_F(SimpleMenuTest, DecideOnTheSameItemChooses) {
  EXPECT_TRUE(poll("Menu 3, 100, 2", 210, 105, kDecide));
  EXPECT_EQ(menu().selected, 1);
  EXPECT_FALSE(poll("Menu 3, 100, 2", 210, 105, 0, kDecide));
  EXPECT_EQ(RegArea[100], 1);
  EXPECT_EQ(played("SEok"), 1);
  for (int32_t n = 20; n < 23; ++n) EXPECT_EQ(shown(n), 0u) << n;
  EXPECT_EQ(menu().selected, -1);
  EXPECT_EQ(menu().polling, 0);
}

TEST_F(SimpleMenuTest, ReleaseAwayFromThePressedItem) {
  struct Case {
    uint32_t flags;
    bool repeats;
    // Expected register 100 after the release: 1234 means it was left alone.
    int32_t result;
    int cancelSounds;
  } cases[] = {{0, true, 1234, 0}, {0x40, false, -1, 0}, {0xC0, false, -1, 1}};
  // The press lands on item 2 and the release on item 0. Without flags the line goes on repeating;
  // 0x40 ends it with -1, and 0xC0, which adds 0x80, ends it the same way with the cancel sound.
  for (const Case& c : cases) {
    RegArea[100] = 1234;
    sounds().clear();
    const std::string line = "Menu 3, 100, " + std::to_string(c.flags);
    EXPECT_TRUE(poll(line, 305, 105, kDecide));
    EXPECT_EQ(poll(line, 105, 105, 0, kDecide), c.repeats) << c.flags;
    EXPECT_EQ(RegArea[100], c.result) << c.flags;
    EXPECT_EQ(played("SEcancel"), c.cancelSounds) << c.flags;
    run("Menu 3, 100, 4\n");  // ends any run left open
  }
}

TEST_F(SimpleMenuTest, DisabledItemLightsButIsNotChosenNorWalkedTo) {
  // The last argument 1 ORs the bits in, so the item stays defined and keeps its cell.
  run("MenuStsSet 1, 0x40000000, 1\n");
  EXPECT_TRUE(poll("Menu 3, 100, 0", 210, 105, kDecide));
  EXPECT_EQ(shown(21), 1u);
  EXPECT_TRUE(poll("Menu 3, 100, 0", 210, 105, 0, kDecide));
  EXPECT_EQ(RegArea[100], 1234);
  // From item 0 the next key skips item 1.
  EXPECT_TRUE(poll("Menu 3, 100, 0", 105, 105, 0, 0, kRight));
  // A key step moves the mouse itself, to 5 pixels inside the target's corner: item 2 at (300,
  // 100) gives (305, 105). The next frame then finds the item under the mouse.
  EXPECT_EQ(warped(), std::make_pair(300 + 5, 100 + 5));
  EXPECT_TRUE(poll("Menu 3, 100, 0", 305, 105, 0, 0, kLeft));
  EXPECT_EQ(warped(), std::make_pair(100 + 5, 100 + 5));
}

// With the mouse on no item, right enters at the first item and left at the last. From item 2 the
// wheel bit wraps round to item 0.
TEST_F(SimpleMenuTest, KeysWalkCyclicallyFromNothingPointed) {
  EXPECT_TRUE(poll("Menu 3, 100, 0", 0, 0, 0, 0, kRight));
  EXPECT_EQ(warped(), std::make_pair(105, 105));
  EXPECT_TRUE(poll("Menu 3, 100, 0", 0, 0, 0, 0, kLeft));
  EXPECT_EQ(warped(), std::make_pair(305, 105));
  EXPECT_TRUE(poll("Menu 3, 100, 0", 305, 105, 0, 0, 1u << 31));  // the wheel steps too
  EXPECT_EQ(warped(), std::make_pair(105, 105));
  // With every item undefined the mouse stays.
  run("MenuInit\nSetMenu 0, 20, 1\nMenuStsSet 0, 0, 0\n");
  DILsetMousePos(1, 2);
  EXPECT_TRUE(poll("Menu 3, 100, 0", 1, 2, 0, 0, kRight));
  EXPECT_EQ(warped(), std::make_pair(1, 2));
}

// The cancel button counts only when the flags ask for it: 0 ignores it, 12 ends the line with -1
// and a sound.
TEST_F(SimpleMenuTest, CancelButtonAndArea) {
  EXPECT_TRUE(poll("Menu 3, 100, 0", 105, 105, 0, kCancel));
  EXPECT_FALSE(poll("Menu 3, 100, 12", 105, 105, 0, kCancel));
  EXPECT_EQ(RegArea[100], -1);
  EXPECT_EQ(played("SEcancel"), 1);
  // The area starts at 50, 50 and is 400 by 100, so (449, 149) is its last point inside and x 450
  // the first outside.
  run("SetMenuRect 50, 50, 400, 100\n");
  RegArea[100] = 0;
  EXPECT_TRUE(poll("Menu 3, 100, 48", 449, 149));
  EXPECT_FALSE(poll("Menu 3, 100, 48", 450, 149));
  EXPECT_EQ(RegArea[100], -1);
  EXPECT_EQ(played("SEcancel"), 2);
}

// With 0x8000 the line ends on every frame, yet a press must survive to the next call: the press
// and the release below are two separate runs of the command. Register 100 is zeroed each time
// round so that each -2 is seen to be fresh.
TEST_F(SimpleMenuTest, NoRepeatFlagAnswersMinusTwoUntilAChoice) {
  for (int k = 0; k < 3; ++k) {
    RegArea[100] = 0;
    EXPECT_FALSE(poll("Menu 3, 100, 0x8000", 210, 105));
    EXPECT_EQ(RegArea[100], -2);
  }
  poll("Menu 3, 100, 0x8000", 210, 105, kDecide);
  EXPECT_FALSE(poll("Menu 3, 100, 0x8000", 210, 105, 0, kDecide));
  EXPECT_EQ(RegArea[100], 1);
}

TEST_F(SimpleMenuTest, MessageWindowHideAndShowFollowTheRightButton) {
  cell(30, 5, 0, 0, 10, 10)->shown = 1;
  // Cell 30 is added twice but listed once. The flag put on item 2 keeps it lit without the mouse
  // on it, which the last check relies on.
  run("MenuCSet 30\nMenuCSet 30\nMenuStsSet 2, 0x8000000, 1\n");
  EXPECT_EQ(menu().companionCount, 1);
  EXPECT_TRUE(poll("Menu 3, 100, 0", 210, 105));
  EXPECT_EQ(shown(21), 1u);
  MsgHideState.hideReq = 1;
  // The hide request wins over the press made in the same frame: the items and the companion cell
  // go dark, and the release that follows chooses nothing.
  EXPECT_TRUE(poll("Menu 3, 100, 0", 210, 105, kDecide));
  EXPECT_EQ(MsgHideState.hidden, 1);
  EXPECT_EQ(shown(30), 0u);
  EXPECT_EQ(shown(21), 0u);
  EXPECT_TRUE(poll("Menu 3, 100, 0", 210, 105, 0, kDecide));  // waits while hidden
  EXPECT_EQ(RegArea[100], 1234);
  EXPECT_EQ(shown(21), 0u);
  MsgHideState.showReq = 1;
  EXPECT_TRUE(poll("Menu 3, 100, 0", 0, 0));
  EXPECT_EQ(MsgHideState.hidden, 0);
  EXPECT_EQ(shown(30), 1u);
  EXPECT_EQ(shown(22), 1u);  // always lit
}

// While a message-window button is pointed at, bit 4 is left to that button, but bit 14 still
// decides.
TEST_F(SimpleMenuTest, MessageWindowButtonTakesTheLeftButton) {
  RegArea[MwbtRegPointed] = 1;
  poll("Menu 3, 100, 0", 210, 105, kDecide);
  EXPECT_TRUE(poll("Menu 3, 100, 0", 210, 105, 0, kDecide));
  EXPECT_EQ(RegArea[100], 1234);
  poll("Menu 3, 100, 0", 210, 105, 1u << 14);
  EXPECT_FALSE(poll("Menu 3, 100, 0", 210, 105, 0, 1u << 14));
  EXPECT_EQ(RegArea[100], 1);
  // The second menu does not look at the message-window buttons.
  poll("SMenu 3, 100, 0", 310, 105, kDecide);
  EXPECT_FALSE(poll("SMenu 3, 100, 0", 310, 105, 0, kDecide));
  EXPECT_EQ(RegArea[100], 2);
}

TEST_F(SimpleMenuTest, SecondMenuShowsTheCursorWhilePolling) {
  EXPECT_TRUE(poll("SMenu 3, 100, 0", 210, 105));
  EXPECT_EQ(CursorState.shown, 1);
  EXPECT_EQ(shown(21), 1u);
  // The request must still be 1 at the end: SMENU neither acts on it nor clears it.
  MsgHideState.hideReq = 1;  // only MENU follows the message window
  EXPECT_FALSE(poll("SMenu 3, 100, 4", 210, 105, 0, kCancel));
  EXPECT_EQ(RegArea[100], -1);
  EXPECT_EQ(CursorState.shown, 0);
  EXPECT_EQ(MsgHideState.hideReq, 1);
}

TEST_F(SimpleMenuTest, CommandsRefuseBadItemNumbersAndKeepTheCompanionList) {
  // Items run from 0 to 31. A refused read leaves its register alone, so 77 stays; a refused write
  // must not spill into another item's flags.
  run("SetMenu 32, 25, 1\nSetMenu -1, 25, 1\nMenuStsSet 32, 5, 0\n"
      "@[101] = 77;\nMenuStsGet 32, 101\nMenuStsGet -1, 101\n");
  EXPECT_EQ(RegArea[101], 77);
  for (uint32_t f : menu().flags) EXPECT_TRUE(f == 0 || f == SMN_DEFINED);
  // Mode 0 stores, 1 sets bits and 2 clears them: 0x0C, then 0x0C | 0x30 = 0x3C, then 0x3C without
  // 0x14 = 0x28.
  run("MenuStsSet 1, 0x0C, 0\nMenuStsSet 1, 0x30, 1\nMenuStsSet 1, 0x14, 2\nMenuStsGet 1, 102\n");
  EXPECT_EQ(RegArea[102], 0x28);
  std::string add;
  // Twenty cells are offered, 40 to 59, and the list takes the first 16, up to 55. Removing 41
  // closes the gap, so 42 moves to index 1 and 55 to index 14; 99 is not listed and changes
  // nothing.
  for (int32_t n = 40; n < 60; ++n) add += "MenuCSet " + std::to_string(n) + "\n";
  run(add + "MenuCReset 41\nMenuCReset 99\n");
  EXPECT_EQ(menu().companionCount, 15);
  EXPECT_EQ(menu().companion[0], 40);
  EXPECT_EQ(menu().companion[1], 42);
  EXPECT_EQ(menu().companion[14], 55);
  run("MenuCReset -1\n");
  EXPECT_EQ(menu().companionCount, 0);
}

// ---- whole games

const char kTitleMenu[] =
    ":Start\n"
    "SMake 10, 100, 40, 0\n"
    "CMake 20, 10, 0, 0, 100, 40, 100, 100\n"
    "CMake 21, 10, 0, 0, 100, 40, 100, 200\n"
    "SMenuInit\n"
    "SetSMenu 0, 20, 1\n"
    "SetSMenu 1, 21, 1\n"
    "@[1] = -5;\n"
    "SMenu 2, 1, 6\n"
    "@[2] = 1;\n"
    ":Idle\n"
    "Wait 1\n"
    "Jump \"Idle\"\n";

// One scripted game: the input events, each led by the tick it is due, and the value expected in
// register 1.
struct GameCase {
  const char* name;
  std::vector<PLTScriptedInput> input;
  int32_t result;
};

// Register 1 holds -5 until the menu answers, and register 2 becomes 1 only once the script gets
// past SMenu, so the pair tells an answer from a menu still waiting. In the mouse case (150, 220)
// lies in item 1, which covers y 200 to 239. In the keys case Down starts from no item and so
// reaches item 0.
TEST(SimpleMenuGame, ChosenByMouseAndKeys) {
  enum : int32_t { Down = 0xD0, Return = 0x1C, Escape = 0x01 };
  const GameCase cases[] = {
      {"mouse", {{3, PLT_IN_MOVE, 150, 220, 0}, {5, PLT_IN_BUTTON_DOWN, PLT_MOUSE_LEFT, 0, 0},
                 {7, PLT_IN_BUTTON_UP, PLT_MOUSE_LEFT, 0, 0}}, 1},
      {"keys", {{3, PLT_IN_MOVE, 0, 0, 0}, {4, PLT_IN_KEY_DOWN, Down, 0, 0}, {5, PLT_IN_KEY_UP, Down, 0, 0},
                {7, PLT_IN_KEY_DOWN, Return, 0, 0}, {9, PLT_IN_KEY_UP, Return, 0, 0}}, 0},
      {"cancel", {{3, PLT_IN_KEY_DOWN, Escape, 0, 0}, {5, PLT_IN_KEY_UP, Escape, 0, 0}}, -1},
      {"nothing", {{3, PLT_IN_MOVE, 150, 220, 0}}, -5},
  };
  for (const GameCase& c : cases) {
    MivoRunOptions o;
    o.ticks = 14;
    o.beforeTick = [](int tick) { PLTinputScriptAdvance(static_cast<uint32_t>(tick)); };
    PLTinputScript(c.input.data(), int32_t(c.input.size()));
    const MivoRun run = MivoRunHeadless(MivoTempGame(kTitleMenu), o);
    // The message is built only when the check fails, so boxes[0] is not touched while the list is
    // empty.
    EXPECT_TRUE(run.boxes.empty()) << c.name << ": " << run.boxes[0].text;
    EXPECT_EQ(RegArea[1], c.result) << c.name;
    EXPECT_EQ(RegArea[2], c.result == -5 ? 0 : 1) << c.name;
  }
  // The script is global to the platform layer, so it is taken away before other tests run.
  PLTinputScript(nullptr, 0);
}

}  // namespace
