// The chip particle engine: slots, emission timing and order, the motion levels, the projection with
// its depth fade, the particle kinds, bounds and cells.
#include <cmath>
#include <utility>
#include <vector>

#include "chip_fixture.h"
#include "scene/extprm.h"

namespace {
using Words = std::vector<std::pair<int32_t, int32_t>>;

// ChipNewSlot(0) makes an emitter, which is its own emitter, and any other argument names the
// emitter that the new particle belongs to. Chips 2 and 3 therefore belong to 1, and 4 stands
// alone. Freeing a chip also frees the cell its record names.
TEST_F(ChipTest, SlotsAreTakenLowestFirstAndFreedWithTheirCells) {
  EXPECT_EQ(ChipNewSlot(0), 1);
  EXPECT_EQ(ChipNewSlot(1), 2);
  EXPECT_EQ(ChipNewSlot(1), 3);
  EXPECT_EQ(ChipNewSlot(0), 4);
  EXPECT_EQ(word(1, CW_EMITTER), 1);
  EXPECT_EQ(word(2, CW_ID), 2);
  EXPECT_EQ(word(2, CW_EMITTER), 1);
  EXPECT_EQ(word(4, CW_CELL), -1);
  // Pairs of chip id and cell number, linked by hand because ChipNewSlot gives no cell.
  const int32_t cells[][2] = {{2, 7}, {3, 8}, {4, 9}};
  for (const auto& c : cells) {
    ASSERT_NE(CELalloc(c[1]), nullptr);
    ChipGet(c[0])->w[CW_CELL] = c[1];
  }

  EXPECT_EQ(ChipFree(3), 1);  // a particle: only itself
  EXPECT_EQ(CellTable[8], nullptr);
  EXPECT_NE(CellTable[7], nullptr);
  EXPECT_EQ(word(2, CW_EMITTER), 1);
  EXPECT_EQ(ChipFree(1), 1);  // an emitter: itself and its particles
  EXPECT_EQ(CellTable[7], nullptr);
  EXPECT_EQ(word(2, CW_EMITTER), 0);
  // A freed record is zeroed, whereas a new one starts with cell -1.
  EXPECT_EQ(word(1, CW_CELL), 0);
  EXPECT_NE(CellTable[9], nullptr);

  // Negative ids, an id past the table and the free chip 50 all report that nothing was freed.
  for (const int32_t bad : {-1, 4097, 50, INT32_MIN}) EXPECT_EQ(ChipFree(bad), 0) << bad;
  EXPECT_EQ(ChipNewSlot(0), 1);
  EXPECT_EQ(ChipNewSlot(0), 2);
  EXPECT_EQ(ChipNewSlot(0), 3);
  EXPECT_EQ(ChipNewSlot(0), 5);  // 4 is in use

  // Id 0 frees every chip and returns 1 if there was one to free, so a second call returns 0.
  EXPECT_EQ(ChipFree(0), 1);
  EXPECT_EQ(CellTable[9], nullptr);
  EXPECT_EQ(ChipFree(0), 0);
  EXPECT_EQ(ChipState.hint, 1);
}

TEST_F(ChipTest, NoSlotIsLeftAfterAllAreTaken) {
  for (int32_t i = 1; i <= CHIP_COUNT; ++i) ASSERT_EQ(ChipNewSlot(0), i);
  EXPECT_EQ(ChipNewSlot(0), 0);
  // With the table full, the only free slot lies far from both ends, and the search must still
  // find it.
  EXPECT_EQ(ChipFree(4000), 1);
  EXPECT_EQ(ChipNewSlot(0), 4000);
  EXPECT_EQ(ChipNewSlot(0), 0);
}

// An interval of 3 emits at steps 3 and 6, so two steps give nothing and six give two particles.
// An interval of 0 emits at every step like 1, and a count of 0 never emits.
TEST_F(ChipTest, EmittersSpawnAtTheirInterval) {
  struct Case {
    int32_t interval, count, steps, particles;
  } cases[] = {{1, 2, 1, 2}, {1, 2, 3, 6}, {3, 1, 2, 0}, {3, 1, 3, 1}, {3, 1, 6, 2}, {0, 1, 2, 2}, {2, 0, 4, 0}};
  for (const Case& t : cases) {
    clean();
    // The range of 1000 cells is far larger than any case needs, so a lack of cells cannot lower
    // the counts.
    const int32_t e = emitter(2, 0, 0, 0, 128, 0, 1000);
    ChipGet(e)->w[CW_INTERVAL] = t.interval;
    ChipGet(e)->w[CW_EMIT_COUNT] = t.count;
    for (int i = 0; i < t.steps; ++i) ChipStep();
    EXPECT_EQ(particles(e), t.particles) << "interval " << t.interval << " count " << t.count << " steps " << t.steps;
  }
}

TEST_F(ChipTest, ParticlesMadeInAPassAreUpdatedOnlyWhenTheirIdComesLater) {
  const int32_t early = emitter(2, 0, 0, 0, 128);
  const int32_t e = emitter(2, 2, 0, 0, 128);
  ASSERT_EQ(e, 2);
  // Freeing chip 1 leaves a hole before the emitter, so its two particles get ids 1 and 3, one on
  // each side of it in the pass.
  ChipFree(early);
  ChipGet(e)->w[CW_INTERVAL] = 1;
  ChipGet(e)->w[CW_EMIT_COUNT] = 2;
  ChipGet(e)->w[CW_VEL] = 10;
  ChipStep();
  ASSERT_EQ(word(1, CW_EMITTER), e);
  ASSERT_EQ(word(3, CW_EMITTER), e);
  EXPECT_EQ(word(1, CW_POS), 0);   // before the emitter: waits for the next pass
  EXPECT_EQ(word(3, CW_POS), 10);  // after it: moved in the same pass
  // Without new particles the second pass only moves the old ones by 10 each, so chip 3 stays one
  // step ahead of chip 1.
  ChipGet(e)->w[CW_EMIT_COUNT] = 0;
  ChipStep();
  EXPECT_EQ(word(1, CW_POS), 10);
  EXPECT_EQ(word(3, CW_POS), 20);
}

// Each case calls ChipMove once on a particle whose words are otherwise those of a fresh slot. The
// emitter's words are set after the particle was made, so they can act only by being read during
// the move.
TEST_F(ChipTest, MotionLevelsFeedEachOther) {
  struct Case {
    const char* what;
    Words particle, fromEmitter, expect;
  };
  // In the first case velocity 1 plus acceleration 10 gives 11, and the position takes that new
  // velocity within the same call. The emitter's offset reaches only the point and never the
  // position. An angle of 16384 is a quarter turn, which makes the sine 1 and passes the whole
  // magnitude of 256 to one axis.
  const Case cases[] = {
      {"acceleration into velocity into position",
       {{CW_VEL, 1}, {CW_VEL + 1, 2}, {CW_VEL + 2, 3}, {CW_ACCEL, 10}, {CW_ACCEL + 1, 20}, {CW_ACCEL + 2, 30}},
       {},
       {{CW_VEL, 11}, {CW_VEL + 2, 33}, {CW_POS, 11}, {CW_POS + 1, 22}, {CW_POS + 2, 33}, {CW_POINT + 2, 33}}},
      {"the emitter's force, drift and offset",
       {},
       {{CW_FORCE, 5}, {CW_DRIFT + 1, 7}, {CW_OFFSET + 2, 100}},
       {{CW_VEL, 5}, {CW_POS, 5}, {CW_POS + 1, 7}, {CW_POS + 2, 0}, {CW_POINT, 5}, {CW_POINT + 1, 7}, {CW_POINT + 2, 100}}},
      {"level 2 moves x by sin(angle 0) cos(angle 2)",
       {{CW_FLAGS2, 0x880048}, {CW_MAG2, 256}, {CW_ANGLE2, 16384}},
       {},
       {{CW_POS, 256}, {CW_POS + 1, 0}, {CW_POS + 2, 0}, {CW_MAG1, 256}}},
      {"level 2 moves z by sin(angle 0) sin(angle 2)",
       {{CW_FLAGS2, 0x880048}, {CW_MAG2, 256}, {CW_ANGLE2, 16384}, {CW_ANGLE2 + 2, 16384}},
       {},
       {{CW_POS, 0}, {CW_POS + 2, 256}}},
      {"level 3 pushes the velocity and the level-2 magnitude",
       {{CW_FLAGS3, 0x04}, {CW_MAG3, 100}},
       {},
       {{CW_MAG2, 100}, {CW_VEL, 100}, {CW_POS, 100}, {CW_MAG1, 100}}},
      {"level 1 offsets only the point",
       {{CW_FLAGS1, 0x1000}, {CW_MAG1, 50}, {CW_POS + 1, 7}},
       {},
       {{CW_POS + 1, 7}, {CW_POINT + 1, 57}, {CW_MAG1, 50}}},
      {"angles turn level by level",
       {{CW_ANGLE3 + 1, 3}, {CW_ANGLE2 + 1, 1}},
       {},
       {{CW_ANGLE2 + 1, 4}, {CW_ANGLE1 + 1, 4}, {CW_ANGLE3 + 1, 3}}},
      {"a bit below 4 selects no direction", {{CW_FLAGS2, 0x03}, {CW_MAG2, 256}}, {}, {{CW_POS, 0}}},
  };
  for (const Case& t : cases) {
    clean();
    const int32_t e = ChipNewSlot(0), p = ChipNewSlot(e);
    for (const auto& [w, v] : t.particle) ChipGet(p)->w[w] = v;
    for (const auto& [w, v] : t.fromEmitter) ChipGet(e)->w[w] = v;
    EXPECT_EQ(ChipMove(ChipGet(p)), 1);
    for (const auto& [w, v] : t.expect) EXPECT_EQ(word(p, w), v) << t.what << ", word " << w;
  }
}

// The jitter adds up from step to step, so each step is compared with the value before it. A range
// of 10 adds 0 to 9 to the velocity, and a range of 5 adds 0 to 4 to the position.
TEST_F(ChipTest, JitterAddsLessThanItsRange) {
  const int32_t e = ChipNewSlot(0), p = ChipNewSlot(e);
  int32_t* w = ChipGet(p)->w;
  w[CW_JIT_VEL] = 10;
  w[CW_JIT_POS + 1] = 5;
  int32_t lastVel = 0, lastPos = 0;
  for (int i = 0; i < 50; ++i) {
    ChipMove(ChipGet(p));
    EXPECT_GE(w[CW_VEL] - lastVel, 0);
    EXPECT_LT(w[CW_VEL] - lastVel, 10);
    EXPECT_GE(w[CW_POS + 1] - lastPos, 0);
    EXPECT_LT(w[CW_POS + 1] - lastPos, 5);
    lastVel = w[CW_VEL];
    lastPos = w[CW_POS + 1];
  }
}

// One position and the cell it must give. The cell's place, depth and alpha are compared only when
// it is shown, so the hidden cases leave them zero.
struct ProjectCase {
  int32_t x, y, z;  // position words
  uint32_t shown;
  int32_t cellX, cellY, cellZ, alpha;
};

// Flat camera: screen x = 800 x / 256 + 400, depth z / 256.
constexpr ProjectCase kProjected[] = {
    {0, 0, 128, 1, 400, 300, 58, 255},      // depth 0.5
    {32, -64, 224, 1, 500, 150, 49, 127},   // depth 0.875 = 57344 fades to half
    {0, 0, -128, 1, 400, 300, 82, 255},     // depth -0.5 is nearer: deeper cell depth
    {0, 0, 256, 1, 400, 300, 45, 0},        // depth 1: faded out, still shown
    {0, 0, 192, 1, 400, 300, 52, 255},      // depth 0.75 = 49152, just before the fade
    {0, 0, 384, 0, 0, 0, 0, 0},             // beyond depth 1: hidden
    {0, 0, -384, 0, 0, 0, 0, 0},            // before depth -1: hidden
};

// The cell depth starts at the emitter's middle value 70 and moves toward 45 for far points and 95
// for near ones, with the fraction dropped. Depth 0.875 gives 70 - 21 = 49, and depth -0.5 gives
// 70 + 12 = 82. Alpha falls from 255 to 0 between depths 49152 and 65536, so 57344, halfway, gives
// 127.
TEST_F(ChipTest, BillboardsProjectOntoTheirCellsAndFadeWithDepth) {
  surface(5, 16, 8, 0x808080);
  for (const ProjectCase& t : kProjected) {
    clean();
    flatCamera();
    const int32_t e = emitter(2, 2, t.x, t.y, t.z);
    const int32_t p = spawn(e);
    ASSERT_NE(p, 0);
    for (int pass = 0; pass < 2; ++pass) {  // the initialisation, then one update
      const Cell* c = chipCell(p);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->shown, t.shown) << t.z << " pass " << pass;
      EXPECT_EQ(c->dirty, 1u);
      EXPECT_EQ(c->alphaMode, 2u);
      EXPECT_EQ(c->srcSurf, 5);
      EXPECT_EQ(c->srcRect[2], 16);
      // Without a frame table the origin is the middle of the 16 by 8 surface.
      EXPECT_EQ(c->origin[0], 8);
      EXPECT_EQ(c->origin[1], 4);
      if (t.shown) {
        EXPECT_EQ(c->x, t.cellX) << t.z;
        EXPECT_EQ(c->y, t.cellY) << t.z;
        EXPECT_EQ(c->z, t.cellZ) << t.z;
        EXPECT_EQ(c->alpha, t.alpha) << t.z;
        EXPECT_EQ(c->scale[0], 65536);  // the side point lies at screen x 800
        EXPECT_EQ(c->scale[1], 65536);
      }
      // Clearing the mark shows that the update sets it again even though the particle has not
      // moved.
      chipCell(p)->dirty = 0;
      ChipStep();
    }
  }
}

