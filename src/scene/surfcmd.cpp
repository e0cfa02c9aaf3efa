// The surface commands: thin adapters from script arguments to the display layer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "compose/compose.h"
#include "display/display.h"
#include "display/image.h"
#include "display/rebuild_log.h"
#include "scene/commands.h"
#include "scene/scene.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

namespace {
// Each handler reads its script arguments in order, checks the surface number and passes the work
// to the display layer. A recorded file name runs alongside the surfaces: loads record it,
// creating or erasing a surface clears it, and SCRcomSChk compares it with a name from the script.
// Most handlers return during a replay, after reading their arguments and before touching a
// surface.
enum : size_t { NAME_CAP = 260 };

// A command accepts the surface numbers of the display table; the memory-placement bits pass.
bool surfValid(int32_t n) { return (uint32_t(n) & SurfIdMask) <= SCN_SURF_LIMIT; }
// Display calls take the number with its placement bits. The name functions take this bare index,
// so both spellings of a surface share one name.
uint32_t surfIndex(int32_t n) { return uint32_t(n) & SurfIdMask; }
// A script naming the composition frame reaches the frame being shown.
int32_t frameOut(int32_t n) { return n == int32_t(SurfFrame) ? n + int32_t(FrameOutIndex) : n; }

// buf must hold NAME_CAP bytes, since the name is read and then normalised in place.
void readPath(ScrArgs& a, char* buf) {
  a.str(buf, NAME_CAP);
  SCRnormPath(buf);
}

// The step a layered load writes its name into: the loads logged for a registered surface so far.
int32_t layerStep(uint32_t surf) {
  // A surface without a log slot gets step 0, the same as a first layer.
  const int slot = DXGLlogSlot(surf);
  if (slot < 0) return 0;
  // A count of 3 gives step 2. The cast comes before the subtraction, so a count of 0 becomes -1
  // and is raised to 0 instead of wrapping.
  return std::max<int32_t>(int32_t(SurfRebuildLog.count[slot]) - 1, 0);
}

// Without the resolver hook the names are compared as text, ignoring case. With it, both must
// resolve, to the same path and the same number; a name that fails to resolve matches nothing.
bool sameName(const char* held, const char* given) {
  if (!CELHook.resolveGraph) return SCRequalNoCase(held, given);
  char a[NAME_CAP], b[NAME_CAP];
  int32_t pa = -1, pb = -1;
  const int ra = CELHook.resolveGraph(held, a, sizeof a, &pa), rb = CELHook.resolveGraph(given, b, sizeof b, &pb);
  return ra && rb && pa == pb && SCRequalNoCase(a, b);
}
}  // namespace

void SCRcomSInit(ScrArgs&) {
  if (SCRinReplay()) return;
  for (uint32_t n = 0; n <= 993; ++n) DXGLreleaseSurf(n);
  // The names go with the surfaces, so none stays behind for a surface that is gone.
  std::memset(SurfNameTable, 0, sizeof SurfNameTable);
}

void SCRcomSChk(ScrArgs& a) {
  const int32_t var = a.calc(-1), n = a.calc(0);
  char name[NAME_CAP];
  a.str(name, sizeof name);
  // During a replay the register keeps its value; no 0 is written.
  if (SCRinReplay() || var < 0) return;
  int32_t result = 0;
  if (n >= 0 && n <= SCN_SURF_LIMIT && DXGLgetSurf(uint32_t(n))) {
    // With no name given, the question is only whether the surface exists.
    if (!name[0]) {
      result = 1;
    } else {
      // The surface holds the picture when both names lead to the same file.
      char held[SURF_NAME_BYTES + 1] = {};
      // The buffer is one byte longer than a table entry and zeroed, so a name filling the whole
      // entry is still terminated. A number past the name table leaves held empty and the result
      // 0.
      if (n < SURF_NAME_COUNT) std::memcpy(held, SurfNameTable[n], SURF_NAME_BYTES);
      SCRnormPath(name);
      result = held[0] && sameName(held, name) ? 1 : 0;
    }
  }
  SCRsetReg(var, result);
}

void SCRcomSMake(ScrArgs& a) {
  const int32_t n = a.calc(0), w = a.calc(0), h = a.calc(0), mode = a.calc(0);
  if (SCRinReplay() || !surfValid(n)) return;
  // Mode 0 passes no flags, 1 and 2 both mean system memory, and any other value is passed on as
  // the flags themselves.
  const uint32_t flags = mode == 0 ? 0u : (mode == 1 || mode == 2) ? DXGLCapsSystemMem : uint32_t(mode);
  DXGLcreateSurf(uint32_t(n), w, h, flags);
  // A newly made surface holds no picture, so the name of an earlier load must not remain.
  CELclearName(int32_t(surfIndex(n)));
}

void SCRcomLoadPic(ScrArgs& a) {
  const int32_t n = a.calc(0);
  char file[NAME_CAP];
  readPath(a, file);
  const int32_t flags = a.calc(0);
  if (SCRinReplay() || !surfValid(n)) return;
  DXGLloadSurf(uint32_t(n), file, uint32_t(flags));
  CELrecordName(int32_t(surfIndex(n)), -1, file);
}

void SCRcomSSize(ScrArgs& a) {
  const int32_t n = a.calc(0), varW = a.calc(-1), varH = a.calc(-1);
  if (SCRinReplay()) return;
  // A surface that is invalid or does not exist reports 0 by 0.
  const DXGLSurf* s = surfValid(n) ? DXGLgetSurf(uint32_t(n)) : nullptr;
  SCRsetReg(varW, s ? s->width : 0);
  SCRsetReg(varH, s ? s->height : 0);
}

