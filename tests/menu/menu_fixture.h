#pragma once
// The menu tests' world: clean script, scene, input, message and sound state; cells over small surfaces
// made in code; statements run as the main task; the interface sounds asked for, recorded by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "display/surface.h"
#include "input/commands.h"
#include "input/cursor.h"
#include "input/devices.h"
#include "input/ime.h"
#include "input/state.h"
#include "menu/menu_system.h"
#include "menu/smenu.h"
#include "message/message.h"
#include "message/textslot.h"
#include "scene/scene.h"
#include "support/script_files.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/wiring.h"
#include "sound/snd.h"

namespace menutest {

class MenuWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    files().clear();
    sounds().clear();
    resetAll();
    ScrReadFile = readMemory;
    SCRbindCommands();
    CELbindCommands();
    DILbindCommands();
    APPwireInput();  // the mouse position the hit tests read
    MNUbindCommands();
    SndHook.exists = recordSound;
  }
  // Later tests start the whole engine on real files.
  void TearDown() override {
    resetAll();
    ScrReadFile = SCRreadResource;
    SndHook = SndHooks{};
  }
  static void resetAll() {
    SCRreset();
    ScrHook = ScrHooks{};
    SCRunbindAll();
    DXGLresetSurfaces();
    CELreset();
    DILstateReset();
    CURreset();
    IMEreset();
    MSGreset();
    SNDreset();
    MNUreset();
    std::fill(std::begin(RegArea), std::end(RegArea), 0);
  }

  static std::map<std::string, std::string>& files() {
    static std::map<std::string, std::string> f;
    return f;
  }
  static int readMemory(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
    std::snprintf(tried, cap, "%s", name);
    auto it = files().find(name);
    if (it == files().end()) return 0;
    out.assign(it->second.begin(), it->second.end());
    return 1;
  }

  // The sound names the sound layer looked for, in order (nothing exists, so nothing plays).
  static std::vector<std::string>& sounds() {
    static std::vector<std::string> s;
    return s;
  }
  static int recordSound(const char* name) {
    sounds().push_back(name);
    return 0;
  }
  // How many times a sound was played by name: the sound layer looks the name up as given first.
  static int played(const std::string& name) {
    int n = 0;
    for (const std::string& s : sounds()) n += s == name ? 1 : 0;
    return n;
  }

  // Runs statements as the main task; the flags of the statement that ended the run.
  uint32_t run(const std::string& text) {
    files()["t.vqs"] = text;
    return MivoRunMainTask("t.vqs");
  }

  // A w x h surface of one colour.
  static void surface(uint32_t id, int32_t w, int32_t h, uint32_t colour) {
    ASSERT_EQ(DXGLcreateSurf(id, w, h, 0), 1);
    DXGLfillRect(id, nullptr, colour);
  }
  static void fill(uint32_t id, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    const DXGLRect rect{l, t, r, b};
    DXGLfillRect(id, &rect, colour);
  }
  // Gives the surface its frame list (copied).
  static void frames(uint32_t id, std::vector<SurfFrameRect> list) {
    list.push_back({});
    ASSERT_EQ(DXGLsetCellTable(id, list.data(), 1), 1);
  }
  // A cell showing the whole w x h source at (x, y); the key colour black.
  static Cell* cell(int32_t n, int32_t surf, int32_t x, int32_t y, int32_t w, int32_t h) {
    Cell* c = CELalloc(n);
    c->srcSurf = surf;
    c->x = x;
    c->y = y;
    c->srcRect[2] = w;
    c->srcRect[3] = h;
    c->colourKey = 0;
    return c;
  }
  static void mouse(int32_t x, int32_t y) {
    DILstate.mouseX = x;
    DILstate.mouseY = y;
  }
  // Where the engine last put the mouse.
  static std::pair<int32_t, int32_t> warped() {
    DILMouseRecord m{};
    DILreadMouse(&m);
    return {m.clientX, m.clientY};
  }
  // This frame's input words: pressed, released and repeat.
  static void input(uint32_t pressed, uint32_t released = 0, uint32_t repeat = 0) {
    DILstate.pressed = pressed;
    DILstate.released = released;
    DILstate.repeat = repeat;
  }
};

}  // namespace menutest
