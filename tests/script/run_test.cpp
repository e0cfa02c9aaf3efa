#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.h"
#include "platform/signals.h"
#include "script/cell.h"
#include "script/tasks.h"

namespace {

class Frames : public ScriptTest {
 protected:
  // Boots and steps until frame n; returns the frame at which the program ended (0: still running).
  int play(const std::string& text, int n) {
    EXPECT_TRUE(boot(text));
    return frames(n);
  }
};

const char kIdle[] = ":Idle\nWait 1\nJump \"Idle\"\n";

}  // namespace

TEST_F(Frames, WaitLetsExactlyNFramesPass) {
  ASSERT_TRUE(boot(std::string(":Start\n@[1] = @[1] + 1;\nWait 3\n@[2] = 1;\nWait 0\nWait -1\n@[3] = 1;\n") + kIdle));
  int seen[5];
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(SCRstep(), 0);
    seen[i] = RegArea[2];
  }
  EXPECT_EQ(RegArea[1], 1);
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(seen[3], 1);  // three frames passed; the fourth goes on
  EXPECT_EQ(RegArea[3], 1);
}

TEST_F(Frames, TheEndOfTheTextEndsTheProgram) {
  EXPECT_EQ(play(":Start\nWait 1\n@[1] = 5;\n", 5), 2);
  EXPECT_EQ(RegArea[1], 5);
}

TEST_F(Frames, StatementsRunInOneFrameUntilAYield) {
  EXPECT_EQ(play(std::string(":A\nfoo 1, 2\nWAIT 0\nwait 0\nJump \"B\"\n@[1] = 99;\n:B\n@[2] = 1;\n") + kIdle, 1), 0);
  EXPECT_EQ(RegArea[1], 0);
  EXPECT_EQ(RegArea[2], 1);
}

TEST_F(Frames, LoopsIfsSwitchesAndOn) {
  std::string s =
      ":Start\n"
      ":Top\n"
      "@[1] = @[1] + 1;\n"
      "Loop 3, \"Top\"\n"
      "If2 0\n"
      "  else\n"              // the first line is compared as it stands: missed
      "@[2] = 1;\n"
      "else\n"
      "@[3] = 1;\n"
      "endif\n"
      "If2 1\n"
      "@[4] = 1;\n"
      "Else\n"
      "@[5] = 1;\n"
      "EndIf\n"
      "Switch 3\n"
      "case 1\n@[6] = 1;\ncase 1+2\n@[7] = 1;\nCase\n@[8] = 1;\nendswitch\n"
      "Switch 5\n"
      "  case 1\n@[9] = 1;\n  endswitch\n@[10] = 1;\n"
      "On 1, \"OnA\", \"OnB\"\n"
      ":OnA\n@[11] = 1;\n"
      ":OnB\n@[12] = 1;\n"
      "On 2, \"OnA\", \"OnB\"\n"
      "On 5, 4050, 1 \n"
      "On 2147483647, \"OnA\"\n"  // the list ends long before
      "If 1, \"After\"\n"
      "@[13] = 1;\n"
      ":After\n"
      "If 0, \"Start\"\n";
  EXPECT_EQ(play(s + kIdle, 3), 0);
  struct Want {
    int reg, value;
  } want[] = {{1, 3}, {2, 0}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 1}, {8, 0},
              {9, 0}, {10, 1}, {11, 0}, {12, 1}, {13, 0}};
  for (const Want& w : want) EXPECT_EQ(RegArea[w.reg], w.value) << "register " << w.reg;
}

TEST_F(Frames, NestedLoopsShareOneCounter) {
  // Reaching the outer Loop after the inner one finished starts the outer count again.
  std::string s = ":Start\n:Outer\n@[1] = @[1] + 1;\n:Inner\n@[2] = @[2] + 1;\nLoop 2, \"Inner\"\nWait 1\n"
                  "Loop 2, \"Outer\"\n@[3] = 1;\n";
  EXPECT_EQ(play(s + kIdle, 20), 0);
  EXPECT_EQ(RegArea[3], 0);
  EXPECT_GE(RegArea[1], 10);
}

