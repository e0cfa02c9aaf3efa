#pragma once
// Chip and thumbnail fixtures: a clean particle engine, thumbnails and camera on top of the scene fixture.
#include <cstring>

#include "base/fix.h"
#include "display/d3d.h"
#include "fixture.h"
#include "scene/chip.h"
#include "scene/filter.h"
#include "scene/thumbnail.h"

class ChipTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    clean();
    FIXsetRandomState(12345);
  }
  void TearDown() override {
    clean();
    SceneTest::TearDown();
  }
  static void clean() {
    for (int32_t n = 0; n < SCN_CELLS; ++n) CELfree(n);
    ChipReset();
    IMGreset();
    IMGHook = IMGHooks{};
    D3DGLresetCamera();
  }

  // A camera that leaves points as they are: screen x = 800 x + 400, y = 600 y + 300, depth = z (world
  // units, that is record words / 256).
  static void flatCamera() {
    MAT3Didentity(&D3DGLcam.view);
    MAT3Didentity(&D3DGLcam.projection);
    D3DGLcam.scaleX = D3DGLcam.scaleY = 1.0f;
    D3DGLcam.originX = D3DGLcam.originY = 0;
  }

  // An emitter that never emits by itself (ChipEmit spawns by hand), its particles starting at pos
  // (box spawn of one point), with cells [start, end) and surface 5 when it exists.
  static int32_t emitter(int32_t init, int32_t update, int32_t x, int32_t y, int32_t z, int32_t start = 0,
                         int32_t end = 100) {
    const int32_t id = ChipNewSlot(0);
    ChipRecord* r = ChipGet(id);
    int32_t* w = r->w;
    w[CW_EMIT_KIND] = 1;
    w[CW_INTERVAL] = INT32_MAX;
    w[CW_EMIT_COUNT] = 1;
    w[CW_INIT_KIND] = init;
    w[CW_PARTICLE_UPDATE] = update;
    w[CW_CELL_START] = start;
    w[CW_CELL_STEP] = 1;
    w[CW_CELL_END] = end;
    w[CW_DEPTH_MID] = 70;
    w[CW_DEPTH_FAR] = 45;
    w[CW_DEPTH_NEAR] = 95;
    const int32_t screen[4] = {-160, 960, -120, 720}, world[6] = {-4608, 4608, -4608, 4608, -4608, 4608};
    std::memcpy(w + CW_SCREEN_BOUNDS, screen, sizeof screen);
    std::memcpy(w + CW_WORLD_BOUNDS, world, sizeof world);
    const int32_t pos[3] = {x, y, z};
    std::memcpy(w + CW_SPAWN_MIN, pos, sizeof pos);
    std::memcpy(w + CW_SPAWN_MAX, pos, sizeof pos);
    w[CW_SURF] = 5;
    w[CW_DEPTH_SCALE] = 65536;
    return id;
  }
  // Spawns one particle; its id or 0.
  static int32_t spawn(int32_t e) {
    const int32_t next = ChipState.hint;
    return ChipEmit(ChipGet(e)) ? next : 0;
  }
  static int32_t particles(int32_t e) {
    int32_t n = 0;
    for (int32_t id = 1; id <= CHIP_COUNT; ++id)
      if (ChipTable[id - 1].w[CW_EMITTER] == e && id != e) ++n;
    return n;
  }
  static int32_t word(int32_t id, int32_t w) { return ChipGet(id)->w[w]; }
  static Cell* chipCell(int32_t id) { return CellTable[word(id, CW_CELL)]; }
};