// Frame 1 picks the second entry of the table, which supplies both the source rectangle and the
// origin. The origin 3, 4 is the entry's own and not the rectangle's middle, which would be 4, 6.
TEST_F(ChipTest, BillboardsTakeAFrameOfTheSurfaceCellTable) {
  surface(5, 64, 64, 0x808080);
  SurfFrameRect frames[] = {{0, 0, 8, 8, 1, 1}, {8, 0, 16, 12, 3, 4}, {0, 0, 0, 0, 0, 0}};
  ASSERT_EQ(DXGLsetCellTable(5, frames, 1), 1);
  flatCamera();
  const int32_t e = emitter(2, 2, 0, 0, 128);
  ChipGet(e)->w[CW_FRAME] = 1;
  const Cell* c = chipCell(spawn(e));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->srcRect[0], 8);
  EXPECT_EQ(c->srcRect[2], 16);
  EXPECT_EQ(c->srcRect[3], 12);
  EXPECT_EQ(c->origin[0], 3);
  EXPECT_EQ(c->origin[1], 4);
}

TEST_F(ChipTest, TheCameraOfAnEmitterProjectsThroughThePerspective) {
  const int32_t e = emitter(2, 2, 0, 0, 1024);
  ChipGet(e)->w[CW_EMITTER_UPDATE] = 1;
  // 768 is a distance of 3 units, so the pivot lies 3 units ahead of the eye.
  ChipGet(e)->w[CW_MAG1] = 768;  // the eye sits at the target, looking down +z
  ChipResetCamera(ChipGet(e));
  EXPECT_EQ(D3DGLcam.farZ, 5000.0f);
  EXPECT_EQ(D3DGLcam.fov, 1.0f);
  ChipStep();
  EXPECT_NEAR(D3DGLcam.eye.z, 0.0f, 1e-5);
  EXPECT_NEAR(D3DGLcam.pivot.z, 3.0f, 1e-5);

  // One unit sideways is 800 / 4 = 200 pixels at depth 4 and 100 pixels at depth 8, hence 600 and
  // 300 around the centre at 400. The last point lies behind the eye and must be hidden.
  struct Case {
    int32_t x, z;
    uint32_t shown;
    int32_t cellX;
  } cases[] = {{0, 1024, 1, 400}, {256, 1024, 1, 600}, {-256, 2048, 1, 300}, {0, -1024, 0, 0}};
  for (const Case& t : cases) {
    ChipRecord* p = ChipGet(ChipNewSlot(e));
    // ChipProject is called directly here, without ChipEmit, so the particle gets its cell, range
    // and point by hand. The projection reads the point words and not the position.
    p->w[CW_CELL] = p->w[CW_CELL_START] = 500;
    p->w[CW_CELL_END] = 501;
    p->w[CW_POINT] = t.x;
    p->w[CW_POINT + 2] = t.z;
    p->w[CW_DEPTH_SCALE] = 65536;
    ASSERT_NE(CELalloc(500), nullptr);
    const int32_t depth = ChipProject(p);
    const Cell* c = CellTable[500];
    EXPECT_EQ(c->shown, t.shown) << t.x << ", " << t.z;
    if (t.shown) {
      EXPECT_NEAR(c->x, t.cellX, 1) << t.x << ", " << t.z;
      EXPECT_EQ(c->y, 300);
      EXPECT_GT(depth, 0);
      EXPECT_LT(depth, 65536);
      // The scale follows the distance: 800 / 4 = 200 pixels per unit at depth 4.
      EXPECT_NEAR(c->scale[0], 65536 * 4 / (t.z / 256) / 4, 2);
    } else {
      EXPECT_GT(depth, 65536);
    }
    // This also frees cell 500, which the next case allocates again.
    ChipFree(p->w[CW_ID]);
  }
}