TEST_F(Frames, BlockSearchWithoutItsKeywordStops) {
  capture();
  EXPECT_EQ(play(":Start\nIf2 0\n@[1] = 1;\n", 3), 1);
  captured();
  EXPECT_EQ(RegArea[1], 0);
}

TEST_F(Frames, CallsAndReturnsAcrossScripts) {
  addFile("other.vqs", ":Sub\n@[5] = @[5] + 1;\nReturn\n:Sub2\nCallSub \"Local\", 100, 7, , 9\nReturn\n:Local\n@[6] = @[100] + @[102];\nReturn\n");
  RegArea[101] = 55;
  std::string s = ":Start\nExtCall \"other\", \"Sub\"\n@[7] = 1;\nExtCall \"other\", \"Sub2\"\nCall \"Here\"\n@[8] = 1;\n" +
                  std::string(kIdle) + ":Here\nGetLabel \"Here\", 200, 199\nReturn\n";
  EXPECT_EQ(play(s, 2), 0);
  EXPECT_EQ(RegArea[5], 1);
  EXPECT_EQ(RegArea[7], 1);
  EXPECT_EQ(RegArea[6], 16);
  EXPECT_EQ(RegArea[101], 55);  // an omitted value keeps its register
  EXPECT_EQ(RegArea[8], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&RegArea[200]), "system.vqs");
  EXPECT_GT(RegArea[199], 0);
  EXPECT_STREQ(ScrCurScriptName, "system");
  EXPECT_EQ(CallStack[SCR_MAIN_ROW].depth, 0u);
}

TEST_F(Frames, CallStackOverAndUnder) {
  struct Case {
    const char* script;
    const char* box;
  } cases[] = {
      {":Start\n:Rec\n@[1] = @[1] + 1;\nCall \"Rec\"\n", "Call stack over"},
      {":Start\nReturn\n", "Call stack under"},
  };
  for (const Case& c : cases) {
    SetUp();
    capture();
    EXPECT_EQ(play(c.script, 3), 1) << c.script;
    EXPECT_NE(captured().find(c.box), std::string::npos) << c.script;
  }
  EXPECT_EQ(RegArea[1], 0);  // the second case reset the registers
}

TEST_F(Frames, AThirtyThirdCallStops) {
  capture();
  EXPECT_EQ(play(":Start\n:Rec\n@[1] = @[1] + 1;\nCall \"Rec\"\n", 3), 1);
  captured();
  EXPECT_EQ(RegArea[1], 33);
}

TEST_F(Frames, MissingLabelShowsABoxAndGoesOn) {
  capture();
  EXPECT_EQ(play(std::string(":Start\nJump \"Nowhere\"\n@[1] = 1;\n") + kIdle, 2), 0);
  EXPECT_NE(captured().find("Label not found : Nowhere"), std::string::npos);
  EXPECT_EQ(RegArea[1], 1);
}

TEST_F(Frames, AStopInsideAnAssignmentEndsTheTask) {
  for (const char* s : {":Start\n@[1] = NOPE;\n@[2] = 1;\nWait 5\n", ":Start\n@[1] = %Nope;\n@[2] = 1;\nWait 5\n"}) {
    SetUp();
    capture();
    EXPECT_EQ(play(s, 3), 1) << s;
    captured();
    EXPECT_EQ(RegArea[2], 0) << s;
  }
}

TEST_F(Frames, MessageBlocksGoThroughTheStepper) {
  capture();
  EXPECT_EQ(play(":Start\n{0 hello}\n", 2), 1);  // no message processor: the task stops
  captured();
  SetUp();
  static std::string seen;
  seen.clear();
  ScrHook.msgStep = [](uint32_t pc, uint32_t* flags) {
    const char* text = SCRslotText(ScrCurSlot);
    const char* end = std::strchr(text + pc, '}');
    seen.assign(text + pc, end + 1);
    *flags = SCR_R_MESSAGE;
    return uint32_t(end + 1 - text);
  };
  EXPECT_EQ(play(std::string(":Start\n  {0 hello}\n@[1] = 1;\n") + kIdle, 2), 0);
  EXPECT_EQ(seen, "{0 hello}");
  EXPECT_EQ(RegArea[1], 1);
  EXPECT_EQ(CellTable[SCR_MAIN_TASK]->msgMode, 0u);
}

