// The draw list: which cells are drawn this frame, in what order, and the layered composition.
#include "compose/compose.h"
#include "display/display.h"
#include "script/cell.h"

// Chooses the cells to draw, sorts them by depth, draws the normal ones and then handles the
// layers above them. The list holds cell numbers, and the drawing passes look each up again in
// CellTable. A cell's dirty flag and its group masks decide what is redrawn. Overlays are erased
// by painting back pixels that capture cells saved earlier, so restoring, capturing and drawing
// overlays must keep that order.
DrawListRec DrawList;
uint32_t FullRedrawReq, OvlMerge, CellRedrawReq, FrameOutIndex, CursorDrawn;

namespace {
// While OvlMerge is set, overlays pass as normal cells and capture cells match neither branch of
// the list build, so they are not listed.
bool isNormal(const Cell* c) { return c->ovlKind == CellKindNormal || (c->ovlKind == CellKindOverlay && OvlMerge); }
bool isLayer(const Cell* c) { return c->ovlKind == CellKindOverlay || c->ovlKind == CellKindCapture; }

// Draw order: depth, then cell number, so the order is total.
bool drawsBefore(int32_t a, int32_t b) {
  const int32_t za = CellTable[a]->z, zb = CellTable[b]->z;
  return za < zb || (za == zb && a < b);
}

template <typename Fn>
void forListed(uint32_t kind, Fn fn) {
  for (int32_t i = 0; i < DrawList.count; ++i) {
    const int32_t n = DrawList.cells[i];
    Cell* c = CellTable[n];
    if (c && c->ovlKind == kind) fn(n, c);
  }
}

// Saves the frame under the followed cell into the capture cell's own surface.
void capture(int32_t n, Cell* c) {
  // The cell is borrowed as a reversed blit: the frame becomes the source and the cell's own
  // picture area the target. At position 100 with origin 10, reading starts at frame column 90.
  // Restoring the copy afterwards lets an ordinary render of the cell put those pixels back.
  const Cell saved = *c;
  c->srcSurf = SurfFrame;
  c->srcRect[0] = saved.x - saved.origin[0];
  c->srcRect[1] = saved.y - saved.origin[1];
  c->x = saved.srcRect[0];
  c->y = saved.srcRect[1];
  c->origin[0] = c->origin[1] = 0;
  c->scale[0] = c->scale[1] = 0x10000;
  c->alpha = 255;
  c->alphaMode = 0;
  c->tone = 255;
  c->toneColour = 0;
  c->colourKey = 0xFFFFFFFFu;
  // APPrenderCell skips hidden cells, so the flag is raised for this blit.
  c->shown = c->dirty = 1;
  APPrenderCell(uint32_t(saved.srcSurf), n, nullptr);
  *c = saved;
}
}  // namespace

void APPbuildDrawList() {
  // Leaving here keeps the dirty flags, as APPclearChanged also returns early, so changes add up
  // until drawing resumes.
  if (NoDrawFlag) return;
  DrawList.count = 0;
  DrawList.overlayCount = 0;
  DrawList.invalidMask = 0;
  if (!CellSpriteCount) return;  // a game without sprites (one that waits) sweeps nothing
  // The mask must be complete before any cell is tested against it: a dirty cell 900 with group
  // bit 4 also brings in cell 5 when that has 4 in its redrawMask.
  uint32_t mask = 0;
  for (int32_t n = 0; n < APP_DRAW_CELLS; ++n) {
    const Cell* c = CellTable[n];
    if (c && isNormal(c) && (c->dirty || FullRedrawReq)) mask |= c->groupMask;
  }
  DrawList.invalidMask = mask;
  for (int32_t n = 0; n < APP_DRAW_CELLS; ++n) {
    const Cell* c = CellTable[n];
    if (!c) continue;
    if (!OvlMerge && isLayer(c)) {
      DrawList.cells[DrawList.count++] = n;
      ++DrawList.overlayCount;
    } else if (isNormal(c) && (FullRedrawReq || c->dirty || (c->redrawMask & mask))) {
      DrawList.cells[DrawList.count++] = n;
    }
  }
}