// The eye sits at the emitter's position, and the pivot lies the given distance away along the
// view direction, which is +z when the angles are zero. In the last case the target 0, 1, 0 and a
// quarter turn about y put the pivot 2 units along x, at 2, 1, 0.
TEST_F(ChipTest, TheEmitterUpdateSetsTheCameraFromItsRecord) {
  struct Case {
    int32_t target[3], angles[3], distance;
    Vec3D pivot, angle;
    float distanceOut;
  } cases[] = {
      {{512, 0, 0}, {0, 0, 0}, 768, {2, 0, 3}, {0, 0, 0}, 3},
      {{0, 0, 0}, {16384, 0, 0}, 768, {0, 3, 0}, {1.5707964f, 0, 0}, 3},
      {{0, 256, 0}, {0, 16384, 0}, 512, {2, 1, 0}, {0, 1.5707964f, 0}, 2},
  };
  for (const Case& t : cases) {
    clean();
    const int32_t e = emitter(0, 0, 0, 0, 0);
    int32_t* w = ChipGet(e)->w;
    w[CW_EMITTER_UPDATE] = 1;
    for (int k = 0; k < 3; ++k) {
      w[CW_POS + k] = t.target[k];
      w[CW_ANGLE1 + k] = t.angles[k];
    }
    w[CW_MAG1] = t.distance;
    // The emitter has no particles, so the 1 comes from its own camera update.
    EXPECT_EQ(ChipStep(), 1u);
    EXPECT_NEAR(D3DGLcam.pivot.x, t.pivot.x, 1e-3);
    EXPECT_NEAR(D3DGLcam.pivot.y, t.pivot.y, 1e-3);
    EXPECT_NEAR(D3DGLcam.pivot.z, t.pivot.z, 1e-3);
    EXPECT_NEAR(D3DGLcam.angles.x, t.angle.x, 1e-5);
    EXPECT_NEAR(D3DGLcam.angles.y, t.angle.y, 1e-5);
    EXPECT_FLOAT_EQ(D3DGLcam.distance, t.distanceOut);
  }
}

