// The software cursors, drawn on a copy of the composed frame (surface 1003) so that the
// composition frame never has to be cleaned of them.
#include <algorithm>
#include <cstring>

#include "compose/compose.h"
#include "display/display.h"

CursorFrame CursorAnimTable[CURSOR_KINDS][CURSOR_FRAMES];
CursorAnimRec CursorAnimState[CURSOR_KINDS];

namespace {
// What was drawn last tick: kind, frame and position of each cursor (kind -1: none).
struct Shown {
  int32_t kind, frame, x, y;
  bool operator==(const Shown&) const = default;
};
Shown LastShown[2], NowShown[2];

void initTable() {
  std::memset(CursorAnimTable, 0, sizeof CursorAnimTable);
  for (int32_t f = 0; f < 4; ++f) CursorAnimTable[0][f] = {8, 0, 32 * f, 64, 32, 32, 3, 3};
  CursorAnimTable[0][3].step = -4;

  static const int32_t x1[14] = {96, 128, 96, 64, 32, 0, 32, 64, 96, 128, 160, 192, 160, 128};
  static const int32_t dx1[14] = {0, 1, 2, 1, 0, -1, -2, -2, -2, -1, 0, 1, 2, 2};
  static const int32_t x2[14] = {0, 32, 64, 96, 64, 32, 0, 32, 64, 96, 64, 32, 0, 32};
  static const int32_t dy2[14] = {0, 1, 3, 2, 0, -4, -2, -3, 0, -1, 0, 2, 3, 4};
  static const int32_t t2[14] = {8, 4, 4, 8, 8, 8, 8, 4, 4, 8, 8, 8, 8, 4};
  static const int32_t t3[14] = {5, 3, 3, 5, 5, 5, 5, 3, 3, 5, 5, 5, 5, 3};
  for (int32_t f = 0; f < 14; ++f) {
    CursorAnimTable[1][f] = {6, 0, x1[f], 0, 32, 32, dx1[f], 0};
    CursorAnimTable[2][f] = {t2[f], 0, x2[f], 32, 32, 32, 0, dy2[f]};
    CursorAnimTable[3][f] = {t3[f], 0, x2[f], 32, 32, 32, 0, dy2[f]};
  }
  for (int32_t k = 1; k <= 3; ++k) CursorAnimTable[k][13].step = -12;
}

[[maybe_unused]] const bool TableReady = (initTable(), true);

bool cursorSurfaces() { return DXGLgetSurf(SurfCursor) && DXGLgetSurf(SurfCursorWork); }

// Saves the frame under the cursor, draws the cursor over it in the work surface and puts the
// result on the output frame; every copy is clipped to its surfaces.
void drawFrame(const CursorFrame& f, int32_t x, int32_t y) {
  if (f.width <= 0 || f.height <= 0) return;
  const DXGLRect d{x, y, x + f.width, y + f.height};
  const DXGLRect s{f.srcX, f.srcY, f.srcX + f.width, f.srcY + f.height};
  DXGLblt(SurfFrame, &d, SurfCursorWork, &s, PLT_NO_KEY);
  DXGLblt(SurfCursor, &s, SurfCursorWork, &s, 0x00FF00);
  if (FrameOutIndex == 0) {
    if (const DXGLSurf* frame = DXGLgetSurf(SurfFrame)) {
      const DXGLRect all{0, 0, frame->width, frame->height};
      DXGLblt(SurfFrame, &all, SurfFrameOut, &all, PLT_NO_KEY);
    }
    FrameOutIndex = 1;
  }
  DXGLblt(SurfCursorWork, &s, SurfFrameOut, &d, PLT_NO_KEY);
  CursorDrawn = 1;
}

void showCursor(int slot, int32_t kind, int32_t x, int32_t y) {
  const CursorFrame& f = APPstepCursor(kind, TickFrameCount);
  const int32_t k = std::clamp(kind, 0, CURSOR_KINDS - 1);
  drawFrame(f, x - f.hotX, y - f.hotY);
  NowShown[slot] = {k, CursorAnimState[k].frame, x, y};
}

// A cursor that moved, animated, appeared or went away is a change of the picture; a still cursor
// is not, so an idle screen presents nothing.
int shownChanged() {
  const bool changed = !(NowShown[0] == LastShown[0]) || !(NowShown[1] == LastShown[1]);
  std::copy(NowShown, NowShown + 2, LastShown);
  return changed;
}
}  // namespace

const CursorFrame& APPstepCursor(int32_t kind, uint32_t frames) {
  const int32_t k = std::clamp(kind, 0, CURSOR_KINDS - 1);
  CursorAnimRec& st = CursorAnimState[k];
  if (st.frame < 0 || st.frame >= CURSOR_FRAMES) st.frame = 0;
  // A frame of duration 0 holds (the empty kinds would otherwise never leave this loop).
  if (CursorAnimTable[k][st.frame].duration <= 0) return CursorAnimTable[k][st.frame];
  st.acc += frames;
  for (;;) {
    const CursorFrame& f = CursorAnimTable[k][st.frame];
    if (f.duration <= 0 || st.acc < uint32_t(f.duration)) break;
    st.acc -= uint32_t(f.duration);
    const int32_t next = st.frame + 1 + f.step;
    st.frame = next >= 0 && next < CURSOR_FRAMES ? next : 0;
  }
  return CursorAnimTable[k][st.frame];
}

int APPdrawCursor() {
  NowShown[0] = NowShown[1] = {-1, 0, 0, 0};
  bool page = false;
  int32_t kindWord = 0, x = 0, y = 0;
  if (APPComposeHook.pageCursor && APPComposeHook.pageCursor(&kindWord, &x, &y) && cursorSurfaces()) {
    // The kind comes from a script-written word: anything beyond the table reads as its last kind.
    const int64_t kind = int64_t(kindWord) + PageCursorKindBase;
    showCursor(0, int32_t(std::clamp<int64_t>(kind, 0, CURSOR_KINDS - 1)), x, y);
    page = true;
  }
  if (APPComposeHook.mouseCursor && APPComposeHook.mouseCursor(&x, &y) && cursorSurfaces()) {
    showCursor(1, MouseCursorKind, x, y);
    return shownChanged();
  }
  if (!page) {
    if (CursorDrawn) FullRedrawReq = 1;
    CursorDrawn = 0;
  }
  return shownChanged();
}

void APPcomposeReset() {
  initTable();
  std::memset(CursorAnimState, 0, sizeof CursorAnimState);
  LastShown[0] = LastShown[1] = NowShown[0] = NowShown[1] = {-1, 0, 0, 0};
  DrawList = {};
  FullRedrawReq = OvlMerge = CellRedrawReq = FrameOutIndex = CursorDrawn = 0;
  TickFrameCount = RedrawDone = 0;
}
