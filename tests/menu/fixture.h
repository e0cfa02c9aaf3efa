#pragma once
// The menu tests' world: the headless platform, every module at its start-up state, the menu commands bound.
#include <gtest/gtest.h>

#include "menu/excmd.h"
#include "menu/menu_system.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"
#include "shell/wiring.h"
#include "sound/snd.h"

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
    APPresetModules();
    MNUbindCommands();
  }
  void TearDown() override {
    leaveReplay();
    SndHook = SndHooks{};
    APPresetModules();
  }

  // Runs one command on its argument text.
  static void run(const char* word, const char* args) {
    ScrArgs a(args);
    SCRcmdHandler(SCRfindCommand(word))(a);
  }
  // The running task becomes the task that replays a back-log page.
  void enterReplay() {
    ReplayTask = ScrCurTask = &replayTask_;
    EngineMode |= ENG_REPLAY;
  }
  void leaveReplay() {
    ReplayTask = ScrCurTask = nullptr;
    EngineMode &= ~uint32_t(ENG_REPLAY);
  }

 private:
  Cell replayTask_{};
};
