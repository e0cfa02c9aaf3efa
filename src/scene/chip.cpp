// The chip particle engine: slots, emission, the three-level motion and the projection onto cells.
#include "scene/chip.h"

#include <algorithm>
#include <cstring>

#include "base/fix.h"
#include "display/d3d.h"
#include "display/surface.h"
#include "scene/extprm.h"
#include "scene/scene.h"
#include "script/cell.h"
#include "script/clear.h"

// Runs particles kept as records of plain integers, whose words select the functions to call from
// kInit and kUpdate. ChipStep updates the emitters first, then moves the particles and counts the
// emitters' timers; a full timer runs the emitter's init entry, normally ChipEmit, which copies
// the emitter into a new slot, picks a start position and has the particle take a cell. A particle
// update goes through ChipMove and ChipProject to boundsTest, which hides the cell or frees the
// particle. ChipState holds the slot hint and the sweep limit, which must stay in step with this
// table.
ChipRecord ChipTable[CHIP_COUNT];
// Ids count from 1, with 0 meaning no chip, so the hint starts at 1.
ChipEngineState ChipState = {1, 0, 0};

namespace {
enum : int32_t { TRAIL_EFFECT = 7, ADDITIVE = 2, TRAIL_COLOUR = 0x0FFFFF };

int32_t rnd(int32_t n) { return int32_t(FIXrandom(uint32_t(n))); }

// Sums wrap as the record's 32-bit words do.
void add(int32_t& a, int64_t b) { a = int32_t(uint32_t(a) + uint32_t(b)); }

// A float truncated toward zero; out of range (or not a number) gives the processor's integer
// indefinite, 0x80000000.
int32_t truncS32(double v) {
  // Both limits are exclusive because truncation happens after the test: -2147483648.5 still fits.
  // The negated form also catches a NaN, for which each comparison is false.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// The pointer must lie inside ChipTable; a copy of a record would give a meaningless id.
int32_t idOf(const ChipRecord* r) { return int32_t(r - ChipTable) + 1; }

// A script cell (never the main task's record).
Cell* chipCell(int32_t n) { return n >= 0 && n < SCN_CELLS ? CellTable[n] : nullptr; }

// A record without a valid emitter gets an all-zero one, so force, drift and offset then add
// nothing.
const ChipRecord& emitterOf(const ChipRecord* r) {
  static const ChipRecord none{};
  const ChipRecord* e = ChipGet(r->w[CW_EMITTER]);
  return e ? *e : none;
}

// The level's magnitude through the factors the axis byte selects, in bit order.
int32_t through(uint32_t byte, int32_t magnitude, const int32_t* angle) {
  // Bits 2 and 3 select cosine and sine of the first angle, bits 4 and 5 those of the second, bits
  // 6 and 7 those of the third. Byte 0x14 thus multiplies by two cosines: magnitude 512 with both
  // at 32768, one half, becomes 256 and then 128.
  int32_t v = magnitude;
  for (int i = 0; i < 6; ++i) {
    if (!(byte & (4u << i))) continue;
    const int32_t f = (i & 1) ? FIXsin(angle[i / 2]) : FIXcos(angle[i / 2]);
    v = int32_t((int64_t(v) * f) >> 16);
  }
  return v;
}

// Axis k owns byte k of the flags word, so 0x00140000 gives 0x14 to z and nothing to x and y.
uint32_t axisByte(int32_t flags, int k) { return (uint32_t(flags) >> (8 * k)) & 0xFFu; }
// The two lowest bits select no factor and so do not make an axis directed.
bool directed(uint32_t byte) { return (byte & 0xFCu) != 0; }

void hide(Cell* c) {
  c->shown = 0;
  c->dirty = 1;
}

// The draw mode 1 hide: the shown flag goes on the show stack while there is room.
void drawModeHide(Cell* c) {
  if (ChipState.drawMode != 1) return;
  // At most three flags fit; with the stack full the cell is still hidden but its flag is not
  // saved.
  if (c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
  hide(c);
}

// Parameters 0..18 of the cell's own effect slot, or null.
int32_t* slotParams(const Cell* c) {
  // Slot 0 counts as no slot.
  return c->extSlot > 0 && c->extSlot < uint32_t(EXT_PRM_SLOTS) ? ExtPrmSlot[c->extSlot].prm : nullptr;
}

// A taken cell becomes the particle's: its first cell, and the end of its range.
Cell* takeParticleCell(ChipRecord* p) {
  // The search moves on the emitter's last-cell word; the words written below are the particle's
  // own.
  const int32_t n = ChipTakeCell(p->w[CW_EMITTER]);
  if (n < 0) return nullptr;
  p->w[CW_CELL] = n;
  p->w[CW_CELL_START] = n;
  // ChipProject writes to the existing cells from the first up to this exclusive end: cell 100
  // with step 4 covers 100 to 103.
  p->w[CW_CELL_END] = int32_t(uint32_t(n) + uint32_t(p->w[CW_CELL_STEP]));
  return CellTable[n];
}

// Frame k of the surface's cell table when it has one, else the whole surface around its centre.
void showSurface(int32_t n, Cell* c, int32_t surf, int32_t k) {
  c->srcSurf = surf;
  const DXGLSurf* s = surf >= 0 ? DXGLgetSurf(uint32_t(surf)) : nullptr;
  if (s && s->frames) {
    DXGLsetSpriteCell(n, k, surf);
  } else {
    // A negative or unknown surface gives an empty rectangle rather than a failure.
    const int32_t w = s ? s->width : 0, h = s ? s->height : 0;
    c->srcRect[0] = c->srcRect[1] = 0;
    c->srcRect[2] = w;
    c->srcRect[3] = h;
    c->origin[0] = w / 2;
    c->origin[1] = h / 2;
  }
  c->alphaMode = ADDITIVE;
  c->alpha = 255;
}

// Projection with the fade of the far quarter of the depth range.
void depthFade(ChipRecord* p) {
  const int32_t d = ChipProject(p);
  Cell* c = chipCell(p->w[CW_CELL]);
  if (!c) return;
  // Depth is 16.16, so 65536 is the far plane. Alpha falls in a line from there back to three
  // quarters: 57344 gives 8192 * 255 / 16384 = 127. The INT32_MIN of a particle without cells
  // falls into the full alpha case.
  if (d > 65536) hide(c);
  else c->alpha = d >= 49153 ? (65536 - d) * 255 / 16384 : 255;
  drawModeHide(c);
}

// Returns 0 so that an update can end with it. The record is zeroed afterwards, so the caller must
// not read p or its cell again.
int32_t freeParticle(ChipRecord* p) {
  ChipFree(idOf(p));
  return 0;
}

// Inside the world bounds the chip lives on, its cell hidden off the screen bounds; outside it ends.
int32_t boundsTest(ChipRecord* p, Cell* c) {
  const int32_t* w = p->w;
  for (int k = 0; k < 3; ++k) {
    const int32_t v = w[CW_POS + k];
    // The limits themselves are inside. The return comes before the screen test because freeing
    // the particle has destroyed c.
    if (v < w[CW_WORLD_BOUNDS + 2 * k] || v > w[CW_WORLD_BOUNDS + 2 * k + 1]) return freeParticle(p);
  }
  // Needs the position ChipProject wrote this step. Hiding is not final: the next projection
  // within the depth range shows the cell again.
  if (c->x < w[CW_SCREEN_BOUNDS] || c->x > w[CW_SCREEN_BOUNDS + 1] || c->y < w[CW_SCREEN_BOUNDS + 2] ||
      c->y > w[CW_SCREEN_BOUNDS + 3])
    hide(c);
  drawModeHide(c);
  return 1;
}

// The occasional turn of the level-2 z angle.
void maybeTurn(ChipRecord* p) {
  // The new angle replaces the old one instead of adding to it, so the course changes abruptly.
  if (rnd(100) == 0) p->w[CW_ANGLE2 + 2] = rnd(65536);
}

using ChipFunc = int32_t (*)(ChipRecord*);
int32_t none(ChipRecord*) { return 0; }
// Records store indexes into these two tables, so reordering the entries would change what
// existing records do; new ones belong at the end.
constexpr ChipFunc kInit[] = {none, ChipEmit, ChipInitBillboard, ChipInitTrail, ChipInitTwinkle};
constexpr ChipFunc kUpdate[] = {none, ChipUpdateCamera, ChipUpdateBillboard, ChipUpdateTrail, ChipUpdateTwinkle};

// A kind outside the table returns 0, as entry 0 does. For an init kind that means failure, and
// ChipEmit gives the slot back.
template <size_t N>
int32_t run(const ChipFunc (&table)[N], int32_t kind, ChipRecord* r) {
  return kind >= 0 && size_t(kind) < N ? table[kind](r) : 0;
}

// The start position from the spawn shape: a sphere, a ring in two axes, or a box.
void spawnPosition(ChipRecord* p) {
  int32_t* w = p->w;
  // Each hex digit stands for an axis, x lowest: 0x011 is a ring in x and y, 0x110 in y and z,
  // 0x101 in z and x.
  const uint32_t f = uint32_t(w[CW_SHAPE]);
  auto range = [w](int k) {
    const int32_t lo = w[CW_SPAWN_MIN + k];
    // The span is taken in unsigned arithmetic, so limits that are far apart wrap instead of
    // overflowing.
    return int32_t(uint32_t(lo) + FIXrandom(uint32_t(w[CW_SPAWN_MAX + k]) - uint32_t(lo)));
  };
  auto mul = [](int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 16); };
  int32_t* pos = w + CW_POS;
  bool set[3] = {};
  // Must come first, because 0x111 would also match the masks of the ring cases below.
  if (f == 0x111) {
    const int32_t rx = range(0), ry = range(1), rz = range(2);
    const int32_t a = rnd(65536), b = rnd(65536);
    pos[0] = mul(mul(FIXcos(a), rx), FIXcos(b));
    pos[1] = mul(FIXsin(a), ry);
    pos[2] = mul(FIXsin(b), rz);
    set[0] = set[1] = set[2] = true;
  } else if ((f & 0xFFu) == 0x11u) {
    // The two radii are drawn separately, so even equal ranges scatter points over ellipses and
    // not on one circle.
    const int32_t rx = range(0), ry = range(1), a = rnd(65536);
    pos[0] = mul(FIXcos(a), rx);
    pos[1] = mul(FIXsin(a), ry);
    set[0] = set[1] = true;
  } else if ((f & 0xFF0u) == 0x110u) {
    const int32_t ry = range(1), rz = range(2), a = rnd(65536);
    pos[1] = mul(FIXcos(a), ry);
    pos[2] = mul(FIXsin(a), rz);
    set[1] = set[2] = true;
  } else if ((f & 0xF0Fu) == 0x101u) {
    const int32_t rz = range(2), rx = range(0), a = rnd(65536);
    pos[2] = mul(FIXcos(a), rz);
    pos[0] = mul(FIXsin(a), rx);
    set[2] = set[0] = true;
  }
  // Axes the shape left out take a plain value from their range, which gives a ring its thickness;
  // with no shape matched all three do, making a box.
  for (int k = 0; k < 3; ++k)
    if (!set[k]) pos[k] = range(k);
}
}  // namespace

ChipRecord* ChipGet(int32_t id) {
  if (id < 1 || id > CHIP_COUNT) return nullptr;
  // Even a lookup for reading raises the top, which keeps each record reached this way within the
  // sweeps.
  ChipState.top = std::max(ChipState.top, id);
  return &ChipTable[id - 1];
}

int32_t ChipNewSlot(int32_t parent) {
  const int32_t id = ChipState.hint;
  ChipRecord* r = ChipGet(id);
  // With the table full the hint is CHIP_COUNT + 1, so the lookup fails and 0 is returned.
  if (!r) return 0;
  r->w[CW_ID] = id;
  r->w[CW_EMITTER] = parent ? parent : id;
  r->w[CW_CELL] = -1;
  int32_t next = id + 1;
  while (next <= CHIP_COUNT && ChipTable[next - 1].w[CW_EMITTER] > 0) ++next;
  ChipState.hint = next;
  return id;
}

int ChipFree(int32_t id) {
  if (id < 0 || id > CHIP_COUNT) return 0;
  auto freeOne = [](int32_t i) {
    ChipRecord& r = ChipTable[i - 1];
    if (Cell* c = chipCell(r.w[CW_CELL])) {
      // The parameter slot number is stored in the cell, so it has to be released before the cell
      // goes.
      CELfreeExtPrm(c->extSlot);
      CELfree(r.w[CW_CELL]);
    }
    if (i < ChipState.hint) ChipState.hint = i;
    r = ChipRecord{};
  };
  const ChipRecord* r = ChipGet(id);
  // Id 0 must be tested first, as r is null then. A record whose emitter word is its own id is an
  // emitter and takes its particles with it.
  if (id == 0 || r->w[CW_EMITTER] == id) {
    int freed = 0;
    for (int32_t i = 1; i <= ChipState.top; ++i) {
      const int32_t e = ChipTable[i - 1].w[CW_EMITTER];
      if (e > 0 && (id == 0 || e == id)) {
        freeOne(i);
        freed = 1;
      }
    }
    if (id == 0) ChipState.top = 0;
    return freed;
  }
  // The slot is already free, so there is nothing to release.
  if (r->w[CW_EMITTER] <= 0) return 0;
  freeOne(id);
  return 1;
}

// Records above the top are free, so the sweeps stop there (an empty table costs nothing); records taken
// during a sweep raise the top before the sweep reaches them.
uint32_t ChipStep() {
  uint32_t result = 0;
  for (int32_t id = 1; id <= ChipState.top; ++id) {
    ChipRecord* r = &ChipTable[id - 1];
    // Emitter updates get a pass of their own so that a camera moved in this step is in place
    // before any particle is projected.
    if (r->w[CW_EMITTER] == id) result |= uint32_t(run(kUpdate, r->w[CW_EMITTER_UPDATE], r));
  }
  for (int32_t id = 1; id <= ChipState.top; ++id) {
    ChipRecord* r = &ChipTable[id - 1];
    int32_t* w = r->w;
    if (w[CW_EMITTER] <= 0) continue;
    if (w[CW_EMITTER] != id) {
      result |= uint32_t(run(kUpdate, w[CW_PARTICLE_UPDATE], r));
      continue;
    }
    // With interval 3 the timer reads 1, 2, 3 and the emitter fires on the third step; an interval
    // of 0 fires on each step.
    if (w[CW_TIMER] < w[CW_INTERVAL]) ++w[CW_TIMER];
    if (w[CW_TIMER] >= w[CW_INTERVAL]) {
      // A particle placed in a higher slot is still updated in this sweep; one placed in a lower
      // slot waits for the next step.
      for (int32_t k = 0; k < w[CW_EMIT_COUNT]; ++k) run(kInit, w[CW_EMIT_KIND], r);
      w[CW_TIMER] = 0;
    }
  }
  return result;
}

void ChipWarmUp(int32_t steps) {
  for (int32_t k = 0; k < std::min<int32_t>(steps, CHIP_WARMUP_MAX); ++k) ChipStep();
}

int32_t ChipTakeCell(int32_t emitter) {
  ChipRecord* e = ChipGet(emitter);
  if (!e) return -1;
  int32_t* w = e->w;
  const int32_t start = w[CW_CELL_START], step = w[CW_CELL_STEP];
  const int32_t end = std::min<int32_t>(w[CW_CELL_END], SCN_CELLS);
  // The search resumes at the cell last handed out, which is taken again if it has become free.
  // The initial -1 is lifted to the range start.
  int32_t c = std::max(w[CW_CELL], start);
  if (c >= end) c = start;
  const int32_t begin = c;
  // A start the steps never come back to would search for ever: every reachable cell is seen within
  // one pass over the table.
  for (int32_t i = 0; i <= SCN_CELLS; ++i) {
    if (c >= 0 && c < end && !CellTable[c]) {
      // A failed allocation ends the search instead of trying further cells.
      if (!CELalloc(c)) return -1;
      w[CW_CELL] = c;
      return c;
    }
    c = int32_t(uint32_t(c) + uint32_t(step));
    // Wraps at either end, so a negative or overflowing step also returns to the start. With start
    // 100, step 4, end 112 and last cell 108, the order is 108, 100, 104.
    if (c >= end || c < start) c = start;
    if (c == begin) break;
  }
  return -1;
}

int ChipResetCamera(ChipRecord*) {
  D3DGLsetScreenScale(0.0f, 0.0f, 1.0f, 1.0f, 5000.0f);
  D3DGLsetFov(1.0f);
  return 1;
}

int ChipCameraFromRecord(ChipRecord* r) {
  const int32_t* w = r->w;
  const int32_t yaw = w[CW_ANGLE1], pitch = w[CW_ANGLE1 + 1], d = w[CW_MAG1];
  // The camera sits at the record's position plus a vector of length d. Two 16.16 factors need a
  // shift by 32, the single one in y a shift by 16. With both angles 0 the whole distance lies
  // along z.
  const int64_t x = ((int64_t(FIXcos(yaw)) * FIXsin(pitch) * d) >> 32) + w[CW_POS];
  const int64_t y = ((int64_t(d) * FIXsin(yaw)) >> 16) + w[CW_POS + 1];
  const int64_t z = ((int64_t(FIXcos(pitch)) * FIXcos(yaw) * d) >> 32) + w[CW_POS + 2];
  const Vec3D pos{float(x) / 256.0f, float(y) / 256.0f, float(z) / 256.0f};
  // Turns 65536 units per turn into radians, so 16384 is a quarter turn.
  constexpr float kUnit = 6.2831855f / 65536.0f;
  const Vec3D angles{float(w[CW_ANGLE1]) * kUnit, float(w[CW_ANGLE1 + 1]) * kUnit, float(w[CW_ANGLE1 + 2]) * kUnit};
  D3DGLsetCamera(&pos, float(d) / 256.0f, &angles);
  return 1;
}

int32_t ChipProject(ChipRecord* r) {
  const int32_t* w = r->w;
  const D3DGLCamera& cam = D3DGLcam;
  const Vec3D point{float(w[CW_POINT]) / 256.0f, float(w[CW_POINT + 1]) / 256.0f, float(w[CW_POINT + 2]) / 256.0f};
  Vec3D view, proj, proj2;
  MAT3DtransformPoint(&view, &point, &cam.view);
  MAT3DprojectPoint(&proj, &view, &cam.projection);
  // A point one unit to the side at the same view depth; its projected x shows how large one unit
  // appears there and drives the cell scale.
  const Vec3D side{1.0f, 0.0f, view.z};
  MAT3DprojectPoint(&proj2, &side, &cam.projection);
  const float x = cam.scaleX * proj.x * 800.0f + float(cam.originX);
  const float y = cam.scaleY * proj.y * 600.0f + float(cam.originY);
  const float x2 = cam.scaleX * proj2.x * 800.0f + float(cam.originX);
  const float z = proj.z;
  const bool inDepth = z >= -1.0f && z <= 1.0f;
  int32_t depth = INT32_MIN;
  bool first = true;
  const int32_t from = std::max(w[CW_CELL_START], 0), to = std::min<int32_t>(w[CW_CELL_END], SCN_CELLS);
  for (int32_t n = from; n < to; ++n) {
    Cell* c = CellTable[n];
    if (!c) continue;
    if (inDepth) {
      // Projected coordinates are relative to the centre of an 800 by 600 screen, hence 400 and
      // 300.
      c->x = truncS32(x + 400.0f);
      c->y = truncS32(y + 300.0f);
      const int32_t mid = w[CW_DEPTH_MID];
      // Each half of the depth range has its own slope from the middle value. With mid 100, far
      // 200 and near 0, depth 0.5 gives 150 and depth -0.5 gives 50.
      c->z = z >= 0.0f ? mid + truncS32(float(int64_t(w[CW_DEPTH_FAR]) - mid) * z)
                       : mid - truncS32(float(int64_t(w[CW_DEPTH_NEAR]) - mid) * z);
      // An x2 of 400 with a depth scale of 65536 gives 32768.
      c->scale[0] = c->scale[1] = truncS32(x2 * float(w[CW_DEPTH_SCALE]) / 800.0f);
      c->shown = 1;
      c->dirty = 1;
    } else {
      // Outside the depth range the old position and scale remain; only visibility changes.
      hide(c);
    }
    drawModeHide(c);
    if (first) depth = truncS32(z * 65536.0f);
    first = false;
  }
  return depth;
}

// Works from level 3 down, so an acceleration reaches the position in the same step: from rest
// with acceleration 10, velocity and position are 10 and 10, then 20 and 30.
int ChipMove(ChipRecord* r) {
  int32_t* w = r->w;
  // Force, drift and offset are read from the live emitter and not from the particle's copy, so
  // changing the emitter affects particles already in flight.
  const ChipRecord& e = emitterOf(r);
  // Level 3 into level 2.
  add(w[CW_MAG2], w[CW_MAG3]);
  if (w[CW_JIT_MAG2]) add(w[CW_MAG2], rnd(w[CW_JIT_MAG2]));
  for (int k = 0; k < 3; ++k) {
    add(w[CW_VEL + k], w[CW_ACCEL + k]);
    if (w[CW_JIT_VEL + k]) add(w[CW_VEL + k], rnd(w[CW_JIT_VEL + k]));
    add(w[CW_VEL + k], e.w[CW_FORCE + k]);
    add(w[CW_ANGLE2 + k], w[CW_ANGLE3 + k]);
    if (w[CW_JIT_ANGLE2 + k]) add(w[CW_ANGLE2 + k], rnd(w[CW_JIT_ANGLE2 + k]));
    const uint32_t b = axisByte(w[CW_FLAGS3], k);
    if (directed(b)) add(w[CW_VEL + k], through(b, w[CW_MAG3], w + CW_ANGLE3));
  }
  // Level 2 into level 1.
  add(w[CW_MAG1], w[CW_MAG2]);
  add(w[CW_MAG1], rnd(w[CW_JIT_MAG1]));
  for (int k = 0; k < 3; ++k) {
    add(w[CW_POS + k], w[CW_VEL + k]);
    add(w[CW_POS + k], rnd(w[CW_JIT_POS + k]));
    add(w[CW_POS + k], e.w[CW_DRIFT + k]);
    add(w[CW_ANGLE1 + k], w[CW_ANGLE2 + k]);
    add(w[CW_ANGLE1 + k], rnd(w[CW_JIT_ANGLE1 + k]));
    const uint32_t b = axisByte(w[CW_FLAGS2], k);
    // Uses the level-2 magnitude and angles as just updated above.
    if (directed(b)) add(w[CW_POS + k], through(b, w[CW_MAG2], w + CW_ANGLE2));
  }
  // The point to project.
  for (int k = 0; k < 3; ++k) {
    // Rebuilt from the position each step, so the offset and the level-1 vector never accumulate
    // in it.
    w[CW_POINT + k] = w[CW_POS + k];
    add(w[CW_POINT + k], e.w[CW_OFFSET + k]);
    const uint32_t b = axisByte(w[CW_FLAGS1], k);
    if (directed(b)) add(w[CW_POINT + k], through(b, w[CW_MAG1], w + CW_ANGLE1));
  }
  return 1;
}

int32_t ChipEmit(ChipRecord* emitter) {
  // The record copy below overwrites the words set here, but the emitter word stays right because
  // the source holds the same value.
  const int32_t id = ChipNewSlot(emitter->w[CW_EMITTER]);
  ChipRecord* p = ChipGet(id);
  if (!p) return 0;
  *p = *emitter;
  p->w[CW_ID] = id;
  // The copied word is the emitter's last cell, which belongs to another particle: freeing a particle
  // that got no cell must not destroy it.
  p->w[CW_CELL] = -1;
  // Needs the copied shape and range words, so it cannot come before the copy.
  spawnPosition(p);
  if (run(kInit, p->w[CW_INIT_KIND], p)) return 1;
  // Without this a particle that got no cell would keep its slot.
  ChipFree(id);
  return 0;
}

int32_t ChipInitBillboard(ChipRecord* p) {
  Cell* c = takeParticleCell(p);
  if (!c) return 0;
  showSurface(p->w[CW_CELL], c, p->w[CW_SURF], p->w[CW_FRAME]);
  p->w[CW_ANGLE1 + 2] = rnd(65536);
  // ChipMove has not run yet, so the point has to be filled in by hand before the first
  // projection.
  std::memcpy(p->w + CW_POINT, p->w + CW_POS, 3 * sizeof(int32_t));
  depthFade(p);
  return 1;
}

int32_t ChipInitTrail(ChipRecord* p) {
  Cell* c = takeParticleCell(p);
  if (!c) return 0;
  const uint32_t h = CELallocExtPrm(uint32_t(p->w[CW_CELL]));
  c->extSlot = h;
  c->extEffect = TRAIL_EFFECT;
  const int32_t init[][2] = {{1, TRAIL_COLOUR}, {6, 1}, {7, 0}, {8, 0}};
  for (const auto& kv : init) CELopExtPrm(h, kv[0], kv[1], 0);
  c->alphaMode = 0;
  c->alpha = 255;
  const int32_t a = rnd(65536);
  p->w[CW_ANGLE1 + 2] = a;
  // The magnitude is taken in 64 bits, since negating INT32_MIN would overflow in 32.
  const uint32_t speed = uint32_t(p->w[CW_VEL + 1] < 0 ? -int64_t(p->w[CW_VEL + 1]) : p->w[CW_VEL + 1]);
  // Sideways speed is drawn from up to about an eighth of the vertical speed and split over x and
  // z by the random angle.
  p->w[CW_VEL] = int32_t((int64_t(FIXrandom(speed) / 8) * FIXcos(a)) >> 16);
  p->w[CW_VEL + 2] = int32_t((int64_t(FIXrandom(speed) / 8) * FIXsin(a)) >> 16);
  ChipProject(p);
  if (int32_t* prm = slotParams(c)) {
    // All five points start where the particle is, so the band begins with no length and grows as
    // the particle moves.
    for (const int i : {2, 4, 9, 11, 13}) prm[i] = c->x;
    for (const int i : {3, 5, 10, 12, 14}) prm[i] = c->y;
  }
  return 1;
}

int32_t ChipInitTwinkle(ChipRecord* p) {
  Cell* c = takeParticleCell(p);
  if (!c) return 0;
  showSurface(p->w[CW_CELL], c, p->w[CW_SURF], p->w[CW_FRAME]);
  const int32_t a = rnd(65536);
  p->w[CW_ANGLE1 + 2] = a;
  const uint32_t speed = uint32_t(p->w[CW_VEL + 1] < 0 ? -int64_t(p->w[CW_VEL + 1]) : p->w[CW_VEL + 1]);
  // The sideways speed can reach about twice the vertical one, far wider than a trail's.
  p->w[CW_VEL] = int32_t((int64_t(FIXrandom(speed)) * FIXcos(a) * 2) >> 16);
  p->w[CW_VEL + 2] = int32_t((int64_t(FIXsin(a)) * FIXrandom(speed) * 2) >> 16);
  // The first angle has served its purpose as the direction; the roll gets a fresh one, unrelated
  // to the flight path.
  p->w[CW_ANGLE1 + 2] = rnd(65536);
  // A random start keeps particles born together from pulsing together.
  p->w[CW_PHASE] = rnd(65536);
  ChipProject(p);
  return 1;
}

int32_t ChipUpdateCamera(ChipRecord* e) { return ChipCameraFromRecord(e); }

int32_t ChipUpdateBillboard(ChipRecord* p) {
  Cell* c = chipCell(p->w[CW_CELL]);
  // The cell can disappear independently of the particle, for instance through an erase command;
  // the particle then ends too.
  if (!c) return freeParticle(p);
  ChipMove(p);
  // Coming after the move, a turn first shows in the next step.
  maybeTurn(p);
  depthFade(p);
  return boundsTest(p, c);
}

int32_t ChipUpdateTrail(ChipRecord* p) {
  Cell* c = chipCell(p->w[CW_CELL]);
  if (!c) return freeParticle(p);
  ChipMove(p);
  ChipProject(p);
  if (int32_t* prm = slotParams(c)) {
    // The band runs from where the particle was four steps ago to where it is now.
    constexpr int kChain[][2] = {{2, 9}, {9, 11}, {11, 13}, {13, 4}};
    // The oldest point is overwritten first. In the reverse order the newest position would be
    // copied down the whole chain.
    for (const auto& m : kChain) {
      prm[m[0]] = prm[m[1]];
      prm[m[0] + 1] = prm[m[1] + 1];
    }
    prm[4] = c->x;
    prm[5] = c->y;
  }
  return boundsTest(p, c);
}

int32_t ChipUpdateTwinkle(ChipRecord* p) {
  Cell* c = chipCell(p->w[CW_CELL]);
  if (!c) return freeParticle(p);
  ChipMove(p);
  maybeTurn(p);
  ChipProject(p);
  add(p->w[CW_PHASE], rnd(512));
  // The sine swings the alpha around 127: a sine of 0 gives 127, one half gives 64 + 127 = 191 and
  // one gives 255.
  c->alpha = int16_t(FIXsin(p->w[CW_PHASE]) >> 9) + 127;
  return boundsTest(p, c);
}

void ChipReset() {
  SCRclearTable(ChipTable);
  // Hint and top must be reset together with the table: a stale hint would pass over free slots,
  // and a stale top would make the sweeps walk empty records.
  ChipState = {1, 0, 0};
}
