// The chip commands: emitters from presets, single words of a record, deletion, extra steps and the draw
// mode.
#include "scene/chip.h"
#include "scene/internal.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {
enum : int32_t { KIND_BILLBOARD = 0, KIND_TRAIL = 1, KIND_TWINKLE = 2, PRESETS = 3 };
constexpr int32_t Keep = INT32_MIN;  // the word keeps what the free record held

struct PresetWord {
  int32_t word;
  int32_t v[PRESETS];  // billboard, trail, twinkle
};

// The preset words other than the command's own arguments.
constexpr PresetWord kPreset[] = {
    // emission: kind, interval, timer, count, warm-up steps; init, emitter and particle updates
    {2, {1, 1, 1}}, {3, {1, 1, 1}}, {4, {0, 0, 0}}, {5, {2, 32, 2}}, {6, {250, 100, 400}},
    {7, {2, 3, 4}}, {8, {1, 1, 1}}, {9, {2, 3, 4}},
    // depth layering
    {14, {0, 0, 0}}, {15, {70, 70, 70}}, {16, {0, 0, 0}}, {17, {0, 0, 0}},
    {18, {45, 45, 45}}, {19, {0, 0, 0}}, {20, {0, 0, 0}}, {21, {95, 90, 90}},
    // screen and world bounds
    {22, {-160, -160, -160}}, {23, {960, 960, 960}}, {24, {-120, -120, -120}}, {25, {720, 720, 720}},
    {26, {-4608, -1536, -4608}}, {27, {4608, 1536, 4608}}, {28, {-4608, -4608, -4608}},
    {29, {1536, 1536, 1536}}, {30, {-4608, -1536, -4608}}, {31, {4608, 1536, 4608}},
    // spawn ring in x and z
    {32, {257, 257, 257}}, {33, {0, 0, 0}}, {34, {-1536, -1536, 1536}}, {35, {0, 0, 0}},
    {36, {3072, 1536, 1536}}, {37, {-1536, -1536, 1536}}, {38, {3072, 1536, 1536}},
    // camera target, angles and distance
    {43, {0, 0, 0}}, {44, {0, 0, 0}}, {45, {0, 0, 0}}, {46, {0, 0, 0}}, {47, {0, 0, 0}}, {48, {0, 0, 0}},
    {49, {768, 0, 768}},
    // motion: the level-2 sway, the start speed and their jitter
    {55, {0x880048, 0, 0x880048}}, {57, {6, 64, -8}}, {62, {4, Keep, 4}}, {64, {6, Keep, 4}},
    {79, {256, Keep, 256}}, {86, {256, Keep, 256}},
};

void writePreset(ChipRecord* r, int32_t kind, int32_t start, int32_t step, int32_t end, int32_t surf,
                 int32_t depthScale) {
  for (const PresetWord& p : kPreset)
    if (p.v[kind] != Keep) r->w[p.word] = p.v[kind];
  r->w[CW_CELL_START] = start;
  r->w[CW_CELL_STEP] = step;
  r->w[CW_CELL_END] = end;
  if (kind != KIND_TRAIL) {
    r->w[CW_SURF] = surf;
    r->w[CW_DEPTH_SCALE] = depthScale;
  }
}
}  // namespace

void SCRcomChipAlloc(ScrArgs& a) {
  const int32_t var = a.calc(-1), kind = a.calc(0), start = a.calc(0), step = a.calc(0), end = a.calc(0);
  const int32_t surf = a.calc(0), depthScale = a.calc(0);
  if (SCRinReplay()) return;
  const int32_t id = ChipNewSlot(0);
  if (ChipRecord* r = ChipGet(id); r && kind >= 0 && kind < PRESETS) {
    writePreset(r, kind, start, step, end, surf, depthScale);
    ChipResetCamera(r);
  }
  if (var >= 0) SCRsetReg(var, id);
}

void SCRcomChipPrm(ScrArgs& a) {
  const int32_t id = a.calc(-1), field = a.calc(-1), value = a.calc(0), op = a.calc(0);
  if (SCRinReplay()) return;
  ChipRecord* r = ChipGet(id);
  if (!r || r->w[CW_EMITTER] <= 0 || field < 0 || field >= CHIP_WORDS) return;
  CELmodify(r->w[field], value, op);
}

void SCRcomChipDel(ScrArgs& a) {
  const int32_t id = a.calc(-1);
  if (SCRinReplay()) return;
  ChipFree(id);
}

void SCRcomChipUpdate(ScrArgs& a) {
  const int32_t n = a.calc(0);
  if (SCRinReplay()) return;
  ChipWarmUp(n);
}

void SCRcomChipMode(ScrArgs& a) {
  const int32_t m = a.calc(0);
  if (SCRinReplay()) return;
  ChipState.drawMode = m;
}
