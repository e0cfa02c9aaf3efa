// Devices to code arrays: wheel, focus, fallbacks, joysticks and the clip rectangle.
#include "input_fixture.h"
#include "platform/events.h"
#include "platform/headless/input_script.h"

namespace {

TEST_F(InputTest, WheelSetsCurrentOnlyWithTheDeviceAndPressedWithout) {
  PLTinputWheel(120);
  frame();
  EXPECT_EQ(DILkeys.current[DIL_WHEEL_FORWARD], 0x80);
  EXPECT_EQ(DILkeys.pressed[DIL_WHEEL_FORWARD], 0);
  EXPECT_EQ(DILstate.held & 0x40000000u, 0x40000000u);
  EXPECT_EQ(DILstate.pressed & 0x40000000u, 0u);

  // With the device off, the wheel is reported as pressed as well as current.
  InputSwitches[DIL_SW_MOUSE] = 0;
  // A frame without wheel input runs first, so what the next frame shows comes from the new turn
  // alone.
  frame();
  // Two notches at once still give 0x80: the code array holds a state, not a count.
  PLTinputWheel(-240);
  frame();
  EXPECT_EQ(DILkeys.current[DIL_WHEEL_BACKWARD], 0x80);
  EXPECT_EQ(DILkeys.pressed[DIL_WHEEL_BACKWARD], 0x80);
  EXPECT_EQ(DILstate.pressed & 0x80000000u, 0x80000000u);
}

TEST_F(InputTest, NothingCountsWithoutTheFocus) {
  hold({K_RETURN});
  PLTinputMouseButton(PLT_MOUSE_RIGHT, 1);
  // Return gives 0x10 and the right button 0x20, so both kinds of device are seen to work before
  // the focus goes.
  EXPECT_EQ(frame().rawHeld & 0x30, 0x30u);
  DILacquire(0);  // the window procedure on losing the focus
  PLTinputKey(K_ESC, 1);
  PLTinputWheel(120);
  EXPECT_EQ(frame().rawHeld, 0u);
  EXPECT_FALSE(PLTinputAcquired());  // and the poll cannot acquire them again
  // Escape is still down at this point, but its press was not counted and gaining the focus does
  // not make up for it. A new press is needed, as Z shows below with the same bit as Return.
  DILacquire(1);
  EXPECT_EQ(frame().held, 0u);  // nor do keys that went down meanwhile
  hold({K_Z});
  EXPECT_EQ(frame().held & 0x10, 0x10u);
}

TEST_F(InputTest, ReleasedDevicesAreAcquiredAgainOnTheNextRead) {
  PLTinputAcquire(0);  // released while the window keeps the focus
  EXPECT_FALSE(PLTinputAcquired());
  hold({K_RETURN});  // not counted: the devices are released
  // This frame finds the devices released and acquires them again, but the Return sent before it
  // is lost. That is why the key is sent a second time below.
  EXPECT_EQ(frame().held, 0u);
  EXPECT_TRUE(PLTinputAcquired());
  hold({K_RETURN});
  EXPECT_EQ(frame().held & 0x10, 0x10u);
}

// Without device events a press exists only as a difference between two polls, so it is reported
// in the one frame where the state changes.
TEST_F(InputTest, KeyboardWithoutTheDeviceComparesStates) {
  InputSwitches[DIL_SW_KEYBOARD] = 0;
  PLTinputKey(K_RETURN, 1);
  PLTinputKey(K_RETURN, 0);
  EXPECT_EQ(frame().held, 0u);  // the polled state never saw the tap
  hold({K_RETURN});
  EXPECT_EQ(frame().pressed & 0x10, 0x10u);
  // The key is still down, and two equal states in a row give no press.
  EXPECT_EQ(frame().pressed, 0u);
  hold({K_RETURN}, 0);
  EXPECT_EQ(frame().released & 0x10, 0x10u);
}

TEST_F(InputTest, JoystickAxesButtonsAndUnplugging) {
  PLTScriptedInput script[] = {
      {1, PLT_IN_JOY_ATTACH, 0, 10, 0},
      {2, PLT_IN_JOY_AXIS, 0, 0, 1000},      // far left
      {2, PLT_IN_JOY_BUTTON, 0, 0, 1},       // button 1
      {3, PLT_IN_JOY_AXIS, 0, 1, 65535},     // down
      {4, PLT_IN_JOY_AXIS, 0, 0, 32768},     // x centred
      {5, PLT_IN_JOY_ATTACH, 0, -1, 0},      // unplugged
  };
  PLTinputScript(script, 6);
  // The lambda returns a copy, not the reference frame() gives, so s keeps the values of its own
  // step while DILstate moves on.
  auto step = [&](uint32_t tick) {
    PLTinputScriptAdvance(tick);
    return frame();
  };
  // The stick gets a frame of its own to attach before its first axis and button input arrives at
  // tick 2.
  step(1);
  InputState s = step(2);
  // Within a joystick's codes, offset 0 is left, 1 right, 3 down, and the buttons start at 4. The
  // extremes of an axis thus act as ordinary keys with press and release.
  EXPECT_EQ(DILkeys.pressed[DIL_JOY1], 0x80);
  EXPECT_EQ(DILkeys.pressed[DIL_JOY1 + 4], 0x80);
  EXPECT_EQ(s.held & 0x11, 0x11u);  // left and decide
  s = step(3);
  EXPECT_EQ(DILkeys.current[DIL_JOY1 + 3], 0x80);
  // Down adds 0x8 to left (0x1) and decide (0x10), which are still held from tick 2.
  EXPECT_EQ(s.held & 0x19, 0x19u);
  s = step(4);
  // Centring x releases left, while down and the button stay held until the stick is unplugged.
  EXPECT_EQ(DILkeys.released[DIL_JOY1], 0x80);
  EXPECT_EQ(DILkeys.current[DIL_JOY1], 0);
  s = step(5);
  // Everything is let go: nothing down or pressed, the buttons that were down released.
  for (int32_t c = DIL_JOY1; c < 320; c++) EXPECT_EQ(DILkeys.current[c] | DILkeys.pressed[c], 0) << c;
  EXPECT_EQ(DILkeys.released[DIL_JOY1 + 4], 0x80);
  EXPECT_EQ(s.held, 0u);
}

TEST_F(InputTest, PlainJoystickPathUsesTheRangeQuarters) {
  InputSwitches[DIL_SW_JOYSTICK] = 0;
  PLTinputJoyAttach(1, 2, 4);
  // The devices are created again after the attach, so the thresholds are worked out for the new
  // stick.
  DILrecreate(nullptr);
  // A quarter of 65535 is 16383 and three quarters are 49151, both rounded down. The 60000 sent
  // below lies above the upper one and counts as right.
  EXPECT_EQ(DILjoyThresh[1].xLow, 16383u);
  EXPECT_EQ(DILjoyThresh[1].xHigh, 49151u);
  PLTinputJoyAxis(1, 0, 60000);
  // Button index 1 lands at offset 5, since the button codes start at 4.
  PLTinputJoyButton(1, 1, 1);
  frame();
  EXPECT_EQ(DILkeys.current[DIL_JOY2 + 1], 0x80);
  EXPECT_EQ(DILkeys.pressed[DIL_JOY2 + 1], 0x80);
  EXPECT_EQ(DILkeys.pressed[DIL_JOY2 + 5], 0x80);
}

TEST_F(InputTest, ClipRectangleHoldsTheReportedPositionInFullScreenOnly) {
  // The values are left, top, width and height, so x runs from 100 to 299 and y from 100 to 199.
  // The 250 checked at the end passes unchanged, which it would not if 200 were the right edge.
  const int32_t rect[4] = {100, 100, 200, 100};
  DILsetClip(rect, 1);
  PLTinputMouseMove(50, 500);
  EXPECT_EQ(frame().mouseX, 50);  // a window ignores it
  DILhook.fullScreen = [] { return 1; };
  // No new move is sent: the same 50, 500 is now held to 100, 199, so the rectangle applies to the
  // position on each read.
  frame();
  EXPECT_EQ(DILstate.mouseX, 100);
  EXPECT_EQ(DILstate.mouseY, 199);
  PLTinputMouseMove(250, 150);
  EXPECT_EQ(frame().mouseX, 250);
}

TEST_F(InputTest, WarpedPointerIsReportedEvenWhenTheDesktopKeepsIt) {
  // No move event follows, so the position reported next can only come from this call and not from
  // the 400, 300 of the fixture.
  DILsetMousePos(123, 45);
  frame();
  EXPECT_EQ(DILstate.mouseX, 123);
  EXPECT_EQ(DILstate.mouseY, 45);
}

}  // namespace

