#pragma once
// In-memory scripts and a frame stepper for the interpreter tests.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "support/script_files.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MivoScriptFilesClear();
    PLTuseHeadless(1);
    PLTheadlessReset();
    boxMark_ = 0;
    SCRreset();
    ScrHook = ScrHooks{};
    ScrReadFile = MivoScriptFileRead;
    SCRunbindAll();
    SCRbindCommands();
  }
  // The in-memory reader must not outlive the fixture: later tests read real game folders.
  void TearDown() override {
    ScrReadFile = SCRreadResource;
    ScrStatementLimit = 0;
  }

  // Message boxes shown since the last capture(), their texts joined by newlines.
  void capture() { boxMark_ = PLTheadlessBoxes().size(); }
  std::string captured() {
    std::string all;
    const auto& boxes = PLTheadlessBoxes();
    for (size_t i = boxMark_; i < boxes.size(); ++i) all += boxes[i].text + "\n";
    boxMark_ = boxes.size();
    return all;
  }
  size_t boxMark_ = 0;

  static void addFile(const std::string& name, const std::string& text) { MivoScriptFileAdd(name, text); }

  // Boots "system.vqs" with the given text; the main task starts after its first label.
  bool boot(const std::string& text) {
    addFile("system.vqs", text);
    return SCRstartMain("system.vqs") == 1;
  }
  // Steps n frames; returns the frame (1-based) at which the program ended, or 0.
  int frames(int n) {
    for (int i = 1; i <= n; ++i)
      if (SCRstep()) return i;
    return 0;
  }
};
