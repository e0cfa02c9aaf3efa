#pragma once
// The chip particle engine: emitters spawn particles that move in three dimensions and are projected
// through the display layer's camera onto cells. Everything a chip does is selected by the numbers in its
// record, so the page snapshot can store a record as it is.
#include <cstdint>

enum : int32_t { CHIP_WORDS = 102, CHIP_COUNT = 4096 };

// Word numbers of a chip record. Positions and velocities are in 1/256 world units, angles in 65536 per
// turn, factors 16.16.
enum ChipWord : int32_t {
  CW_ID = 0,
  CW_EMITTER = 1,        // own id for an emitter, the spawning emitter for a particle; <= 0 free
  CW_EMIT_KIND = 2,      // init-table entry an emitter runs to spawn
  CW_INTERVAL = 3,
  CW_TIMER = 4,
  CW_EMIT_COUNT = 5,
  CW_WARMUP = 6,
  CW_INIT_KIND = 7,      // init-table entry a new particle runs
  CW_EMITTER_UPDATE = 8, // update-table entries
  CW_PARTICLE_UPDATE = 9,
  CW_CELL = 10,          // emitter: last cell handed out; particle: its cell; -1 none
  CW_CELL_START = 11,    // emitter: range start, step, end (exclusive); particle: its cells
  CW_CELL_STEP = 12,
  CW_CELL_END = 13,
  CW_DEPTH_MID = 15,     // Cell.z at projected depth 0, +1 and -1
  CW_DEPTH_FAR = 18,
  CW_DEPTH_NEAR = 21,
  CW_SCREEN_BOUNDS = 22, // x min, x max, y min, y max of the cell position
  CW_WORLD_BOUNDS = 26,  // x min, x max, y min, y max, z min, z max of the position
  CW_SHAPE = 32,
  CW_SPAWN_MIN = 33,
  CW_SPAWN_MAX = 36,
  CW_POINT = 39,         // the point to project
  CW_FLAGS1 = 42,
  CW_POS = 43,           // an emitter: the camera target
  CW_ANGLE1 = 46,        // an emitter driving the camera: yaw, pitch, roll
  CW_MAG1 = 49,          // an emitter driving the camera: distance
  CW_OFFSET = 50,        // emitter: added to every particle's projected point
  CW_FLAGS2 = 55,
  CW_VEL = 56,
  CW_ANGLE2 = 59,
  CW_MAG2 = 62,
  CW_JIT_POS = 63,
  CW_JIT_ANGLE1 = 66,
  CW_JIT_MAG1 = 69,
  CW_DRIFT = 70,         // emitter: added to every particle's position each step
  CW_FLAGS3 = 75,
  CW_ACCEL = 76,
  CW_ANGLE3 = 79,
  CW_MAG3 = 82,
  CW_JIT_VEL = 83,
  CW_JIT_ANGLE2 = 86,
  CW_JIT_MAG2 = 89,
  CW_FORCE = 90,         // emitter: added to every particle's velocity each step
  CW_SURF = 95,
  CW_FRAME = 96,
  CW_PHASE = 100,
  CW_DEPTH_SCALE = 101,
};

struct ChipRecord {
  int32_t w[CHIP_WORDS];
};
static_assert(sizeof(ChipRecord) == 408);

// Records of ids 1..4096 at index id - 1. The snapshot copies records in and out as they are.
extern ChipRecord ChipTable[CHIP_COUNT];

struct ChipEngineState {
  int32_t hint;      // the lowest id that may be free
  int32_t drawMode;  // 1: every projected chip cell is hidden after each step, its shown flag pushed
  int32_t top;       // the highest id ChipGet handed out since the table was last emptied; none above is used
};
extern ChipEngineState ChipState;

// The record of id 1..4096, or null. Records are written only through it (or ChipNewSlot).
ChipRecord* ChipGet(int32_t id);

// Takes the record at the hint: word 0 its id, word 1 parent (its own id for 0), word 10 -1. 0 when none
// is free.
int32_t ChipNewSlot(int32_t parent);
// 0: every chip; an emitter: it and its particles; a particle: itself. Cells are destroyed, records
// zeroed. 1 when something was freed.
int ChipFree(int32_t id);
// One step of every chip; the OR of the update results.
uint32_t ChipStep();
// The most steps a warm-up runs: a minute of frames, far above the presets' 100 to 400, so that a count
// read from a save or a register cannot hold the engine for hours.
constexpr int32_t CHIP_WARMUP_MAX = 3600;
// Steps every chip the given number of times (none below 1), at most CHIP_WARMUP_MAX.
void ChipWarmUp(int32_t steps);
// Constructs the next free cell of the emitter's range; the cell or -1.
int32_t ChipTakeCell(int32_t emitter);
// Viewport to the whole screen with far plane 5000 and field of view 1.
int ChipResetCamera(ChipRecord* r);
int ChipCameraFromRecord(ChipRecord* r);
// Projects the record's point onto its cells; the depth of the first one in 16.16 (INT32_MIN: none).
int32_t ChipProject(ChipRecord* r);
int ChipMove(ChipRecord* r);

// Init-table entries (0 on failure) and update-table entries.
int32_t ChipEmit(ChipRecord* r);
int32_t ChipInitBillboard(ChipRecord* r);
int32_t ChipInitTrail(ChipRecord* r);
int32_t ChipInitTwinkle(ChipRecord* r);
int32_t ChipUpdateCamera(ChipRecord* r);
int32_t ChipUpdateBillboard(ChipRecord* r);
int32_t ChipUpdateTrail(ChipRecord* r);
int32_t ChipUpdateTwinkle(ChipRecord* r);

// Every record free, the hint at 1, draw mode 0. Cells are left to the cell reset.
void ChipReset();