// The cell is hidden through its show stack, which keeps the projection's own result at the
// bottom. One particle is emitted per step, so one more cell is seen each time, and the older
// cells must not grow their stack beyond 3.
TEST_F(ChipTest, DrawModeOneKeepsEveryChipCellHidden) {
  flatCamera();
  const int32_t e = emitter(2, 2, 0, 0, 128);
  ChipGet(e)->w[CW_INTERVAL] = 1;
  ChipState.drawMode = 1;
  for (int i = 0; i < 3; ++i) {
    ChipStep();
    int32_t seen = 0;
    for (int32_t n = 0; n < 100; ++n)
      if (const Cell* c = CellTable[n]) {
        ++seen;
        EXPECT_EQ(c->shown, 0u) << "cell " << n << " step " << i;
        EXPECT_EQ(c->showDepth, 3);
        EXPECT_EQ(c->showStack[0], 1u);  // the projection had shown it
      }
    EXPECT_EQ(seen, i + 1);
  }
}

// Leaving the screen only hides a particle, while leaving the world bounds frees it and its cell.
// The world limit is inclusive: 4608 lives on and 4609 ends.
TEST_F(ChipTest, ScreenBoundsHideAndWorldBoundsEndAParticle) {
  struct Case {
    int32_t x;
    bool alive;
    uint32_t shown;
  } cases[] = {{0, true, 1}, {179, true, 1}, {180, true, 0}, {4608, true, 0}, {4609, false, 0}, {-4609, false, 0}};
  for (const Case& t : cases) {
    clean();
    flatCamera();
    const int32_t e = emitter(2, 2, 0, 0, 128);
    ChipGet(e)->w[CW_SPAWN_MIN] = ChipGet(e)->w[CW_SPAWN_MAX] = t.x;  // 179 -> screen x 959, 180 -> 962
    const int32_t p = spawn(e);
    // The number must be kept before the step, since the record of an ended particle is cleared.
    const int32_t cell = word(p, CW_CELL);
    EXPECT_EQ(ChipStep(), t.alive ? 1u : 0u) << t.x;
    EXPECT_EQ(word(p, CW_EMITTER) == e, t.alive) << t.x;
    ASSERT_EQ(CellTable[cell] != nullptr, t.alive) << t.x;
    if (t.alive) {
      EXPECT_EQ(CellTable[cell]->shown, t.shown) << t.x;
    }
  }
}

