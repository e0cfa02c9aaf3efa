#pragma once
// The event planner driven through EvtCtrl statements over a small planner made in code, with pictures served
// from memory and a mouse position the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fix.h"
#include "calendar/commands.h"
#include "calendar/evtmap.h"
#include "calendar/planner.h"
#include "display/display.h"
#include "display/image.h"
#include "display/surface.h"
#include "input/state.h"
#include "plan_fixture.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "save/save.h"
#include "scene/extprm.h"
#include "scene/scene.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "support/bmp_writer.h"
#include "support/script_files.h"

class EvtFixture : public PlanFixture {
 protected:
  void SetUp() override {
    PlanFixture::SetUp();
    PLTuseHeadless(1);
    PLTheadlessReset();
    SCRreset();
    ScrHook = ScrHooks{};
    ScrHook.mouseX = [] { return mouse().first; };
    ScrHook.mouseY = [] { return mouse().second; };
    mouse() = {-1, -1};
    FIXreset();
    EVTreset();
    DXGLreset();
    CELreset();
    CELresetExtPrm();
    SAVreset();
    DILstateReset();
    MivoPicturesClear();
    DXGLfiles = MivoPictureFiles;
  }
  void TearDown() override {
    DXGLfiles = DXGLfileLayer;
    ScrHook = ScrHooks{};
    for (int32_t n = 0; n < SCN_CELLS; ++n) CELfree(n);
    EVTreset();
    DXGLreset();
    CELreset();
    CELresetExtPrm();
    SAVreset();
    DILstateReset();
    SCRreset();
    PlanFixture::TearDown();
  }

  // One EvtCtrl statement, its arguments as a script writes them.
  static void evt(const std::string& args) {
    ScrArgs a(args.c_str());
    SCRcomEvtCtrl(a);
  }

  static std::pair<int32_t, int32_t>& mouse() {
    static std::pair<int32_t, int32_t> m;
    return m;
  }

  // Pictures by name (no extension), all of one colour.
  static void picture(const std::string& name, int32_t w, int32_t h, uint32_t colour) {
    MivoPictureAdd(name, mivo_test::WriteBmp(w, h, 24, [colour](int, int) { return colour; }));
  }

  // The entries of a schedule list in order.
  static std::vector<int32_t> list(int32_t l) {
    const EvtScheduleListRec& L = EvtScheduleList;
    return std::vector<int32_t>(L.entries[l], L.entries[l] + L.counts[l]);
  }
  static std::vector<int32_t> timers(int32_t l) {
    const EvtScheduleListRec& L = EvtScheduleList;
    return std::vector<int32_t>(L.timers[l], L.timers[l] + L.counts[l]);
  }
};