TEST_F(Frames, TheStatementLimitHoldsAcrossMessageBlocks) {
  static int blocks;
  blocks = 0;
  ScrHook.msgStep = [](uint32_t pc, uint32_t* flags) {
    if (++blocks > 100000) ScrRunning = 0;  // an escaped loop fails here instead of hanging the test
    const char* text = SCRslotText(ScrCurSlot);
    *flags = SCR_R_MESSAGE;
    return uint32_t(std::strchr(text + pc, '}') + 1 - text);
  };
  ScrStatementLimit = 50;
  ASSERT_TRUE(boot(":Start\n@[1] = @[1] + 1;\n{0}\nJump \"Start\"\n"));
  for (int step = 1; step <= 3; ++step) {
    ASSERT_EQ(SCRstep(), 0) << step;
    EXPECT_GT(RegArea[1], 0) << step;
    EXPECT_LE(RegArea[1], 50 * step) << step;
  }
}

TEST_F(Frames, CellTasksRunAfterTheMainTask) {
  addFile("anim.vqs", ":A\n@[@@0 + 10] = @[@@0 + 10] + 1;\nWait 1\nJump \"A\"\n:Self\n@[20] = @[20] + 1;\nWait 1\n");
  ASSERT_TRUE(boot(std::string(":Start\n") + kIdle));
  int32_t slot = SCRloadScript("anim.vqs");
  ScrCurSlot = slot;
  for (int cell : {3, 4}) {
    ASSERT_NE(CELalloc(cell), nullptr);
    ScrLocals[cell][0] = cell;
    ASSERT_EQ(CELstartTask(cell, "anim", uint32_t(SCRlabelTarget(slot, "A"))), 1);
  }
  EXPECT_EQ(CELstartTask(SCR_MAIN_TASK, "anim", 0), 0);  // the main task is no cell task
  EXPECT_EQ(frames(3), 0);
  EXPECT_EQ(RegArea[13], 3);
  EXPECT_EQ(RegArea[14], 3);
  // Starting a listed cell again keeps its place and clears its call stack.
  CallStack[0].depth = 2;
  ScrCurSlot = slot;
  EXPECT_EQ(CELstartTask(3, "anim", uint32_t(SCRlabelTarget(slot, "A"))), 1);
  EXPECT_EQ(CellTaskList[0], 3);
  EXPECT_EQ(CallStack[0].depth, 0u);
  // A cell task reaching the end of its text ends the program.
  EXPECT_EQ(CELstartTask(4, "anim", uint32_t(SCRlabelTarget(slot, "Self"))), 1);
  EXPECT_EQ(frames(3), 1);  // its wait count carried over from the other label: Wait 1 runs out at once
  EXPECT_EQ(RegArea[20], 1);
}

TEST_F(Frames, ATaskThatDestroysItsOwnRecordEndsItsTurn) {
  // Stand in for scene commands: one remakes the cell it is called from and starts its task again (the
  // new record may sit at the old address), one stops its own task.
  SCRbind("CMake", [](ScrArgs&) {
    CELalloc(ScrCurTaskId);
    CELstartTask(ScrCurTaskId, "t", 0);
  });
  SCRbind("CAStop", [](ScrArgs&) { CELstopTask(ScrCurTaskId); });
  addFile("t.vqs", ":Remake\nCMake\n@[1] = 1;\n:Stop\nCAStop\n@[2] = 1;\n:Count\n@[3] = @[3] + 1;\nWait 1\nJump \"Count\"\n");
  ASSERT_TRUE(boot(std::string(":Start\n") + kIdle));
  int32_t slot = SCRloadScript("t.vqs");
  ScrCurSlot = slot;
  const char* labels[] = {"Remake", "Stop", "Count"};
  for (int i = 0; i < 3; ++i) {
    CELalloc(i);
    ASSERT_EQ(CELstartTask(i, "t", uint32_t(SCRlabelTarget(slot, labels[i]))), 1);
  }
  EXPECT_EQ(frames(2), 0);
  EXPECT_EQ(RegArea[1], 0);
  EXPECT_EQ(RegArea[2], 0);
  EXPECT_EQ(RegArea[3], 2);  // the next task still ran in both frames
  EXPECT_EQ(CellTaskCount, 2);
  EXPECT_NE(CellTable[0], nullptr);
  EXPECT_EQ(CellTable[0]->pc, 0u);  // nothing written back into the new record
}