TEST_F(ChipTest, AParticleWhoseCellWasDestroyedEndsAtItsNextUpdate) {
  for (const int32_t kind : {2, 3, 4}) {
    clean();
    flatCamera();
    const int32_t e = emitter(kind, kind, 0, 0, 128);
    const int32_t p = spawn(e), q = spawn(e);
    ASSERT_NE(q, 0);
    // The cell is freed behind the chip's back, so the record still names it, and the update has
    // to notice that it is gone.
    CELfree(word(p, CW_CELL));
    EXPECT_EQ(ChipStep(), 1u) << kind;  // the other particle still reports
    EXPECT_EQ(word(p, CW_EMITTER), 0) << kind;
    EXPECT_EQ(word(q, CW_EMITTER), e) << kind;
  }
}

// The range 10 to 12 holds just two cells because its end is exclusive. A particle's own range is
// narrowed to the one cell it got, and the emitter's cell word remembers the last one taken, from
// which the next search goes on.
TEST_F(ChipTest, CellsComeFromTheEmitterRangeAndRunOut) {
  flatCamera();
  const int32_t e = emitter(2, 2, 0, 0, 128, 10, 12);
  const int32_t a = spawn(e), b = spawn(e);
  EXPECT_EQ(word(a, CW_CELL), 10);
  EXPECT_EQ(word(b, CW_CELL), 11);
  EXPECT_EQ(word(b, CW_CELL_START), 11);
  EXPECT_EQ(word(b, CW_CELL_END), 12);
  EXPECT_EQ(word(e, CW_CELL), 11);
  // No cell left: the new particle goes at once and the particles that have cells keep them.
  EXPECT_EQ(spawn(e), 0);
  EXPECT_EQ(particles(e), 2);
  EXPECT_NE(CellTable[10], nullptr);
  EXPECT_NE(CellTable[11], nullptr);
  EXPECT_EQ(CellTable[12], nullptr);
  // The search wraps from the end to the start.
  ChipFree(a);
  EXPECT_EQ(word(spawn(e), CW_CELL), 10);

  // Negative cell numbers are passed over, so a start of -2 yields 0 and 1. An end of 1600 still
  // yields nothing after cell 1499. A step of 0 or below offers only the start cell.
  struct Case {
    int32_t start, step, end;
    std::vector<int32_t> cells;  // taken in order, then none
  } cases[] = {
      {0, 2, 6, {0, 2, 4}}, {1498, 1, 1600, {1498, 1499}}, {-2, 1, 2, {0, 1}}, {5, 0, 9, {5}}, {3, -1, 9, {3}},
  };
  for (const Case& t : cases) {
    clean();
    const int32_t id = emitter(0, 0, 0, 0, 0, t.start, t.end);
    ChipGet(id)->w[CW_CELL_STEP] = t.step;
    for (const int32_t c : t.cells) {
      EXPECT_EQ(ChipTakeCell(id), c) << t.start << " step " << t.step;
      ASSERT_NE(CellTable[c], nullptr);
    }
    EXPECT_EQ(ChipTakeCell(id), -1) << t.start << " step " << t.step;
  }
  // Ids outside the table give no cell.
  EXPECT_EQ(ChipTakeCell(0), -1);
  EXPECT_EQ(ChipTakeCell(4097), -1);
}

