#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "display/display.h"
#include "files/appinfo.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "platform/lock.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/modules.h"
#include "shell/wiring.h"
#include "sound/dsl.h"
#include "support/runner.h"

namespace {

PLTEvent AltKey(uint16_t vk) {
  PLTEvent e{};
  e.type = PLT_EV_KEYDOWN;
  e.vk = vk;
  e.mod = PLT_MOD_ALT;
  return e;
}
PLTEvent Event(uint32_t type, int32_t a = 0) {
  PLTEvent e{};
  e.type = type;
  e.a = a;
  return e;
}
constexpr uint16_t kVkReturn = 0x0D, kVkF4 = 0x73;

// A game folder whose boot script loops for ever.
std::string Game() { return MivoTempGame(":start\n\tWait 60\n\tJump \"start\"\n"); }

TEST(Entry, ExitCodes) {
  struct Case {
    const char* name;
    bool holdLock;
    const char* dir;  // null: a game that runs
    bool refuseWindow;
    uint32_t code;
    int status;
  } cases[] = {
      {"normal end", false, nullptr, false, APP_EXIT_NORMAL, 0},
      {"another copy runs", true, nullptr, false, APP_EXIT_RUNNING, 1},
      {"no game folder", false, "/no/such/game", false, APP_EXIT_NOSETUP, 0x10},
      // No folder named, and the test's own folder (the build tree) holds no game.
      {"no game beside the executable", false, "", false, APP_EXIT_NOSETUP, 0x10},
      {"no window", false, nullptr, true, APP_EXIT_WINDOW, 0x12},
  };
  for (const Case& c : cases) {
    const std::string dir = c.dir ? c.dir : Game();
    if (c.holdLock) {
      ASSERT_TRUE(PLTlockInstance("TALVERO_GAMES_CLASS"));
    }
    MivoRunOptions o;
    o.ticks = 3;
    o.setUp = [&] { PLTheadlessRefuseWindow(c.refuseWindow); };
    const MivoRun run = MivoRunHeadless(dir, o);
    EXPECT_EQ(run.exitCode, c.code) << c.name;
    EXPECT_EQ(APPprocessStatus(run.exitCode), c.status) << c.name;
    EXPECT_TRUE(run.boxes.empty()) << c.name;
    if (c.code != APP_EXIT_NORMAL) {
      EXPECT_EQ(run.ticks, 0) << c.name;
    }
    PLTunlockInstance();
  }
}

// The box names the file a user would put into the game folder, relative to it; stderr lists every place
// looked in as a native path, the game folder's and the secondary root's.
TEST(Entry, MissingBootScriptEndsTheStartUpWithItsBox) {
  const std::string dir = MivoTempDir();
  testing::internal::CaptureStderr();
  const MivoRun run = MivoRunHeadless(dir);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, APP_EXIT_ENGINE);
  EXPECT_EQ(APPprocessStatus(run.exitCode), 0x13);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "Script Load Error:[system.vqs]\n");
  EXPECT_EQ(run.ticks, 0);
  for (const std::string& want : {dir + "/system.vqs\n", dir + "/Script/system.FBX\n", std::string("/mivo/")})
    EXPECT_NE(err.find(want), std::string::npos) << want << " in\n" << err;
  EXPECT_EQ(err.find('\\'), std::string::npos) << err;
  // What the start-up had opened is closed again: a sound device left open mixes on during the exit.
  EXPECT_FALSE(PLTaudioIsOpen());
  EXPECT_FALSE(DSLisReady());
  EXPECT_FALSE(DXGLDisplay.open);
  EXPECT_FALSE(PLTheadlessWindow().shown);
}

TEST(Entry, SecondInstanceTouchesNothing) {
  const std::string dir = Game();
  ASSERT_TRUE(PLTlockInstance("TALVERO_GAMES_CLASS"));
  const MivoRun run = MivoRunHeadless(dir);
  PLTunlockInstance();
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(ProgramDir[0], 0);  // stopped before the system information
  EXPECT_FALSE(PLTheadlessWindow().open);
}

TEST(Entry, StartsWithNoPacksAndNoGlobalFileInFullScreen) {
  const std::string dir = Game();
  bool checked = false;
  MivoRunOptions o;
  o.ticks = 2;
  o.beforeTick = [&](int tick) {
    if (tick) return;
    checked = true;
    EXPECT_EQ(PackCount, 0u);
    EXPECT_STREQ(ProgramDir, dir.c_str());
    EXPECT_EQ(FullScreen, 1u);
    EXPECT_TRUE(PLTheadlessWindow().fullScreen);
    EXPECT_TRUE(PLTheadlessWindow().shown);
    EXPECT_EQ(RegArea[8], 2);
    EXPECT_EQ(RegArea[9], 1);
    EXPECT_EQ(MsgSmoothWords[1], 0);
    EXPECT_EQ(FontKindSetting[1], 2);
    EXPECT_EQ(EngineUp, 1u);
    EXPECT_EQ(ScrRunning, 1u);
    EXPECT_EQ(PLTheadlessWindow().title, APPdefaultTitle);
  };
  const MivoRun run = MivoRunHeadless(dir, o);
  EXPECT_TRUE(checked);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_EQ(run.ticks, 2);
  // Closed in full screen: the next start is full screen again, and the engine is down.
  EXPECT_EQ(SAVtestGblFlag(1000), 1);
  EXPECT_EQ(EngineUp, 0u);
  EXPECT_FALSE(APPmessageHooksInstalled());
}