TEST_F(Frames, TaskListHoldsFifty) {
  ASSERT_TRUE(boot(std::string(":Start\n") + kIdle));
  for (int i = 0; i < 51; ++i) {
    CELalloc(i);
    EXPECT_EQ(CELstartTask(i, "system", 0), i < 50 ? 1 : 0) << i;
  }
  EXPECT_EQ(CellTaskCount, 50);
  CELstopTask(-1);
  EXPECT_EQ(CellTaskCount, 0);
}

TEST_F(Frames, ForcedJumpsAndPostedLoads) {
  addFile("other.vqs", ":Forced\n@[1] = @[1] + 1;\n:Spin\nWait 1\nJump \"Spin\"\n");
  std::string s = ":Start\nForceJump 1, 0, 1500, \"other\", \"Forced\", 4, 10, 1, 2, 3, 4, 5, 6, 7, 8\n"
                  "ForceJump 1, 1, -1, \"other\", \"Spin\", 4, 20\n"
                  "ForceJump 0, 0\nForceJump 0, 9\n" + std::string(kIdle);
  ASSERT_TRUE(boot(s));
  EXPECT_EQ(frames(1), 0);
  EXPECT_EQ(ScrInterrupt, 4u);
  static int loads;
  loads = 0;
  ScrHook.pendingLoad = [] {
    ++loads;
    EXPECT_EQ(RegArea[196], 1);
    ScrInterrupt &= ~0x1000000u;
    return 1;
  };
  ScrInterrupt |= 0x1000000u;
  EXPECT_EQ(frames(1), 0);
  EXPECT_EQ(loads, 1);  // the load first, then the forced jump
  EXPECT_EQ(RegArea[1], 1);
  EXPECT_EQ(RegArea[198], 10);
  EXPECT_EQ(RegArea[180], 1);
  EXPECT_EQ(RegArea[187], 8);
  EXPECT_EQ(RegArea[196], 1);
  EXPECT_EQ(ScrInterrupt, 0u);  // entry 1 shared the bit and did not fire
  EXPECT_STREQ(CellTable[SCR_MAIN_TASK]->scriptName, "other");
  EXPECT_STREQ(ScrCurScriptName, "other");
}

TEST_F(Frames, ReservedJumpsFireAtWaitR) {
  addFile("other.vqs", ":Sub\n@[3] = 1;\nReturn\n");
  std::string s = ":Start\nReserveJump 1, -1, \"\", \"There\"\nWaitR 10\n@[1] = 1;\n:There\n@[2] = @[2] + 1;\n"
                  "ReserveJump 2, -1, \"other.vqs\", \"Sub\"\nWaitR 10\n@[4] = 1;\nWaitR 2\n@[5] = 1;\n" + std::string(kIdle);
  ASSERT_TRUE(boot(s));
  EXPECT_EQ(frames(1), 0);
  EXPECT_EQ(RegArea[1], 0);
  EXPECT_EQ(RegArea[2], 1);
  EXPECT_EQ(RegArea[3], 1);
  EXPECT_EQ(RegArea[4], 1);  // back from the reserved call
  EXPECT_EQ(RegArea[5], 0);  // the second WaitR waits
  EXPECT_EQ(frames(2), 0);
  EXPECT_EQ(RegArea[5], 1);
}