namespace {

TEST_F(InputTest, ScriptedMovesClicksAndWheelGoThroughTheEventQueue) {
  // Events left by an earlier test would otherwise be taken in by the first frame. The reset at
  // the end does the same for later tests.
  PLTeventsReset();
  PLTScriptedInput script[] = {
      {1, PLT_IN_MOVE, 640, 480, 0},
      {2, PLT_IN_BUTTON_DOWN, PLT_MOUSE_RIGHT, 0, 0},
      {2, PLT_IN_BUTTON_UP, PLT_MOUSE_RIGHT, 0, 0},
      {3, PLT_IN_WHEEL, -120, 0, 0},
      {4, PLT_IN_MOVE, 900, 10, 0},
  };
  PLTinputScript(script, 5);
  // One row per tick. A click that goes down and up within tick 2 still shows as pressed and held
  // for that one frame and is gone at tick 3. The wheel at tick 3 is held but not pressed, as for
  // a mouse read through its device.
  struct Expect {
    int32_t x;
    uint32_t pressed, held;
  } expect[] = {{640, 0, 0}, {640, 0x20220, 0x20220}, {640, 0, 0x80000000u}, {900, 0, 0}};
  for (uint32_t tick = 1; tick <= 4; tick++) {
    PLTinputScriptAdvance(tick);
    const InputState& s = frame();
    EXPECT_EQ(s.mouseX, expect[tick - 1].x) << tick;
    EXPECT_EQ(s.rawPressed, expect[tick - 1].pressed) << tick;
    EXPECT_EQ(s.rawHeld, expect[tick - 1].held) << tick;
  }
  EXPECT_FALSE(PLTinputScriptPending());
  PLTeventsReset();
}

}  // namespace

namespace {

TEST_F(InputTest, KeyboardRepeatsAndStrayReleasesAreNoDeviceEvents) {
  PLTinputKey(K_RETURN, 1);
  PLTinputKey(K_RETURN, 1);  // the keyboard's auto-repeat
  PLTinputKey(K_ESC, 0);     // a key let go that went down while nothing counted
  // The right button was not down, so this release, like the one for Escape, must leave no trace
  // in released.
  PLTinputMouseButton(PLT_MOUSE_RIGHT, 0);
  frame();
  EXPECT_EQ(DILkeys.pressed[K_RETURN], 0x80);
  EXPECT_EQ(DILkeys.released[K_ESC], 0);
  EXPECT_EQ(DILkeys.released[DIL_MOUSE_RIGHT], 0);
  // The repeat arrives in a later frame this time, after the first press has already been
  // reported.
  PLTinputKey(K_RETURN, 1);
  EXPECT_EQ(frame().pressed & 0x10, 0u);  // still held: no second press
}

}  // namespace