TEST(Entry, AltF4AndRegisterTenEndAtTheNextLogicFrame) {
  MivoRunOptions o;
  o.ticks = 50;
  o.beforeTick = [](int tick) {
    if (tick == 3) PLTpushEvent(AltKey(kVkF4));
  };
  const MivoRun run = MivoRunHeadless(Game(), o);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_EQ(run.ticks, 4);  // the fourth tick saw register 10 and destroyed the window
  EXPECT_EQ(WindowClosing, 1u);
}

// SIGTERM and SIGINT (raised here as their handlers do) are a confirmed quit: register 10, no quit
// dialog, and the game ends through its own close path at the next logic frame. A script that holds the
// frame in a loop that never yields gets it from another thread while it loops, as from a signal.
TEST(Entry, AQuitSignalEndsTheGameAtTheNextLogicFrame) {
  struct Case {
    const char* name;
    std::string script;
    bool whileLooping;
    int ticks;
  } cases[] = {
      {"waiting script", ":start\n\tWait 60\n\tJump \"start\"\n", false, 4},
      {"script that never yields", ":start\n\tJump \"start\"\n", true, 1},
  };
  for (const Case& c : cases) {
    std::thread signal;
    MivoRunOptions o;
    o.ticks = 50;
    o.beforeTick = [&](int tick) {
      if (c.whileLooping && tick == 0) {
        signal = std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          PLTraiseQuitSignal(1);
        });
      } else if (!c.whileLooping && tick == 3) {
        PLTraiseQuitSignal(1);
      }
    };
    const MivoRun run = MivoRunHeadless(MivoTempGame(c.script), o);
    if (signal.joinable()) signal.join();
    EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL) << c.name;
    EXPECT_EQ(run.ticks, c.ticks) << c.name;
    EXPECT_TRUE(run.boxes.empty()) << c.name;
    EXPECT_EQ(EngineUp, 0u) << c.name;  // shut down by the window's close, not left running
    PLTraiseQuitSignal(0);
  }
}

TEST(Entry, CloseBoxAsksThePopupLayerInsteadOfClosing) {
  MivoRunOptions o;
  o.ticks = 5;
  o.beforeTick = [](int tick) {
    if (tick == 1) PLTpushEvent(Event(PLT_EV_SYSCLOSE));
  };
  const MivoRun run = MivoRunHeadless(Game(), o);
  EXPECT_EQ(run.ticks, 5);  // still running until the runner closed it
}

TEST(Entry, AltEnterTwiceReturnsToTheStoredWindowPosition) {
  int32_t windowed[2] = {}, back[2] = {};
  uint32_t modes[4] = {};
  MivoRunOptions o;
  o.ticks = 8;
  o.beforeTick = [&](int tick) {
    const PLTHeadlessWindow& w = PLTheadlessWindow();
    switch (tick) {
      case 1: PLTpushEvent(AltKey(kVkReturn)); break;  // to the window
      case 2:
        modes[0] = FullScreen;
        PLTwindowSetPos(100, 120);  // the player moves it
        PLTpushEvent(Event(PLT_EV_MOVE));
        windowed[0] = w.x;
        windowed[1] = w.y;
        break;
      case 3: PLTpushEvent(AltKey(kVkReturn)); break;  // full screen, position stored
      case 4:
        modes[1] = FullScreen;
        PLTpushEvent(AltKey(kVkReturn));  // back to the window
        break;
      case 5:
        modes[2] = FullScreen;
        back[0] = w.x;
        back[1] = w.y;
        break;
      default: break;
    }
  };
  const MivoRun run = MivoRunHeadless(Game(), o);
  EXPECT_EQ(modes[0], 0u);
  EXPECT_EQ(modes[1], 1u);
  EXPECT_EQ(modes[2], 0u);
  EXPECT_EQ(back[0], 100);
  EXPECT_EQ(back[1], 120);
  EXPECT_EQ(windowed[0], 100);
  EXPECT_EQ(RegArea[197], 1);
  // Left in a window: the switch cleared flag 1000, so the next start is windowed.
  EXPECT_EQ(SAVtestGblFlag(1000), 0);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
}