void APPsurfaceChanged(SurfId surf) {
  uint32_t mask = 0;
  bool normal = false;
  for (int32_t n = 0; n < APP_DRAW_CELLS; ++n) {
    Cell* c = CellTable[n];
    // A capture cell's source holds saved background, so new picture data there does not count as
    // a change.
    if (!c || c->ovlKind == CellKindCapture || ((uint32_t(c->srcSurf) ^ surf) & SurfIdMask)) continue;
    c->dirty = 1;
    if (!isNormal(c)) continue;  // layers are listed whatever their state
    mask |= c->groupMask;
    normal = true;
  }
  if (NoDrawFlag || !normal) return;  // the next list takes the changed cells
  // Cells already listed are skipped, which keeps the list free of duplicates and within its 1500
  // slots.
  bool listed[APP_DRAW_CELLS] = {};
  for (int32_t i = 0; i < DrawList.count; ++i) listed[DrawList.cells[i]] = true;
  DrawList.invalidMask |= mask;
  for (int32_t n = 0; n < APP_DRAW_CELLS; ++n) {
    const Cell* c = CellTable[n];
    if (c && !listed[n] && isNormal(c) && (c->dirty || (c->redrawMask & mask))) DrawList.cells[DrawList.count++] = n;
  }
  APPsortDrawList();
}

void APPsortDrawList() {
  if (NoDrawFlag) return;
  const int32_t count = DrawList.count;
  int32_t* v = DrawList.cells;
  // Shell sort with gaps 1, 4, 13, 40: for 100 cells h climbs to 40, then passes run at 40, 13, 4
  // and 1.
  int32_t h = 1;
  if (count / 3 > 1)
    while (h < count / 3) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (int32_t i = h; i < count; ++i) {
      const int32_t cell = v[i];
      int32_t j = i;
      for (; j >= h && drawsBefore(cell, v[j - h]); j -= h) v[j] = v[j - h];
      v[j] = cell;
    }
  }
}

void APPrenderKinds(uint32_t mask) {
  for (int32_t i = 0; i < DrawList.count; ++i) {
    const int32_t n = DrawList.cells[i];
    const Cell* c = CellTable[n];
    if (!c) continue;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    const bool inMask = c->ovlKind < 32 && (mask & (1u << c->ovlKind));
    if (inMask || (OvlMerge && c->ovlKind == CellKindOverlay)) APPrenderCell(c->dstSurf, n, nullptr);
  }
}

int APPrenderBaseLayer() {
  if (NoDrawFlag || uint32_t(DrawList.count) <= DrawList.overlayCount) return 0;
  APPrenderKinds(1u << CellKindNormal);
  return 1;
}

int APPcomposeLayers(uint32_t flags) {
  if (NoDrawFlag || OvlMerge) return 0;
  if (FullRedrawReq) flags |= APP_BASE_DREW;
  int drawn = 0;
  if (!(flags & APP_BASE_DREW)) {
    // The back of the overlays is unchanged: erase an overlay by painting back what it covered.
    forListed(CellKindOverlay, [&](int32_t, Cell* c) { drawn |= c->dirty != 0; });
    // This runs before the capture cells take their new positions, so the saved pixels return to
    // where they came from. Shown and dirty still hold the previous state: equal values trigger a
    // repaint, and one repaint forces those after it.
    forListed(CellKindCapture, [&](int32_t n, Cell* c) {
      if (drawn || c->shown != (c->dirty ? 0u : 1u)) {
        APPrenderCell(c->dstSurf, n, nullptr);
        drawn = 1;
      }
    });
  } else {
    drawn = 1;
  }
  forListed(CellKindCapture, [&](int32_t n, Cell* c) {
    const int32_t f = c->ovlCell;
    const Cell* followed = f >= 0 && f < APP_DRAW_CELLS ? CellTable[f] : nullptr;
    if (!followed) return;
    c->x = followed->x;
    c->y = followed->y;
    // The capture cell's shown is still the earlier value here, so a followed cell that has just
    // appeared counts as dirty; the next line overwrites it.
    c->dirty = (!c->shown || followed->dirty) ? 1 : 0;
    c->shown = followed->shown;
    if (followed->shown && (c->dirty || FullRedrawReq || (flags & APP_BASE_DREW))) capture(n, c);
  });
  // Once one overlay is drawn, every later shown one is redrawn too, since it may have been
  // painted over.
  forListed(CellKindOverlay, [&](int32_t n, Cell* c) {
    if (c->shown && (c->dirty || drawn)) {
      APPrenderCell(c->dstSurf, n, nullptr);
      drawn = 1;
    }
  });
  return drawn;
}

void APPclearChanged() {
  if (NoDrawFlag) return;
  for (int32_t i = 0; i < DrawList.count; ++i) {
    Cell* c = CellTable[DrawList.cells[i]];
    // Capture cells keep dirty for the restore step of the next composition.
    if (c && c->ovlKind != CellKindCapture) c->dirty = 0;
  }
}
