// The input commands, run by the interpreter one frame at a time with scripted input.
#include <map>
#include <string>

#include "input/commands.h"
#include "input_fixture.h"
#include "platform/events.h"
#include "platform/headless/input_script.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/wiring.h"
#include "support/cursor_files.h"

namespace {

// Script texts by file name, read by the interpreter in place of resource files.
std::map<std::string, std::string> gScripts;
std::map<std::string, Bytes> gCursorFiles;

// The name is copied to tried before the lookup, so it is filled in on a miss as well.
int readScript(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  auto it = gScripts.find(name);
  if (it == gScripts.end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return 1;
}

// A null out asks only whether the file exists.
int readCursor(const char* path, std::vector<uint8_t>* out) {
  auto it = gCursorFiles.find(path);
  if (it == gCursorFiles.end()) return 0;
  if (out) *out = it->second;
  return 1;
}

class InputCommandTest : public InputTest {
 protected:
  // Order matters: hooks and bindings are cleared before the commands are bound and the input is
  // wired, because clearing them later would undo that work. The cursor reader is set last so that
  // it is the one in force.
  void SetUp() override {
    InputTest::SetUp();
    PLTeventsReset();
    gScripts.clear();
    gCursorFiles.clear();
    SCRreset();
    ScrHook = ScrHooks{};
    ScrReadFile = readScript;
    SCRunbindAll();
    SCRbindCommands();
    DILbindCommands();
    APPwireInput();
    CURhook.readFile = readCursor;
  }
  void TearDown() override {
    CURhook = CURHooks{};
    SCRreset();
    ScrHook = ScrHooks{};
    ScrReadFile = SCRreadResource;  // the real reader, which whole-engine runs rely on
    SCRunbindAll();
    PLTeventsReset();
    InputTest::TearDown();
  }
  // Stores the text as the main script and starts it without running a frame. A test that boots
  // twice resets the interpreter in between.
  bool boot(const std::string& text) {
    gScripts["system.vqs"] = text;
    return SCRstartMain("system.vqs") == 1;
  }
  // Frames 1..n: scripted input for the frame, the input update, the script step.
  void run(uint32_t n) {
    // Frame numbers start again at 1 in each call, so scripted input is timed from the start of
    // that run.
    for (uint32_t f = 1; f <= n; f++) {
      PLTinputScriptAdvance(f);
      DILupdate();
      ASSERT_EQ(SCRstep(), 0) << "frame " << f;
    }
  }
};

// Both branches wait one frame before jumping back, so the key is tested once a frame and register
// 1 counts the frames on which KeyJump fired. Register 9 supplies the mode.
const char kCountHits[] =
    ":Start\n"
    "KeyJump 16, @[9], \"Hit\"\n"
    "Wait 1\n"
    "Jump \"Start\"\n"
    ":Hit\n"
    "@[1] = @[1] + 1;\n"
    "Wait 1\n"
    "Jump \"Start\"\n";

TEST_F(InputCommandTest, KeyJumpOnPressOrOnEveryHeldFrame) {
  PLTScriptedInput script[] = {{3, PLT_IN_KEY_DOWN, K_RETURN, 0, 0}, {11, PLT_IN_KEY_UP, K_RETURN, 0, 0}};
  for (int32_t mode : {0, 1}) {
    // Each mode starts from a fresh interpreter and input state, so neither the count nor a held
    // key carries over.
    SCRreset();
    DILreset();
    DILinit(nullptr);
    PLTinputMouseMove(100, 100);
    ASSERT_TRUE(boot(kCountHits));
    RegArea[9] = mode;
    PLTinputScript(script, 2);
    run(20);
    // Mode 0 fires only on the frame of the press, giving 1; mode 1 fires on each of the 8 held
    // frames.
    EXPECT_EQ(RegArea[1], mode ? 8 : 1) << "mode " << mode;  // held on frames 3 to 10
  }
}

TEST_F(InputCommandTest, KeyJumpToAMissingLabelReportsAndStays) {
  ASSERT_TRUE(boot(":Start\nKeyJump 16, 1, \"Nowhere\"\n@[2] = 7;\nWait 1\nJump \"Start\"\n"));
  // The key has to be held, otherwise KeyJump would fall through without ever looking for the
  // label.
  hold({K_RETURN});
  DILupdate();
  SCRstep();
  EXPECT_EQ(RegArea[2], 7);  // the box is shown and the script goes on
}

// Types 0 and 2 name the held and pressed words, and adding 128 selects the raw ones. The last
// operand of KeyStsSet is 0 to replace the word, 1 to add bits and 2 to remove them. The unlisted
// type 99 reads held, which is how the 5 stored through type 131 is seen.
TEST_F(InputCommandTest, KeyStsGetAndSet) {
  ASSERT_TRUE(boot(":Start\n"
                   "KeyStsGet 2, 20\n"
                   "KeyStsSet 2, 16, 2\n"
                   "KeyStsGet 2, 21\n"
                   "KeyStsGet 130, 22\n"
                   "KeyStsSet 0, 0x100, 1\n"
                   "KeyStsGet 0, 23\n"
                   "KeyStsSet 131, 5, 0\n"
                   "KeyStsGet 99, 24\n"
                   "KeyStsGet 2, -1\n"
                   "Wait 1\n"
                   "KeyStsGet 2, 25\n"
                   ":Idle\nWait 1\nJump \"Idle\"\n"));
  hold({K_Z});
  // Frame 1 runs up to the Wait and frame 2 fills register 25. Z is still down by then but no
  // longer newly pressed, so that word is 0.
  run(2);
  EXPECT_EQ(RegArea[20] & 0x10, 0x10);
  EXPECT_EQ(RegArea[21] & 0x10, 0);     // decide gone from pressed for this frame
  EXPECT_EQ(RegArea[22] & 0x10, 0x10);  // the raw word keeps it
  EXPECT_EQ(RegArea[23], 0x110 | 0x100);
  EXPECT_EQ(RegArea[24], 5);            // a raw type sets held instead
  EXPECT_EQ(RegArea[25], 0);            // the next frame rebuilds the words
}

TEST_F(InputCommandTest, KeyMouseKeyResetAndMPos) {
  ASSERT_TRUE(boot(":Start\nKeyMouse 1\nMPos 30, 40\nWait 1\nKeyReset\nKeyStsGet 128, 30\n:Idle\nWait 1\nJump \"Idle\"\n"));
  run(1);
  EXPECT_EQ(DILstate.keyMouse, 1u);
  // Return goes down before the second frame, so the update sees it first and KeyReset then clears
  // it within the same frame. The mouse position set by MPos in frame 1 is checked after that
  // update too.
  hold({K_RETURN});
  run(1);
  EXPECT_EQ(DILstate.mouseX, 30);
  EXPECT_EQ(DILstate.mouseY, 40);
  EXPECT_EQ(RegArea[30], 0);
  EXPECT_EQ(DILstate.held, 0u);
}

TEST_F(InputCommandTest, MouseShowsAndLoadsCursors) {
  // The script names only "hand"; the command adds the Cursor folder and the OVL extension, so the
  // file is stored under the full path.
  gCursorFiles["Cursor\\hand.OVL"] = curSimple(curPicture(8, 8, [](int32_t, int32_t) { return 0xFF00FF00u; }), 32, 0, 0);
  ASSERT_TRUE(boot(":Start\nMouse 255, hand\nWait 1\nMouse -255\nWait 1\nMouse 1\nWait 1\nMouseReset\n:Idle\nWait 1\nJump \"Idle\"\n"));
  run(1);
  int32_t handle = CursorState.handle;
  EXPECT_GT(handle, PLT_CURSOR_ARROW);
  EXPECT_STREQ(CURcurrentPath(), "Cursor\\hand.OVL");
  EXPECT_EQ(PLTcursorShown(), handle);
  // -255 hides the cursor but keeps it loaded, which is why Mouse 1 can show the same handle again
  // without a file name.
  run(1);
  EXPECT_EQ(PLTcursorShown(), PLT_CURSOR_NONE);
  run(1);
  EXPECT_EQ(CursorState.mode, 1);
  EXPECT_EQ(PLTcursorShown(), handle);  // mode 1 with the message window shown
  // MouseReset lets go of the loaded cursor as well as the mode, leaving no handle and no path.
  run(1);
  EXPECT_EQ(CursorState.handle, 0);
  EXPECT_EQ(CursorState.mode, 0);
  EXPECT_STREQ(CURcurrentPath(), "");
}

TEST_F(InputCommandTest, MClipActsInFullScreenOnly) {
  ASSERT_TRUE(boot(":Start\nMClip 100, 200, 51, 60\n:Idle\nWait 1\nJump \"Idle\"\n"));
  run(1);
  EXPECT_EQ(MouseClip.enabled, 0u);
  // The same script is started again from a clean interpreter, so only the full-screen answer
  // differs between the two halves.
  SCRreset();
  DILhook.fullScreen = [] { return 1; };
  ASSERT_TRUE(boot(":Start\nMClip 100, 200, 51, 60\n:Idle\nWait 1\nJump \"Idle\"\n"));
  run(1);
  EXPECT_EQ(MouseClip.enabled, 1u);
  EXPECT_EQ(MouseClip.w, 51);
  // The clip moves the pointer on the next update. Half of 51 is 25 in whole numbers, which gives
  // 100 + 25 = 125 across.
  DILupdate();
  EXPECT_EQ(DILstate.mouseX, 125);  // x + w / 2
  EXPECT_EQ(DILstate.mouseY, 208);  // y + 8
}

TEST_F(InputCommandTest, ReplayGuardKeepsAllButMouseReset) {
  // Starts from a nonzero mode so that the 0 at the end shows a reset took place.
  CursorState.mode = 3;
  ASSERT_TRUE(boot(":Start\nWait 1\nJump \"Start\"\n"));
  gScripts["t.vqs"] = "KeyMouse 1\nMouse 7\nMouseReset\n";
  // The second script is loaded and made current by hand, in the main task's cell that boot
  // created. Marking that same task as the replay task and setting the replay bit puts it under
  // the guard, and SCRrunTask then runs it directly instead of through a frame step.
  ScrCurSlot = SCRloadScript("t.vqs");
  ASSERT_GE(ScrCurSlot, 0);
  ScrCurTaskId = SCR_MAIN_TASK;
  ScrCurTask = ReplayTask = CellTable[SCR_MAIN_TASK];
  EngineMode |= ENG_REPLAY;
  uint32_t flags = 0;
  SCRrunTask(0, &flags);
  EXPECT_EQ(DILstate.keyMouse, 0u);
  EXPECT_EQ(CursorState.mode, 0);  // MouseReset still ran; Mouse 7 did not
  // The fixture does not set these two itself, so they are put back here for the tests that
  // follow.
  EngineMode = 0;
  ReplayTask = nullptr;
}

TEST_F(InputCommandTest, ScriptsSeeTheMouseAndPadAll) {
  PLTinputMouseMove(321, 123);
  hold({K_RETURN});
  DILupdate();
  // The wiring done in SetUp fills these hooks; they are checked first because calling an empty
  // one would crash the test.
  ASSERT_TRUE(ScrHook.mouseX && ScrHook.padAll);
  EXPECT_EQ(ScrHook.mouseX(), 321);
  EXPECT_EQ(ScrHook.mouseY(), 123);
  EXPECT_EQ(ScrHook.padAll() & 0x10, 0x10u);
}

}  // namespace