void SCRcomLoadPicAdd(ScrArgs& a) {
  const int32_t n = a.calc(0), x = a.calc(0), y = a.calc(0);
  char file[NAME_CAP];
  readPath(a, file);
  const int32_t key = a.calc(-1), flags = a.calc(0);
  if (SCRinReplay() || !surfValid(n)) return;
  DXGLloadSurfAdjust(uint32_t(n), x, y, file, uint32_t(flags), uint32_t(key));
  // The step is computed after the load because layerStep subtracts one from the logged count.
  CELrecordName(int32_t(surfIndex(n)), layerStep(surfIndex(n)), file);
}

void SCRcomLoadPicAddA(ScrArgs& a) {
  const int32_t n = a.calc(0), m = a.calc(0), x = a.calc(0), y = a.calc(0);
  char colour[NAME_CAP], alpha[NAME_CAP];
  readPath(a, colour);
  readPath(a, alpha);
  if (SCRinReplay() || !surfValid(n) || !surfValid(m)) return;
  DXGLloadSurfAlpha(uint32_t(n), uint32_t(m), x, y, colour, alpha, 0);
  CELrecordName(int32_t(surfIndex(n)), layerStep(surfIndex(n)), colour);
  CELrecordName(int32_t(surfIndex(m)), layerStep(surfIndex(m)), alpha);
}

// Operation 0 clears the given bits, 2 toggles them and -1 stores the mode in the register
// numbered by bits; any other value sets them. With mode 5 and bits 4, clearing or toggling gives
// 1 and setting leaves 5.
void SCRcomSMode(ScrArgs& a) {
  const int32_t n = a.calc(0), bits = a.calc(0), op = a.calc(0);
  DXGLSurf* s = surfValid(n) ? DXGLgetSurf(uint32_t(n)) : nullptr;
  if (!s) return;
  if (op == 0) s->mode &= ~uint32_t(bits);
  else if (op == 2) s->mode ^= uint32_t(bits);
  else if (op == -1) SCRsetReg(bits, int32_t(s->mode));
  else s->mode |= uint32_t(bits);
}

void SCRcomSErase(ScrArgs& a) {
  const int32_t n = a.calc(0);
  if (SCRinReplay()) return;
  // A negative number erases every surface that has a place in the name table.
  if (n < 0) {
    for (int32_t i = 0; i < SURF_NAME_COUNT; ++i) {
      DXGLreleaseSurf(uint32_t(i));
      CELclearName(i);
    }
  } else if (surfValid(n)) {
    DXGLreleaseSurf(uint32_t(n));
    CELclearName(int32_t(surfIndex(n)));
  }
}

void SCRcomSFillR(ScrArgs& a) {
  const int32_t n = frameOut(a.calc(0)), x = a.calc(0), y = a.calc(0);
  int32_t w = a.calc(0), h = a.calc(0);
  const int32_t colour = a.calc(0);
  const DXGLSurf* s = surfValid(n) ? DXGLgetSurf(uint32_t(n)) : nullptr;
  if (SCRinReplay() || !s) return;
  // A negative size reaches to the surface's edge: width 640 with x 100 gives w 540, so the right
  // side is 640.
  if (w < 0) w = s->width - x;
  if (h < 0) h = s->height - y;
  const DXGLRect r{x, y, x + w, y + h};
  DXGLfillRect(uint32_t(n), &r, uint32_t(colour) & 0xFFFFFFu);
}

void SCRcomSCopy(ScrArgs& a) {
  const int32_t dst = a.calc(0), src = frameOut(a.calc(0));
  if (SCRinReplay() || !surfValid(dst) || !surfValid(src)) return;
  const DXGLSurf* s = DXGLgetSurf(uint32_t(src));
  const DXGLSurf* d = DXGLgetSurf(uint32_t(dst));
  if (!s || !d) return;
  // One rectangle serves both sides, so nothing is scaled: 640x480 onto 320x240 copies the top
  // left 320x240.
  const DXGLRect r{0, 0, std::min(s->width, d->width), std::min(s->height, d->height)};
  DXGLbltAll(uint32_t(src), &r, uint32_t(dst), &r, PLT_NO_KEY);
}

void SCRcomSCopyR(ScrArgs& a) {
  const int32_t dst = a.calc(0), dx = a.calc(0), dy = a.calc(0), src = frameOut(a.calc(0));
  const int32_t sx = a.calc(0), sy = a.calc(0), w = a.calc(0), h = a.calc(0);
  if (SCRinReplay() || !surfValid(dst) || !surfValid(src)) return;
  const DXGLRect sr{sx, sy, sx + w, sy + h}, dr{dx, dy, dx + w, dy + h};
  DXGLblt(uint32_t(src), &sr, uint32_t(dst), &dr, PLT_NO_KEY);
}

void SCRcomSPrintf(ScrArgs& a) {
  int32_t v[11];
  for (int32_t& x : v) x = a.calc(0);
  v[0] = frameOut(v[0]);
  char format[1024];
  a.str(format, sizeof format);
  // All 16 values are read whatever the format uses, because the hook is told there are 16.
  int32_t p[16];
  for (int32_t& x : p) x = a.calc(0);
  const DXGLSurf* s = surfValid(v[0]) ? DXGLgetSurf(uint32_t(v[0])) : nullptr;
  if (SCRinReplay() || !s || !CELHook.printToSurface) return;
  CELHook.printToSurface(uint32_t(v[0]), 0, 0, v[1], v[2], s->width, s->height, 1, v[3], v[4], v[5], 1, v[6], v[7],
                         v[8], v[9], v[10], format, p, 16);
}
