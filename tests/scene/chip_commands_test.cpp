// The chip commands from scripts: presets, word changes with their op codes, deletion, extra steps,
// the draw mode, bad handles and the replay guard.
#include <algorithm>
#include <climits>
#include <string>

#include "chip_fixture.h"

namespace {
// Builds on the chip fixture: alloc makes a ChipAlloc line from a register number and a kind, and
// the tests run such lines and then look at the registers and the chip records. The fixed
// arguments give the chip cells 0 to 199 in steps of 1, surface 5 and a depth scale of 65536,
// which is why those numbers return in the expected words and in the loops over 200 cells.
class ChipCommands : public ChipTest {
 protected:
  static std::string alloc(int32_t var, int32_t kind) {
    return "ChipAlloc " + std::to_string(var) + ", " + std::to_string(kind) + ", 0, 1, 200, 5, 65536\n";
  }
};

// Each kind from 0 to 2 is allocated into a record whose listed words were first set to 99, so an
// expected 99 means that the preset leaves the word alone. The trail preset, for example, sets
// neither the surface nor the depth scale.
TEST_F(ChipCommands, PresetsWriteTheirEmitterWords) {
  struct Case {
    int32_t word, billboard, trail, twinkle;
  } cases[] = {
      {CW_EMIT_KIND, 1, 1, 1},       {CW_INTERVAL, 1, 1, 1},          {CW_EMIT_COUNT, 2, 32, 2},
      {CW_WARMUP, 250, 100, 400},    {CW_INIT_KIND, 2, 3, 4},         {CW_EMITTER_UPDATE, 1, 1, 1},
      {CW_PARTICLE_UPDATE, 2, 3, 4}, {CW_CELL_START, 0, 0, 0},        {CW_CELL_STEP, 1, 1, 1},
      {CW_CELL_END, 200, 200, 200},  {CW_DEPTH_MID, 70, 70, 70},      {CW_DEPTH_FAR, 45, 45, 45},
      {CW_DEPTH_NEAR, 95, 90, 90},   {CW_SCREEN_BOUNDS + 1, 960, 960, 960}, {CW_WORLD_BOUNDS, -4608, -1536, -4608},
      {CW_WORLD_BOUNDS + 3, 1536, 1536, 1536}, {CW_SHAPE, 257, 257, 257}, {CW_SPAWN_MIN + 1, -1536, -1536, 1536},
      {CW_SPAWN_MAX, 3072, 1536, 1536}, {CW_MAG1, 768, 0, 768},       {CW_FLAGS2, 0x880048, 0, 0x880048},
      {CW_VEL + 1, 6, 64, -8},       {CW_MAG2, 4, 99, 4},             {CW_JIT_POS + 1, 6, 99, 4},
      {CW_ANGLE3, 256, 99, 256},     {CW_JIT_ANGLE2, 256, 99, 256},   {CW_SURF, 5, 99, 5},
      {CW_DEPTH_SCALE, 65536, 99, 65536}, {CW_CELL, -1, -1, -1},
  };
  for (int32_t kind = 0; kind < 3; ++kind) {
    clean();
    // A word the preset does not list keeps what the free record held (99 here).
    for (const Case& t : cases) ChipTable[0].w[t.word] = 99;
    // A value other than the reset's 5000 shows that ChipAlloc with a preset kind resets the
    // camera.
    D3DGLcam.farZ = 2000.0f;
    run(alloc(100, kind));
    ASSERT_EQ(RegArea[100], 1);
    for (const Case& t : cases) {
      const int32_t want = kind == 0 ? t.billboard : kind == 1 ? t.trail : t.twinkle;
      EXPECT_EQ(word(1, t.word), want) << "kind " << kind << " word " << t.word;
    }
    EXPECT_EQ(word(1, CW_EMITTER), 1);
    EXPECT_EQ(D3DGLcam.farZ, 5000.0f);  // the camera was reset
    EXPECT_EQ(D3DGLcam.fov, 1.0f);
  }
}

// Kinds outside 0 to 2 take the next free record without a preset and leave the camera as it was.
// The three allocations get ids 1, 2 and 3, so register 8 holds 3 even though the second one
// stored no id.
TEST_F(ChipCommands, ABareKindOnlyTakesTheRecord) {
  D3DGLcam.farZ = 2000.0f;
  run(alloc(7, 5) + alloc(-1, -1) + alloc(8, 3));
  EXPECT_EQ(RegArea[7], 1);
  EXPECT_EQ(RegArea[8], 3);
  EXPECT_EQ(word(2, CW_EMITTER), 2);  // var -1 stores nothing, the chip exists
  for (int32_t w = 0; w < CHIP_WORDS; ++w) {
    const int32_t want = w == CW_ID || w == CW_EMITTER ? 1 : w == CW_CELL ? -1 : 0;
    EXPECT_EQ(word(1, w), want) << w;
  }
  EXPECT_EQ(D3DGLcam.farZ, 2000.0f);
  // ChipPrm then fills it.
  run("ChipPrm 1, 3, 4, 0\nChipPrm 1, 101, -9, 0\n");
  EXPECT_EQ(word(1, 3), 4);
  EXPECT_EQ(word(1, 101), -9);
}

TEST_F(ChipCommands, AFullTableGivesZero) {
  for (int32_t i = 1; i <= CHIP_COUNT; ++i) ChipNewSlot(0);
  // The old value makes the 0 below a stored result and not a register that was never written.
  RegArea[9] = 55;
  run(alloc(9, 0));
  EXPECT_EQ(RegArea[9], 0);
}

// Op 19 divides toward zero, so -7 by 2 gives -3, and op 20 keeps the remainder -1. Op 35 divides
// as unsigned: -8 is 0xFFFFFFF8, and half of it is 0x7FFFFFFC. A zero divisor leaves the word as
// it is, and results out of range wrap, as INT_MAX plus 1 does to INT_MIN.
TEST_F(ChipCommands, ChipPrmAppliesTheOpCodes) {
  struct Case {
    int32_t start, value, op, result;
  } cases[] = {
      {7, 42, 0, 42},   {0x0F, 0xF0, 1, 0xFF}, {0xFF, 0x0F, 2, 0xF0}, {0xFF, 0x3C, 3, 0x3C}, {0xFF, 0x0F, 4, 0xF0},
      {3, 4, 16, 7},    {3, 5, 17, -2},        {-3, 7, 18, -21},      {-3, 7, 34, -21},      {-7, 2, 19, -3},
      {-7, 2, 20, -1},  {-8, 2, 35, 0x7FFFFFFC}, {9, 0, 19, 9},       {9, 0, 20, 9},         {9, 0, 35, 9},
      {INT_MIN, -1, 19, INT_MIN}, {INT_MIN, -1, 20, 0}, {INT_MAX, 1, 16, INT_MIN},
  };
  run(alloc(-1, 5));
  for (const Case& t : cases) {
    // The start value is written straight into the record, so that no case builds on the result of
    // the one before.
    ChipGet(1)->w[20] = t.start;
    run("ChipPrm 1, 20, " + std::to_string(t.value) + ", " + std::to_string(t.op) + "\n");
    EXPECT_EQ(word(1, 20), t.result) << t.start << " op " << t.op << " " << t.value;
  }
  // Any other op reads the word into a register; a negative register reads nothing.
  ChipGet(1)->w[101] = 1234;
  run("ChipPrm 1, 101, 300, 255\nChipPrm 1, 101, -1, 255\nChipPrm 1, 101, 301, 77\n");
  EXPECT_EQ(RegArea[300], 1234);
  EXPECT_EQ(RegArea[301], 1234);
  EXPECT_EQ(word(1, 101), 1234);
}

// Chip 2 is free, so neither a write nor a read may go through it. Word 101 can be written in the
// tests above, which makes 102 the first field number refused.
TEST_F(ChipCommands, ChipPrmIgnoresBadHandlesAndFields) {
  run(alloc(-1, 5));
  const ChipRecord before = *ChipGet(1);
  const ChipRecord freeBefore = *ChipGet(2);
  for (const char* line : {"ChipPrm 0, 3, 9, 0", "ChipPrm -1, 3, 9, 0", "ChipPrm 4097, 3, 9, 0",
                           "ChipPrm 2, 3, 9, 0", "ChipPrm 1, -1, 9, 0", "ChipPrm 1, 102, 9, 0",
                           "ChipPrm 1, 2147483647, 9, 0", "ChipPrm 2, 3, 40, 255", "ChipPrm"}) {
    run(std::string(line) + "\n");
    EXPECT_EQ(std::memcmp(&before, ChipGet(1), sizeof before), 0) << line;
    EXPECT_EQ(std::memcmp(&freeBefore, ChipGet(2), sizeof freeBefore), 0) << line;
  }
  EXPECT_EQ(RegArea[40], 0);
}

// Op 16 adds 2 to the preset's interval of 1. With a count of 2 per emission, two particles come
// at step 3 and two more at step 6.
TEST_F(ChipCommands, ChipPrmOnTheIntervalSlowsTheEmission) {
  run(alloc(1, 0) + "ChipPrm 1, 3, 2, 16\n");
  EXPECT_EQ(word(1, CW_INTERVAL), 3);
  int32_t counts[6];
  for (int32_t& c : counts) {
    ChipStep();
    c = particles(1);
  }
  const int32_t want[6] = {0, 0, 2, 2, 2, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(counts[i], want[i]) << "step " << i + 1;
}

// Zero and negative step counts run nothing. With two particles asked for at each of 250 steps,
// the demand of 500 exceeds the 200 cells, yet the number of particles must still match the number
// of cells in use.
TEST_F(ChipCommands, ChipUpdateFillsTheSceneLikeAWarmUp) {
  surface(5, 8, 8, 0x404040);
  run(alloc(1, 0) + "ChipUpdate 0\nChipUpdate -3\n");
  EXPECT_EQ(particles(1), 0);
  run("ChipUpdate 250\n");
  int32_t cells = 0, shown = 0;
  for (int32_t n = 0; n < 200; ++n)
    if (const Cell* c = CellTable[n]) {
      ++cells;
      shown += c->shown;
      EXPECT_EQ(c->srcSurf, 5);
    }
  EXPECT_EQ(particles(1), cells);
  EXPECT_GT(cells, 100);
  EXPECT_GT(shown, 0);
  // The end of the range is exclusive, so cell 200 stays untouched.
  EXPECT_EQ(CellTable[200], nullptr);
}

TEST_F(ChipCommands, ChipUpdateStopsAtAMinuteOfSteps) {
  // A bare emitter that never emits: its timer counts the steps run.
  run(alloc(1, 5) + "ChipPrm 1, 3, 2147483647, 0\n");
  for (int32_t n : {3, CHIP_WARMUP_MAX, CHIP_WARMUP_MAX + 1, INT_MAX}) {
    // The timer goes on from its old value, so it has to start at zero for each count to equal the
    // steps of one command.
    ChipTable[0].w[CW_TIMER] = 0;
    run("ChipUpdate " + std::to_string(n) + "\n");
    EXPECT_EQ(word(1, CW_TIMER), std::min(n, CHIP_WARMUP_MAX)) << n;
  }
}

TEST_F(ChipCommands, ChipDelFreesOneChipAnEmitterOrAll) {
  // Two steps at two particles each give both emitters four.
  run(alloc(1, 0) + alloc(2, 0) + "ChipUpdate 2\n");
  ASSERT_EQ(particles(1), 4);
  ASSERT_EQ(particles(2), 4);
  int32_t particle = 0;
  for (int32_t id = 1; id <= CHIP_COUNT && !particle; ++id)
    if (ChipTable[id - 1].w[CW_EMITTER] == 2 && id != 2) particle = id;
  // The cell number is read first, because freeing a chip clears its record.
  const int32_t cell = word(particle, CW_CELL);
  run("ChipDel " + std::to_string(particle) + "\n");
  EXPECT_EQ(particles(2), 3);
  EXPECT_EQ(CellTable[cell], nullptr);
  // Deleting emitter 1 takes its particles along, while the ids out of range change nothing:
  // emitter 2 still has three particles.
  run("ChipDel 1\nChipDel -5\nChipDel 4097\n");
  EXPECT_EQ(word(1, CW_EMITTER), 0);
  EXPECT_EQ(particles(1), 0);
  EXPECT_EQ(particles(2), 3);
  run("ChipDel 0\n");
  EXPECT_EQ(word(2, CW_EMITTER), 0);
  for (int32_t n = 0; n < 200; ++n) EXPECT_EQ(CellTable[n], nullptr) << n;
}

TEST_F(ChipCommands, ChipModeSetsTheDrawMode) {
  run("ChipMode 1\n");
  EXPECT_EQ(ChipState.drawMode, 1);
  run("ChipMode 0\n");
  EXPECT_EQ(ChipState.drawMode, 0);
}

// Chip 1 is made before the guard is set, so that there is something the guarded commands could
// change. Each of them must leave its mark out: no new chip, no stored id, no word written or
// read, no deletion, no step and no mode change.
TEST_F(ChipCommands, NothingHappensWhileTheReplayTaskRuns) {
  run(alloc(-1, 5));
  EngineMode |= ENG_REPLAY;
  ReplayTask = CellTable[SCR_MAIN_TASK];
  RegArea[5] = 77;
  run(alloc(5, 0) + "ChipPrm 1, 3, 9, 0\nChipMode 1\nChipDel 0\nChipUpdate 5\nChipPrm 1, 3, 6, 255\n");
  EXPECT_EQ(RegArea[5], 77);
  EXPECT_EQ(RegArea[6], 0);
  EXPECT_EQ(word(1, CW_INTERVAL), 0);
  EXPECT_EQ(word(1, CW_EMITTER), 1);
  EXPECT_EQ(word(2, CW_EMITTER), 0);
  EXPECT_EQ(ChipState.drawMode, 0);
  // The chip fixture's clean-up does not touch these two globals, so the test puts them back
  // itself.
  EngineMode = 0;
  ReplayTask = nullptr;
}
}  // namespace