TEST_F(ChipTest, ACellTheStepsNeverReachDoesNotHangTheSearch) {
  const int32_t id = emitter(0, 0, 0, 0, 0, 0, 10);
  int32_t* w = ChipGet(id)->w;
  w[CW_CELL_STEP] = 3;
  // With these cells taken, a search going on from 7 reaches 10, wraps to 0 and then finds 0, 3, 6
  // and 9 in use. It never meets 7 again, so it cannot rely on returning to where it began.
  for (const int32_t c : {0, 3, 6, 9}) ASSERT_NE(CELalloc(c), nullptr);
  w[CW_CELL] = 4;  // 4 is free but taken first; then 7; the steps from 0 never return to 4
  EXPECT_EQ(ChipTakeCell(id), 4);
  EXPECT_EQ(ChipTakeCell(id), 7);
  EXPECT_EQ(ChipTakeCell(id), -1);
}

// A drift of 8 words is 8 / 256 * 800 = 25 pixels per step. At the spawn all points of the band
// lie at 400, 300.
TEST_F(ChipTest, TrailsDrawABandFromFourStepsAgo) {
  flatCamera();
  const int32_t e = emitter(3, 3, 0, 0, 128);
  ChipGet(e)->w[CW_DRIFT] = 8;  // 25 pixels a step
  const int32_t p = spawn(e);
  const Cell* c = chipCell(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->extEffect, 7u);
  EXPECT_EQ(c->alphaMode, 0u);
  EXPECT_EQ(c->alpha, 255);
  // Slot 0 means that the cell has no effect slot.
  ASSERT_GT(c->extSlot, 0u);
  const int32_t* prm = ExtPrmSlot[c->extSlot].prm;
  EXPECT_EQ(prm[1], 0x0FFFFF);
  EXPECT_EQ(prm[6], 1);
  for (const int i : {2, 4, 9, 11, 13}) EXPECT_EQ(prm[i], 400) << i;
  for (const int i : {3, 5, 10, 12, 14}) EXPECT_EQ(prm[i], 300) << i;
  // After step n the band starts where the particle was at step n - 4 (the spawn being step 0).
  const int32_t from[] = {400, 400, 400, 400, 425, 450};
  // At step 6 the particle is at 550, the point of the step before is 525, and the band starts at
  // 450, where the particle was at step 2. During the first four steps the start stays at the
  // spawn point.
  for (int n = 1; n <= 6; ++n) {
    ChipStep();
    EXPECT_EQ(c->x, 400 + 25 * n);
    EXPECT_EQ(prm[4], 400 + 25 * n) << n;
    EXPECT_EQ(prm[13], 400 + 25 * (n - 1)) << n;
    EXPECT_EQ(prm[2], from[n - 1]) << n;
    EXPECT_EQ(prm[5], 300);
  }
  // Freeing the chip gives its effect slot back.
  const uint32_t slot = c->extSlot;
  // Freeing the emitter frees the trail and its cell too, so the slot number had to be copied
  // beforehand.
  ChipFree(e);
  EXPECT_EQ(ExtPrmSlot[slot].owner, 0u);
}

