/*
 * Keeps the picture names of the surfaces, shows and hides cells, files clip rectangles, finds the
 * pixel under the mouse and starts tasks in other script files. The functions work on tables
 * shared with the composition and the interpreter, and a null entry in CellTable means that the
 * cell does not exist. Changing a show flag marks the cell dirty. CELreset restores the tables and
 * also clears the cell-table builder and the effect parameter slots.
 */
#include <cstring>

#include "scene/scene.h"
#include "scene/extprm.h"
#include "scene/internal.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/text.h"

char SurfNameTable[SURF_NAME_COUNT][SURF_NAME_BYTES];
CELHooks CELHook;

namespace {
// The file part of a '\'-separated name, stepping by characters.
const char* baseName(const char* name) {
  const char* base = name;
  // Stepping by whole characters keeps the second byte of a two-byte character from being taken
  // for a separator.
  for (const char* p = name; *p; p += SCRcharLen(p))
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

// Scales are 16.16 fixed point: 100 at scale 32768 gives 50. The 64-bit product cannot overflow.
int64_t scaled(int32_t v, int32_t scale) { return int64_t(v) * scale / 65536; }
}  // namespace

Cell* CELcell(int32_t n) { return n >= 0 && n < SCR_CELL_COUNT ? CellTable[n] : nullptr; }

int CELrecordName(int32_t n, int32_t step, const char* name) {
  if (n < 0 || n >= SURF_NAME_COUNT || step >= SURF_NAME_STEPS || !name) return 0;
  const char* base = baseName(name);
  if (step < 0) {
    SCRcopyText(SurfNameTable[n], SURF_NAME_BYTES, base, std::strlen(base));
    return 1;
  }
  // Step 2 owns bytes 32 to 47 of the record. The field is cleared first so that no tail of a
  // longer name remains.
  char* field = SurfNameTable[n] + step * SURF_NAME_STEP_BYTES;
  std::memset(field, 0, SURF_NAME_STEP_BYTES);
  SCRcopyText(field, SURF_NAME_STEP_BYTES, base, std::strlen(base));
  return 1;
}

void CELclearName(int32_t n) {
  if (n >= 0 && n < SURF_NAME_COUNT) std::memset(SurfNameTable[n], 0, SURF_NAME_BYTES);
}

int CELshowGroup(int32_t mode, uint32_t mask, int32_t show, int32_t push) {
  for (int32_t n = 0; n < SCN_CELLS; ++n) {
    Cell* c = CellTable[n];
    if (!c) continue;
    if ((mode == 0 && !(c->groupMask & mask)) || (mode == 1 && !(c->redrawMask & mask))) continue;
    uint32_t shown = c->shown;
    if (show > 0) {
      shown = 1;
    } else if (show == 0) {
      shown = 0;
    } else if (c->showDepth > 0 && c->showDepth <= 3) {
      // Popping an empty stack leaves the flag as it was.
      shown = c->showStack[--c->showDepth];
    }
    // The push comes after the pop and saves the flag from before this call, so a pop with push
    // swaps the flag with the top entry. A fourth push is dropped.
    if (push && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
    if (shown != c->shown) {
      c->shown = shown;
      c->dirty = 1;
    }
  }
  return 1;
}

int32_t CELsetClip(int32_t n, const DXGLRect& r) {
  int32_t i = 0;
  while (i < ClipTable.count) {
    const DXGLRect& e = ClipTable.rect[i];
    if (e.left == r.left && e.top == r.top && e.right == r.right && e.bottom == r.bottom) break;
    ++i;
  }
  if (i == ClipTable.count) {
    // A full table returns before the cell is touched, so it keeps its former clip.
    if (ClipTable.count >= CLIP_COUNT) return -1;
    ClipTable.rect[ClipTable.count++] = r;
  }
  if (Cell* c = CELcell(n)) c->clipIndex = uint32_t(i);
  return i;
}

uint32_t CELhitTestAt(int32_t n, int32_t mx, int32_t my) {
  const Cell* c = CELcell(n);
  if (!c || mx < 0 || mx > 799 || my < 0 || my > 599) return 0;
  const DXGLSurf* s = DXGLgetSurf(uint32_t(c->srcSurf));
  const int32_t sx = c->scale[0], sy = c->scale[1];
  if (!s || c->srcSurf < 0 || sx == 0 || sy == 0) return 0;
  // The origin is scaled along with the picture, since it is the source point that sits at the
  // cell's x and y.
  const int64_t ox = scaled(c->origin[0], sx), oy = scaled(c->origin[1], sy);
  if (mx < c->x - ox || mx >= c->x + scaled(c->srcRect[2] - c->origin[0], sx)) return 0;
  if (my < c->y - oy || my >= c->y + scaled(c->srcRect[3] - c->origin[1], sy)) return 0;
  // Maps the screen point back into the source: at scale 131072, a point 10 pixels right of the
  // cell's left edge is source column 5.
  const int64_t u = c->srcRect[0] + (mx - c->x + ox) * 65536 / sx;
  const int64_t v = c->srcRect[1] + (my - c->y + oy) * 65536 / sy;
  // The source rectangle may reach past the surface; nothing is there to hit.
  if (u < 0 || v < 0 || u >= s->width || v >= s->height) return 0;
  const uint8_t* px = DXGLlockSurf(uint32_t(c->srcSurf), 1);
  if (!px) return 0;
  px += v * s->pitch + u * s->bytesPerPixel;
  uint32_t value = 0;
  if (s->bytesPerPixel == 4) value = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
  else if (s->bytesPerPixel == 3) value = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16;
  else if (s->bytesPerPixel == 2) value = uint32_t(px[0]) | uint32_t(px[1]) << 8;
  return value - c->colourKey;
}

uint32_t CELhitTest(int32_t n) {
  if (!ScrHook.mouseX || !ScrHook.mouseY) return 0;
  return CELhitTestAt(n, ScrHook.mouseX(), ScrHook.mouseY());
}

uint32_t CELstartTaskExt(int32_t n, const char* script, const char* label, int required) {
  char name[260];
  // The 4 bytes held back leave room for the extension appended below.
  SCRcopyText(name, sizeof name - 4, script, std::strlen(script));
  // The extension is the part from the last '.' that no folder separator follows.
  char* dot = nullptr;
  for (char* p = name; *p; p += SCRcharLen(p)) {
    // A separator cancels an earlier dot, so in a.b\c the dot belongs to the folder and nothing is
    // cut.
    if (*p == '.') dot = p;
    else if (*p == '\\' || *p == ':' || *p == '/') dot = nullptr;
  }
  if (dot) *dot = 0;
  SCRnormPath(name);
  std::strcat(name, ".vqs");
  // The current slot is switched only while the task is started; the caller's own script must find
  // its slot again afterwards.
  const int32_t keep = ScrCurSlot;
  uint32_t target = 0;
  const int32_t slot = SCRfindExtLabel(label, name, &target, required);
  if (slot >= 0) {
    ScrCurSlot = slot;
    CELstartTask(n, SCRslotBaseName(slot), target);
  }
  ScrCurSlot = keep;
  return slot >= 0 ? target : 0;
}

void CELreset() {
  ClipTable = {};
  // Entry 0 is the full screen, so CELsetClip with that rectangle returns 0.
  ClipTable.rect[0] = {0, 0, 800, 600};
  ClipTable.count = 1;
  std::memset(SurfNameTable, 0, sizeof SurfNameTable);
  CELresetBuilder();
  CELresetExtPrm();
}
