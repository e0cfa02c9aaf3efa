#pragma once
// Scene fixtures: a clean engine state, surfaces filled in code, in-memory scripts run frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "blit/blit.h"
#include "compose/compose.h"
#include "display/display.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "scene/scene.h"
#include "support/script_files.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/wiring.h"

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files().clear();
    SCRreset();
    ScrHook = ScrHooks{};
    ScrReadFile = readMemory;
    SCRunbindAll();
    SCRbindCommands();
    CELbindCommands();
    DXGLresetSurfaces();
    DXGLresetLog();
    NoDrawFlag = 0;
    ScreenOffset = {0, 0};
    BLTreset();
    CELreset();
    CELHook = CELHooks{};
    APPcomposeReset();
    APPComposeHook = APPComposeHooks{};
  }
  // Leaves nothing of the fixture behind: later tests start the whole engine on real files.
  void TearDown() override {
    SCRreset();
    ScrHook = ScrHooks{};
    ScrReadFile = SCRreadResource;
    DXGLresetSurfaces();
    DXGLresetLog();
    BLTreset();
    CELreset();
    CELHook = CELHooks{};
    APPcomposeReset();
    APPComposeHook = APPComposeHooks{};
  }

  static std::map<std::string, std::string>& files() {
    static std::map<std::string, std::string> f;
    return f;
  }
  static std::string fold(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
  }
  static void addFile(const std::string& name, const std::string& text) { files()[fold(name)] = text; }
  static int readMemory(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
    std::snprintf(tried, cap, "%s", name);
    auto it = files().find(fold(name));
    if (it == files().end()) return 0;
    out.assign(it->second.begin(), it->second.end());
    return 1;
  }

  // Boots "system.vqs"; the main task starts after its first label.
  bool boot(const std::string& text) {
    addFile("system.vqs", text);
    return SCRstartMain("system.vqs") == 1;
  }
  // Steps n logic frames, each followed by a composition as the game tick does; the frame at which
  // the program ended, or 0.
  int frames(int n) {
    for (int i = 1; i <= n; ++i) {
      if (SCRstep()) return i;
      compose();
    }
    return 0;
  }
  // Runs statements as the main task; returns the flags of the statement that ended the run.
  uint32_t run(const std::string& text) {
    addFile("t.vqs", text);
    return MivoRunMainTask("t.vqs");
  }

  // One composition as the game tick runs it; 1 when the tick would present.
  static int compose(uint32_t frameCount = 1) {
    TickFrameCount = frameCount;
    FrameOutIndex = 0;
    APPbuildDrawList();
    APPsortDrawList();
    const int base = APPrenderBaseLayer();
    int changed = APPcomposeLayers(base ? uint32_t(APP_BASE_DREW) : 0u);
    changed |= APPdrawCursor();
    APPclearChanged();
    CellRedrawReq = 0;
    RedrawDone = 1;
    FullRedrawReq = 0;
    return base || changed;
  }

  // A surface of the given size filled with one 0x00RRGGBB colour.
  static void surface(uint32_t id, int32_t w, int32_t h, uint32_t colour) {
    ASSERT_EQ(DXGLcreateSurf(id, w, h, 0), 1);
    DXGLfillRect(id, nullptr, colour);
  }
  static void fill(uint32_t id, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    const DXGLRect rect{l, t, r, b};
    DXGLfillRect(id, &rect, colour);
  }
  // The 0x00RRGGBB colour of a pixel.
  static uint32_t pixel(uint32_t id, int32_t x, int32_t y) {
    const DXGLSurf* s = DXGLgetSurf(id);
    const uint8_t* p = DXGLlockSurf(id, 1);
    if (!s || !p) return 0xDEADBEEF;
    p += y * s->pitch + x * s->bytesPerPixel;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  static Cell* cell(int32_t n) { return CellTable[n]; }
};