// The emitter gives a speed along y only, yet the particles may get up to 16 either way along x
// and z. Every twinkle starts at full alpha, and from then on its alpha follows the sine of its
// phase.
TEST_F(ChipTest, TwinklesStartFromTheirEmitterSpeedAndPulse) {
  flatCamera();
  const int32_t e = emitter(4, 4, 0, 0, 128);
  ChipGet(e)->w[CW_VEL + 1] = -8;
  for (int i = 0; i < 20; ++i) {
    const int32_t p = spawn(e);
    ASSERT_NE(p, 0);
    EXPECT_EQ(chipCell(p)->alpha, 255);
    EXPECT_EQ(chipCell(p)->alphaMode, 2u);
    EXPECT_LE(std::abs(word(p, CW_VEL)), 16);
    EXPECT_LE(std::abs(word(p, CW_VEL + 2)), 16);
  }
  // The emitter is chip 1, so 2 is the first particle spawned.
  const int32_t p = 2;
  for (int i = 0; i < 20; ++i) {
    const uint32_t before = uint32_t(word(p, CW_PHASE));
    ChipStep();
    // The difference is taken unsigned, so a phase that wraps still counts as a small advance.
    EXPECT_LT(uint32_t(word(p, CW_PHASE)) - before, 512u);
    const int32_t alpha = chipCell(p)->alpha;
    EXPECT_GE(alpha, -1);
    EXPECT_LE(alpha, 255);
    // A sine of 65536 shifted by 9 is 128 and gives 255, while -65536 gives -128 and so -1, which
    // is why the lower limit above is -1 and not 0.
    EXPECT_EQ(alpha, int16_t(FIXsin(word(p, CW_PHASE)) >> 9) + 127);
  }
}