TEST_F(Frames, CallPopAndCallPush) {
  addFile("other.vqs", ":X\nWait 1\n");
  std::string s = ":Start\nCallPush \"other\", 7\nCallPush \"other\", 9\nCallPop -1, 10, 50, 12\n"
                  "CallPop 1, 20, 21, 22\nCallPop 0, 30, 31, 32\nCallPop 5, 40\n" + std::string(kIdle);
  EXPECT_EQ(play(s, 1), 0);
  EXPECT_EQ(RegArea[10], 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(&RegArea[50]), "other.vqs");
  EXPECT_EQ(RegArea[12], 9);
  EXPECT_EQ(RegArea[20], 1);
  EXPECT_EQ(RegArea[22], 9);  // the frame dropped
  EXPECT_EQ(RegArea[30], 1);
  EXPECT_EQ(RegArea[32], 0);  // n = 0 stores only the depth
  EXPECT_EQ(RegArea[40], 0);
}

TEST_F(Frames, ReturnToAnOffsetBeyondTheTextEndsIt) {
  addFile("other.vqs", ":X\nWait 1\n");
  EXPECT_EQ(play(":Start\nCallPush \"other\", 100000\nReturn\n@[1] = 1;\nWait 5\n", 3), 1);
  EXPECT_EQ(RegArea[1], 0);
}

TEST_F(Frames, ConnectAndExtJump) {
  addFile("next.vqs", "@[1] = 1;\n:L\n@[2] = 1;\nWait 1\nJump \"L\"\n");
  EXPECT_EQ(play(":Start\nConnect \"next\"\n", 2), 0);
  EXPECT_EQ(RegArea[1], 1);
  EXPECT_STREQ(ScrCurScriptName, "next");
  SetUp();
  addFile("next.vqs", "@[1] = 1;\n:L\n@[2] = 1;\nWait 1\nJump \"L\"\n");
  capture();
  EXPECT_EQ(play(std::string(":Start\nExtJump \"missing\", \"L\"\n@[3] = 1;\nExtJump \"next\", \"L\"\n") + kIdle, 2), 0);
  captured();
  EXPECT_EQ(RegArea[3], 1);  // a failed restart changes nothing
  EXPECT_EQ(RegArea[1], 0);
  EXPECT_EQ(RegArea[2], 1);
}

TEST_F(Frames, WaitsDoNothingWhileThisTaskReplaysTheBackLog) {
  ASSERT_TRUE(boot(":Start\nWait 5\n@[1] = 1;\nWaitR 5\n@[2] = 1;\n"));
  EngineMode = ENG_REPLAY;
  ReplayTask = CellTable[SCR_MAIN_TASK];
  EXPECT_EQ(frames(1), 1);  // runs through to the end of its text in the first frame
  EXPECT_EQ(RegArea[1], 1);
  EXPECT_EQ(RegArea[2], 1);
}

// The system asked the program to end (SIGTERM, SIGINT): the statement loop stops even a loop that never
// yields, also one that passes through message blocks, so that the tick's own close path can run.
TEST_F(Frames, AQuitSignalStopsALoopThatNeverYields) {
  ScrHook.msgStep = [](uint32_t pc, uint32_t* flags) {  // an empty block: straight out again
    *flags = SCR_R_MESSAGE;
    return uint32_t(std::strchr(SCRslotText(ScrCurSlot) + pc, '}') + 1 - SCRslotText(ScrCurSlot));
  };
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"jump.vqs", ":Start\n@[1] = @[1] + 1;\nJump \"Start\"\n"},
               {"blocks.vqs", ":Start\n@[1] = @[1] + 1;\n{}\nJump \"Start\"\n"}};
  ScrStatementLimit = 1000000;  // a bound for the jump loop alone: a bound per run never holds the other
  for (const Case& c : cases) {
    addFile(c.name, c.text);
    ASSERT_EQ(SCRstartMain(c.name), 1);
    RegArea[1] = 0;
    PLTraiseQuitSignal(1);
    EXPECT_EQ(SCRstep(), 1) << c.name;
    EXPECT_GT(RegArea[1], 0) << c.name;  // it ran until the loop looked
    EXPECT_LT(RegArea[1], 1000000) << c.name;
    PLTraiseQuitSignal(0);
  }
  ScrStatementLimit = 0;
  addFile("idle.vqs", kIdle);
  ASSERT_EQ(SCRstartMain("idle.vqs"), 1);
  EXPECT_EQ(frames(3), 0);  // the request is gone: scripts run on
}