// Each switch hides the window, and the desktop moves the focus away and back after the switch is done
// (the headless window sends what SDL reports under X). That focus loss is the switch's own: full screen
// stays, whichever way and however often the player switches, by Alt+Enter or by the configuration command.
TEST(Entry, SwitchingBothWaysSurvivesTheDesktopsFocusEvents) {
  const std::string game = MivoTempGame(
      ":start\n"
      "\tIf @[300] == 0, \"idle\"\n"
      "\t@[300] = 0;\n"
      "\tCfgCtrl 0xFF00, 0, @[301]\n"
      ":idle\n"
      "\tWait 1\n"
      "\tJump \"start\"\n");
  struct Step {
    int tick;
    const char* how;  // "key": Alt+Enter; "cfg": the script's configuration command
    int32_t to;       // the mode asked for by the configuration command
  } steps[] = {{2, "key", 0}, {6, "key", 1}, {10, "cfg", 0}, {14, "cfg", 1}, {18, "key", 0}, {22, "key", 1}};
  std::vector<uint32_t> modes, active;
  MivoRunOptions o;
  o.ticks = 26;
  o.beforeTick = [&](int tick) {
    for (const Step& s : steps) {
      if (tick == s.tick + 3) {
        modes.push_back(FullScreen);
        active.push_back(AppActive);
      }
      if (tick != s.tick) continue;
      if (std::strcmp(s.how, "key") == 0) {
        PLTpushEvent(AltKey(kVkReturn));
      } else {
        RegArea[301] = s.to;
        RegArea[300] = 1;
      }
    }
  };
  const MivoRun run = MivoRunHeadless(game, o);
  EXPECT_EQ(modes, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(active, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(SAVtestGblFlag(1000), 1);  // closed in full screen: the next start is full screen
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
}

TEST(Entry, LosingTheFocusLeavesFullScreenOnly) {
  uint32_t after = 1;
  MivoRunOptions o;
  o.ticks = 4;
  o.beforeTick = [&](int tick) {
    if (tick == 1) PLTpushEvent(Event(PLT_EV_ACTIVATE, 0));
    if (tick == 2) after = FullScreen;
  };
  MivoRunHeadless(Game(), o);
  EXPECT_EQ(after, 0u);
}

TEST(Entry, BothWheelMessagesAddToOneTotal) {
  int32_t total = 0;
  MivoRunOptions o;
  o.ticks = 3;
  o.beforeTick = [&](int tick) {
    if (tick == 0) {
      PLTpushEvent(Event(PLT_EV_WHEEL, 120));
      PLTpostMessage(WheelRollMsg, -360, 0);
    }
    if (tick == 1) total = WheelDelta;
  };
  MivoRunHeadless(Game(), o);
  EXPECT_EQ(total, -240);
}

TEST(Entry, FullScreenPlayRestoresTheDesktopAtExit) {
  const PLTDesktopIcon icons[] = {{"a", 10, 10}, {"b", 50, 10}, {"a", 90, 10}};
  const PLTDesktopWindow windows[] = {{7, 0, 0, 300, 200, 1, 0, 0}, {9, 5, 5, 100, 100, 1, 1, 0}};
  MivoRunOptions o;
  o.ticks = 2;
  o.setUp = [&] { PLTheadlessSetDesktop(icons, 3, windows, 2); };
  o.beforeTick = [](int tick) {
    if (tick == 0)
      for (int i = 0; i < 3; ++i) PLTdesktopMoveIcon(i, 0, 500 + i);  // the mode change shuffled them
  };
  MivoRunHeadless(Game(), o);
  PLTDesktopIcon now[3];
  ASSERT_EQ(PLTdesktopIcons(now, 3), 3);
  // Two icons of one text both go where the first of that text was.
  const int32_t want[3][2] = {{10, 10}, {50, 10}, {10, 10}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(now[i].x, want[i][0]) << i;
    EXPECT_EQ(now[i].y, want[i][1]) << i;
  }
  ASSERT_EQ(PLTheadlessPlacements().size(), 2u);
  EXPECT_EQ(PLTheadlessPlacements()[0].after, 9u);  // behind the window that followed it
  EXPECT_EQ(PLTheadlessPlacements()[1].show, 7);    // minimised without activation
}

}  // namespace

// The process's own message loop on the manual clock: the tick sleeps out each interval and the close
// the tick itself posts (the script's confirmed quit) ends the loop before any further sleep or frame.
TEST(Entry, TheMessageLoopRunsTheFramesAndEndsOnTheTicksOwnQuit) {
  const std::string game = MivoTempGame(":start\n\t@[100] = 1;\n\tWait 100\n\t@[100] = 2;\n\tGameEnd 0\n\t@[100] = 3;\n:loop\n\tWait 1\n\tJump \"loop\"\n");
  PLTuseHeadless(1);
  PLTaudioSelectHeadless(1);
  PLTheadlessReset();
  APPresetModules();  // the loop's own reset counts on the tables being as at process start
  const uint32_t start = PLTtimeMs();
  EXPECT_EQ(WinMain(game.c_str()), APP_EXIT_NORMAL);
  PLTunlockInstance();
  EXPECT_EQ(RegArea[100], 2);
  EXPECT_EQ(WindowClosing, 1u);
  EXPECT_GT(PLTheadlessPresentCount(), 0);
  // The post-activation period runs in the first tick, at once; every later tick waited out one interval.
  EXPECT_EQ(PLTtimeMs() - start, 39u * 16u);
}