// Each hex digit of the shape stands for one axis, the lowest for x. Two digits set make a ring or
// disc in those axes with the third taken from the box, so 0x101 spreads over x and z while y
// stays 77. Shape 0 is the plain box from min to max, and 0x111 spreads over all three axes.
TEST_F(ChipTest, SpawnShapesPlaceParticlesInTheirRange) {
  struct Case {
    int32_t shape;
    int32_t min[3], max[3];
    int ring[2];  // the two axes of a ring, or -1
  } cases[] = {
      {0x101, {0, 77, 0}, {1024, 77, 1024}, {0, 2}},  {0x011, {0, 0, 55}, {1024, 1024, 55}, {0, 1}},
      {0x110, {66, 0, 0}, {66, 1024, 1024}, {1, 2}},  {0x000, {-5, 10, 20}, {5, 10, 20}, {-1, -1}},
      {0x111, {0, 0, 0}, {1024, 1024, 1024}, {-1, -1}},
  };
  for (const Case& t : cases) {
    clean();
    const int32_t e = emitter(2, 0, 0, 0, 0);
    int32_t* w = ChipGet(e)->w;
    w[CW_SHAPE] = t.shape;
    for (int k = 0; k < 3; ++k) {
      w[CW_SPAWN_MIN + k] = t.min[k];
      w[CW_SPAWN_MAX + k] = t.max[k];
    }
    // Collected over all 40 spawns, because a single particle may well land on the positive side.
    bool negative = false;
    for (int i = 0; i < 40; ++i) {
      const int32_t p = spawn(e);
      ASSERT_NE(p, 0);
      const int32_t* pos = ChipGet(p)->w + CW_POS;
      for (int k = 0; k < 3; ++k) {
        const bool onRing = k == t.ring[0] || k == t.ring[1] || t.shape == 0x111;
        negative |= onRing && pos[k] < 0;
        // On a round axis the maximum works as a radius, so the lower limit is its negative and
        // not the minimum word.
        EXPECT_GE(pos[k], onRing ? -t.max[k] : t.min[k]) << t.shape << " axis " << k;
        EXPECT_LE(pos[k], t.max[k]) << t.shape << " axis " << k;
      }
      if (t.ring[0] >= 0) {
        // Both axes within 1024 would still allow the corners of a square, so the distance from
        // the centre is checked as well.
        EXPECT_LE(std::hypot(double(pos[t.ring[0]]), double(pos[t.ring[1]])), 1024.0) << t.shape;
      }
      ChipFree(p);
    }
    EXPECT_EQ(negative, t.ring[0] >= 0 || t.shape == 0x111) << t.shape;  // rings go all the way round
  }
}
}  // namespace
