// The draw list, APPrenderCell against a recording blitter table, the layered composition and the
// software cursor.
#include <algorithm>
#include <array>
#include <utility>

#include "input/cursor.h"
#include "input/state.h"
#include "message/textslot.h"
#include "scene/fixture.h"

bool operator==(const DXGLRect& a, const DXGLRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& o, const DXGLRect& r) {
  return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {
// ---- draw list ---------------------------------------------------------------------------------

struct ListCell {
  int32_t n, z;
  uint32_t kind, dirty, group, redraw;
};
struct ListCase {
  const char* name;
  std::vector<ListCell> cells;
  uint32_t full, merge;
  std::vector<int32_t> order;
  uint32_t overlays;
  uint32_t mask;
};

class DrawListTest : public SceneTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DrawListTest, ListsAndOrdersCells) {
  const ListCase& t = GetParam();
  for (const ListCell& l : t.cells) {
    Cell* c = CELalloc(l.n);
    c->z = l.z;
    c->ovlKind = l.kind;
    c->dirty = l.dirty;
    c->groupMask = l.group;
    c->redrawMask = l.redraw;
  }
  FullRedrawReq = t.full;
  OvlMerge = t.merge;
  APPbuildDrawList();
  APPsortDrawList();
  EXPECT_EQ(std::vector<int32_t>(DrawList.cells, DrawList.cells + DrawList.count), t.order);
  EXPECT_EQ(DrawList.overlayCount, t.overlays);
  EXPECT_EQ(DrawList.invalidMask, t.mask);
}

const uint32_t All = 0xFFFFFFFFu;
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawListTest,
    ::testing::Values(
        ListCase{"equal depth keeps cell order, lower depth first",
                 {{7, 5, 0, 1, All, All}, {3, 5, 0, 1, All, All}, {9, -2, 0, 1, All, All}, {1, 8, 0, 1, All, All}},
                 0, 0, {9, 3, 7, 1}, 0, All},
        ListCase{"unchanged cells are left out",
                 {{0, 0, 0, 0, 1, 1}, {1, 0, 0, 1, 2, 2}, {2, 0, 0, 0, 4, 4}}, 0, 0, {1}, 0, 2},
        ListCase{"a changed cell of group bit 3 pulls in cells whose redraw mask has bit 3",
                 {{0, 0, 0, 0, 0, 8}, {1, 0, 0, 1, 8, 0}, {2, 0, 0, 0, 8, 1}, {3, 0, 0, 0, 0, 9}}, 0, 0, {0, 1, 3},
                 0, 8},
        ListCase{"full redraw lists every normal cell",
                 {{0, 3, 0, 0, 1, 0}, {1, 1, 0, 0, 2, 0}, {2, 2, 1, 0, 4, 0}}, 1, 0, {1, 0}, 0, 3},
        ListCase{"overlay and capture cells are listed whatever their state",
                 {{0, 9, 2, 0, 1, 0}, {1, 0, 3, 0, 2, 0}, {2, 4, 0, 1, 4, 0}}, 0, 0, {1, 2, 0}, 2, 4},
        ListCase{"merged overlays are normal cells, capture cells are not listed",
                 {{0, 9, 2, 1, 1, 0}, {1, 0, 3, 1, 2, 0}, {2, 4, 0, 0, 4, 1}}, 0, 1, {2, 0}, 0, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SceneTest, ShellSortOrdersLongListsByDepthThenNumber) {
  // Enough cells for several gaps; depths repeat so that ties are common.
  for (int32_t n = 0; n < 1500; ++n) {
    Cell* c = CELalloc(n);
    c->z = (n * 7919) % 13 - 6;
    c->dirty = 1;
  }
  APPbuildDrawList();
  APPsortDrawList();
  ASSERT_EQ(DrawList.count, 1500);
  for (int32_t i = 1; i < DrawList.count; ++i) {
    const int32_t a = DrawList.cells[i - 1], b = DrawList.cells[i];
    ASSERT_TRUE(cell(a)->z < cell(b)->z || (cell(a)->z == cell(b)->z && a < b)) << i;
  }
}

TEST_F(SceneTest, ClearChangedSkipsCaptureCellsAndHiddenCellsAreClearedToo) {
  surface(SurfFrame, 800, 600, 0);
  Cell* hidden = CELalloc(1);
  hidden->dirty = 1;
  Cell* cap = CELalloc(2);
  cap->ovlKind = CellKindCapture;
  cap->dirty = 1;
  cap->ovlCell = 4000;  // out of range: followed by nothing
  compose();
  EXPECT_EQ(hidden->dirty, 0u);
  EXPECT_EQ(cap->dirty, 1u);
}

TEST_F(SceneTest, NoDrawKeepsTheListOfThePreviousTick) {
  CELalloc(1)->dirty = 1;
  APPbuildDrawList();
  NoDrawFlag = 1;
  CELalloc(2)->dirty = 1;
  APPbuildDrawList();
  EXPECT_EQ(DrawList.count, 1);
  EXPECT_EQ(APPrenderBaseLayer(), 0);
  EXPECT_EQ(APPcomposeLayers(0), 0);
}

// The list of the last tick goes once its cells go; a record replaced in place, or the main task's,
// neither hides the sprites left nor keeps a stale list.
TEST_F(SceneTest, TheListEmptiesWhenTheLastSpriteIsFreed) {
  CELalloc(4)->dirty = 1;
  CELalloc(9)->dirty = 1;
  CELalloc(9)->dirty = 1;  // replaces the record at 9
  APPbuildDrawList();
  EXPECT_EQ(DrawList.count, 2);
  CELfree(4);
  CELfree(SCR_MAIN_TASK);
  APPbuildDrawList();
  EXPECT_EQ(std::vector<int32_t>(DrawList.cells, DrawList.cells + DrawList.count), std::vector<int32_t>{9});
  EXPECT_EQ(DrawList.invalidMask, 0xFFFFFFFFu);
  CELfree(9);
  CELfree(9);  // an empty number is left alone
  APPbuildDrawList();
  EXPECT_EQ(DrawList.count, 0);
  EXPECT_EQ(DrawList.overlayCount, 0u);
  EXPECT_EQ(DrawList.invalidMask, 0u);
  CELalloc(3)->dirty = 1;
  APPbuildDrawList();
  EXPECT_EQ(DrawList.count, 1);
}

// A new picture lands in surface 20 after the list was built: the cells drawn from it are changed and
// join the list, with the cells their groups invalidate, in draw order; other cells stay as listed.
TEST_F(SceneTest, ANewPictureInASurfaceListsTheCellsDrawnFromIt) {
  struct Made {
    int32_t n, srcSurf, z;
    uint32_t kind, dirty, group, redraw;
  } made[] = {
      {1, 20, 3, CellKindNormal, 0, 2, 0},                 // drawn from 20
      {2, 21, 0, CellKindNormal, 0, 0, 2},                 // redrawn with group bit 1
      {3, 21, 0, CellKindNormal, 0, 0, 4},                 // unrelated
      {4, int32_t(SurfIdSystemMem | 20), -5, CellKindNormal, 0, 0, 0},  // 20 with a placement bit
      {5, 20, 0, CellKindCapture, 0, 8, 0},                // a save-under cell: its state is the pass's own
      {6, 20, 9, CellKindOverlay, 0, 16, 0},               // listed anyway, now changed
      {7, 22, 1, CellKindNormal, 1, 0, 0},                 // changed before the list was built
  };
  for (const Made& m : made) {
    Cell* c = CELalloc(m.n);
    c->srcSurf = m.srcSurf;
    c->z = m.z;
    c->ovlKind = m.kind;
    c->dirty = m.dirty;
    c->groupMask = m.group;
    c->redrawMask = m.redraw;
  }
  APPbuildDrawList();
  APPsortDrawList();
  ASSERT_EQ(std::vector<int32_t>(DrawList.cells, DrawList.cells + DrawList.count), (std::vector<int32_t>{5, 7, 6}));
  APPsurfaceChanged(20);
  EXPECT_EQ(std::vector<int32_t>(DrawList.cells, DrawList.cells + DrawList.count),
            (std::vector<int32_t>{4, 2, 5, 7, 1, 6}));
  EXPECT_EQ(DrawList.overlayCount, 2u);
  EXPECT_EQ(DrawList.invalidMask, 2u);
  const uint32_t dirty[] = {1, 0, 0, 1, 0, 1, 1};
  for (const Made& m : made) EXPECT_EQ(cell(m.n)->dirty, dirty[m.n - 1]) << "cell " << m.n;
  APPsurfaceChanged(30);  // nothing is drawn from it
  EXPECT_EQ(DrawList.count, 6);
  APPclearChanged();
  EXPECT_EQ(cell(1)->dirty, 0u);
}

TEST_F(SceneTest, ANewPictureWhileNothingIsDrawnWaitsForTheNextList) {
  CELalloc(1)->srcSurf = 20;
  APPbuildDrawList();
  NoDrawFlag = 1;
  APPsurfaceChanged(20);
  EXPECT_EQ(DrawList.count, 0);
  EXPECT_EQ(cell(1)->dirty, 1u);
  NoDrawFlag = 0;
  APPbuildDrawList();
  EXPECT_EQ(DrawList.count, 1);
}

// ---- APPrenderCell against a recording blitter table -------------------------------------------

struct Call {
  uint32_t slot;
  SurfId dst, src;
  DXGLRect dstRect, dstClip, srcRect;
  bool srcClip;
  std::array<int32_t, 4> dstF, srcF, add;
  int32_t prm0, prm1;
  uint32_t key;
  Cell* cur;
};
std::vector<Call> Calls;

template <uint32_t Slot>
int32_t Record(SurfId dst, const DXGLRect* dr, const DXGLRect* dc, const int32_t* df, SurfId src, const DXGLRect* sr,
               const DXGLRect* sc, const int32_t* sf, int32_t prm0, int32_t, int32_t, const int32_t* prm,
               const int32_t* add, int32_t, uint32_t key) {
  Call c{};
  c.slot = Slot;
  c.dst = dst;
  c.src = src;
  c.dstRect = *dr;
  c.dstClip = dc ? *dc : DXGLRect{-1, -1, -1, -1};
  c.srcRect = *sr;
  c.srcClip = sc != nullptr;
  std::copy(df, df + 4, c.dstF.begin());
  std::copy(sf, sf + 4, c.srcF.begin());
  std::copy(add, add + 4, c.add.begin());
  c.prm0 = prm0;
  c.prm1 = prm[0];
  c.key = key;
  c.cur = BltCurCell;
  Calls.push_back(c);
  return 1;
}
template <size_t... I>
std::array<BltFunc, sizeof...(I)> Recorders(std::index_sequence<I...>) {
  return {Record<I>...};
}
const auto RecordTable = Recorders(std::make_index_sequence<72>());

class RenderTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Calls.clear();
    BltTable = BltTableRef{RecordTable.data(), 72, BltTableId::T32MMX};
    surface(SurfFrame, 800, 600, 0);
    surface(5, 64, 64, 0);
    c = CELalloc(10);
    c->srcSurf = 5;
    c->srcRect[0] = 4;
    c->srcRect[1] = 6;
    c->srcRect[2] = 30;
    c->srcRect[3] = 40;
    c->x = 100;
    c->y = 200;
    c->shown = 1;
  }
  void TearDown() override {
    BLTreset();
    SceneTest::TearDown();
  }
  const Call& only() {
    EXPECT_EQ(Calls.size(), 1u);
    static Call none{};
    return Calls.empty() ? none : Calls.back();
  }
  Cell* c = nullptr;
};

TEST_F(RenderTest, PlainCellIsOneCopyAtPositionMinusOrigin) {
  c->origin[0] = 3;
  c->origin[1] = 5;
  ASSERT_EQ(APPrenderCell(SurfFrame, 10, nullptr), 1);
  const Call& k = only();
  EXPECT_EQ(k.slot, 0u);
  EXPECT_EQ(k.dst, SurfFrame);
  EXPECT_EQ(k.src, 5u);
  EXPECT_EQ(k.dstRect, (DXGLRect{97, 195, 127, 235}));
  EXPECT_EQ(k.srcRect, (DXGLRect{4, 6, 34, 46}));
  EXPECT_EQ(k.dstClip, (DXGLRect{0, 0, 800, 600}));
  EXPECT_TRUE(k.srcClip);
  EXPECT_EQ(k.srcF, (std::array<int32_t, 4>{255, 255, 255, 0}));
  EXPECT_EQ(k.dstF, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(k.key, 0xFFFFFFFFu);
  EXPECT_EQ(k.cur, c);
  EXPECT_EQ(BltCurCell, nullptr);
}

TEST_F(RenderTest, ZoomAndMirrorRectangles) {
  struct Case {
    int32_t sx, sy, ox, oy, x, w;
    DXGLRect dst, src;
  };
  const Case cases[] = {
      // Mirrored, srcW 100, originX 0 at x 200: destination 99 to 199, source walked backwards.
      {-0x10000, 0x10000, 0, 0, 200, 100, {99, 200, 199, 240}, {103, 6, 3, 46}},
      // Double size about origin (10, 4).
      {0x20000, 0x20000, 10, 4, 200, 30, {180, 192, 240, 272}, {4, 6, 34, 46}},
      // Half size in x only; y keeps scale 1 but goes through the zoom path too.
      {0x8000, 0x10000, 7, 0, 200, 31, {197, 200, 212, 240}, {4, 6, 35, 46}},
      // Mirrored at 1.5 with an origin: left = x - 1 + (w - ox) * s.
      {-0x18000, 0x10000, 10, 0, 200, 30, {169, 200, 214, 240}, {33, 6, 3, 46}},
  };
  for (const Case& t : cases) {
    Calls.clear();
    c->scale[0] = t.sx;
    c->scale[1] = t.sy;
    c->origin[0] = t.ox;
    c->origin[1] = t.oy;
    c->x = t.x;
    c->srcRect[2] = t.w;
    APPrenderCell(SurfFrame, 10, nullptr);
    const Call& k = only();
    EXPECT_EQ(k.slot, BltModeZoom) << t.sx;
    EXPECT_EQ(k.dstRect, t.dst) << t.sx;
    EXPECT_EQ(k.srcRect, t.src) << t.sx;
  }
}

TEST_F(RenderTest, AlphaModesToneAndKeyChooseSlotAndFactors) {
  using F = std::array<int32_t, 4>;
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t alpha, tone, scale;
    uint32_t toneColour, key;
    uint32_t slot;
    F src, dst, add;
  };
  const Case cases[] = {
      {"blend", 1, 128, 255, 0x10000, 0, ~0u, 6, {128, 128, 128, 128}, {127, 127, 127, 127}, {0, 0, 0, 0}},
      {"opaque blend mode", 1, 256, 255, 0x10000, 0, ~0u, 0, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"opaque blend mode zoomed", 1, 255, 255, 0x20000, 0, ~0u, 14, {255, 255, 255, 255}, {0, 0, 0, 0},
       {0, 0, 0, 0}},
      {"add", 2, 100, 255, 0x10000, 0, ~0u, 6, {100, 100, 100, 100}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"subtract", 3, 50, 255, 0x10000, 0, ~0u, 6, {-50, -50, -50, -50}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"tone towards a colour", 0, 256, 128, 0x10000, 0xFF8040, ~0u, 4, {128, 128, 128, 0}, {0, 0, 0, 0},
       {0x40 * 127 / 255, 0x80 * 127 / 255, 0xFF * 127 / 255, 0}},
      {"blend and tone", 1, 128, 128, 0x10000, 0, ~0u, 6, {64, 64, 64, 128}, {127, 127, 127, 127}, {0, 0, 0, 0}},
      {"subtract and tone truncate toward zero", 3, 50, 100, 0x10000, 0, ~0u, 6, {-19, -19, -19, -50},
       {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"key", 0, 256, 255, 0x10000, 0, 0x00FF00, 1, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"zoom, tone and key", 0, 256, 200, 0x20000, 0, 0x00FF00, 13, {200, 200, 200, 0}, {0, 0, 0, 0},
       {0, 0, 0, 0}},
  };
  for (const Case& t : cases) {
    Calls.clear();
    c->alphaMode = t.mode;
    c->alpha = t.alpha;
    c->tone = t.tone;
    c->scale[0] = c->scale[1] = t.scale;
    c->toneColour = t.toneColour;
    c->colourKey = t.key;
    APPrenderCell(SurfFrame, 10, nullptr);
    const Call& k = only();
    EXPECT_EQ(k.slot, t.slot) << t.name;
    EXPECT_EQ(k.srcF, t.src) << t.name;
    EXPECT_EQ(k.dstF, t.dst) << t.name;
    EXPECT_EQ(k.add, t.add) << t.name;
    EXPECT_EQ(k.key, t.key) << t.name;
  }
}

TEST_F(RenderTest, NothingIsDrawnForHiddenCellsAndAlphaZero) {
  struct Case {
    uint32_t shown, mode;
    int32_t alpha;
  };
  for (const Case t : {Case{0, 0, 255}, Case{1, 1, 0}, Case{1, 2, 0}, Case{1, 3, 0}, Case{1, 2, -5}}) {
    c->shown = t.shown;
    c->alphaMode = t.mode;
    c->alpha = t.alpha;
    EXPECT_EQ(APPrenderCell(SurfFrame, 10, nullptr), 0);
  }
  EXPECT_EQ(APPrenderCell(SurfFrame, 11, nullptr), 0);  // no such cell
  EXPECT_TRUE(Calls.empty());
}

TEST_F(RenderTest, EffectCellsUseSlot31PlusEffectWithTheirParameters) {
  static int32_t prm[19];
  for (int i = 0; i < 19; ++i) prm[i] = 100 + i;
  APPComposeHook.effectParams = [](uint32_t handle) -> const int32_t* { return handle == 7 ? prm : nullptr; };
  c->extEffect = 18;  // effect 17 + 1
  c->extSlot = 7;
  APPrenderCell(SurfFrame, 10, nullptr);
  EXPECT_EQ(only().slot, 49u);
  EXPECT_EQ(only().prm0, 100);
  EXPECT_EQ(only().prm1, 101);
  Calls.clear();
  c->extSlot = 3;  // no parameters: all zero
  APPrenderCell(SurfFrame, 10, nullptr);
  EXPECT_EQ(only().prm0, 0);
  EXPECT_EQ(only().prm1, 0);
}

TEST_F(RenderTest, ClipRectangleMeetsTheCellsClipEntry) {
  ASSERT_EQ(CELsetClip(10, DXGLRect{50, 60, 300, 400}), 1);
  const DXGLRect given{0, 100, 200, 600};
  APPrenderCell(SurfFrame, 10, &given);
  EXPECT_EQ(only().dstClip, (DXGLRect{50, 100, 200, 400}));
  Calls.clear();
  c->clipIndex = 99;  // beyond the table
  EXPECT_EQ(APPrenderCell(SurfFrame, 10, nullptr), 0);
  c->srcSurf = 77;  // missing source: no source clip, the blitter draws nothing
  c->clipIndex = 0;
  APPrenderCell(SurfFrame, 10, nullptr);
  EXPECT_FALSE(only().srcClip);
}

TEST_F(RenderTest, MovieLockIsHeldAroundTheBlit) {
  static std::vector<std::pair<SurfId, int>> locks;
  locks.clear();
  APPComposeHook.movieLock = [](SurfId s, int lock) {
    EXPECT_EQ(Calls.size(), lock ? 0u : 1u);
    locks.push_back({s, lock});
  };
  APPrenderCell(SurfFrame, 10, nullptr);
  EXPECT_EQ(locks, (std::vector<std::pair<SurfId, int>>{{5, 1}, {5, 0}}));
}

// ---- the layered composition with real blitters ------------------------------------------------

class LayerTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    surface(SurfFrame, 800, 600, 0);
    surface(SurfFrameOut, 800, 600, 0);
    surface(1, 800, 600, 0x0000FF);  // background
    surface(2, 16, 16, 0xFF0000);    // the overlay picture
    surface(3, 16, 16, 0);           // the save-under
    make(0, 1, 0, 0, 800, 600, 0, 0);
    make(5, 2, 0, 0, 16, 16, 100, 100)->ovlKind = CellKindOverlay;
    Cell* cap = make(6, 3, 0, 0, 16, 16, 0, 0);
    cap->ovlKind = CellKindCapture;
    cap->ovlCell = 5;
  }
  static Cell* make(int32_t n, int32_t surf, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y) {
    Cell* c = CELalloc(n);
    c->srcSurf = surf;
    c->srcRect[0] = sx;
    c->srcRect[1] = sy;
    c->srcRect[2] = w;
    c->srcRect[3] = h;
    c->x = x;
    c->y = y;
    c->shown = c->dirty = 1;
    return c;
  }
};

TEST_F(LayerTest, MovingOverlayIsErasedByItsCaptureCellWithoutRedrawingTheBackground) {
  EXPECT_EQ(compose(), 1);
  EXPECT_EQ(pixel(SurfFrame, 100, 100), 0xFF0000u);
  EXPECT_EQ(pixel(SurfFrame, 99, 100), 0x0000FFu);
  // The background changes under the hood; only a redraw of cell 0 would show it.
  fill(1, 0, 0, 800, 600, 0x00FF00);
  cell(5)->x = 300;
  cell(5)->dirty = 1;
  EXPECT_EQ(compose(), 1);
  EXPECT_EQ(DrawList.count, 2);  // only the overlay and its capture cell
  EXPECT_EQ(pixel(SurfFrame, 100, 100), 0x0000FFu);  // painted back from the save-under
  EXPECT_EQ(pixel(SurfFrame, 300, 100), 0xFF0000u);
  EXPECT_EQ(pixel(SurfFrame, 50, 50), 0x0000FFu);    // not redrawn
  // The save-under taken after the move paints back once more; then nothing is drawn or presented.
  EXPECT_EQ(compose(), 1);
  EXPECT_EQ(compose(), 0);
  EXPECT_EQ(pixel(SurfFrame, 300, 100), 0xFF0000u);
}

TEST_F(LayerTest, MergedOverlaysDrawInTheNormalPass) {
  OvlMerge = 1;
  compose();
  EXPECT_EQ(pixel(SurfFrame, 100, 100), 0xFF0000u);
  EXPECT_EQ(DrawList.overlayCount, 0u);
  EXPECT_EQ(DrawList.count, 2);  // cells 0 and 5; the capture cell is not listed
}

TEST_F(LayerTest, CaptureCellFollowingNothingIsLeftAlone) {
  cell(6)->ovlCell = -3;
  compose();
  cell(6)->ovlCell = 1500;  // the main task is never followed
  compose();
  EXPECT_EQ(pixel(SurfFrame, 100, 100), 0xFF0000u);
}

// ---- the software cursor ----------------------------------------------------------------------

TEST_F(SceneTest, CursorAnimationSequencesFollowTheTable) {
  struct Step {
    int32_t kind;
    uint32_t frames;
    int32_t frame, srcX, srcY, hotX, hotY;
  };
  const Step steps[] = {
      {0, 7, 0, 0, 64, 3, 3},      {0, 1, 1, 32, 64, 3, 3},   {0, 16, 3, 96, 64, 3, 3},
      {0, 8, 0, 0, 64, 3, 3},      // the last step returns to frame 0
      {1, 6 * 13, 13, 128, 0, 2, 0}, {1, 6, 2, 96, 0, 2, 0}, // 13 + 1 - 12 = 2
      {2, 8 + 4 + 4, 3, 96, 32, 0, 2}, {3, 5 + 3, 2, 64, 32, 0, 3},
      {4, 1000000, 0, 0, 0, 0, 0},  // no entries: holds, and ends
      {99, 5, 0, 0, 0, 0, 0},       // clamped to kind 7
      {-4, 8, 1, 32, 64, 3, 3},     // clamped to kind 0
  };
  for (const Step& s : steps) {
    const CursorFrame& f = APPstepCursor(s.kind, s.frames);
    const int32_t k = std::clamp(s.kind, 0, 7);
    EXPECT_EQ(CursorAnimState[k].frame, s.frame) << s.kind;
    EXPECT_EQ(f.srcX, s.srcX) << s.kind;
    EXPECT_EQ(f.srcY, s.srcY) << s.kind;
    EXPECT_EQ(f.hotX, s.hotX) << s.kind;
    EXPECT_EQ(f.hotY, s.hotY) << s.kind;
  }
}

class CursorTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    surface(SurfFrame, 800, 600, 0x0000FF);
    surface(SurfFrameOut, 800, 600, 0);
    surface(SurfCursor, 256, 128, 0x00FF00);  // transparent sheet with one opaque pixel per frame
    surface(SurfCursorWork, 256, 128, 0);
    for (int32_t f = 0; f < 4; ++f) fill(SurfCursor, 32 * f + 3, 67, 32 * f + 4, 68, 0xFFFFFF);
    fill(SurfCursor, 96, 0, 128, 32, 0xFF00FF);  // page kind 1, frame 0: solid
    Mouse = {true, 400, 300};
    Page = {false, 0, 0, 0};
    APPComposeHook.mouseCursor = [](int32_t* x, int32_t* y) {
      *x = Mouse.x;
      *y = Mouse.y;
      return Mouse.on ? 1 : 0;
    };
    APPComposeHook.pageCursor = [](int32_t* k, int32_t* x, int32_t* y) {
      *k = Page.kind;
      *x = Page.x;
      *y = Page.y;
      return Page.on ? 1 : 0;
    };
  }
  struct MouseState {
    bool on;
    int32_t x, y;
  };
  struct PageState {
    bool on;
    int32_t kind, x, y;
  };
  static inline MouseState Mouse;
  static inline PageState Page;
};

TEST_F(CursorTest, MouseCursorGoesOnTheOutputFrameOnly) {
  EXPECT_EQ(APPdrawCursor(), 1);
  EXPECT_EQ(FrameOutIndex, 1u);
  EXPECT_EQ(pixel(SurfFrameOut, 400, 300), 0xFFFFFFu);  // hot spot (3, 3) onto the position
  EXPECT_EQ(pixel(SurfFrameOut, 401, 300), 0x0000FFu);  // keyed: the frame shows through
  EXPECT_EQ(pixel(SurfFrame, 400, 300), 0x0000FFu);     // the composition frame stays clean
}

TEST_F(CursorTest, StillCursorPresentsNothingMovingOrGoneCursorDoes) {
  EXPECT_EQ(compose(1), 1);
  EXPECT_EQ(compose(1), 0);  // same frame, same place: the screen already shows it
  Mouse.x = 410;
  EXPECT_EQ(compose(1), 1);
  EXPECT_EQ(compose(8), 1);  // the animation moved on
  Mouse.on = false;
  FullRedrawReq = 0;
  FrameOutIndex = 0;
  EXPECT_EQ(APPdrawCursor(), 1);  // gone: the clean frame must be shown
  EXPECT_EQ(FullRedrawReq, 1u);
  EXPECT_EQ(CursorDrawn, 0u);
}

TEST_F(CursorTest, PageCursorKindIsClampedAndCopiesAreClippedAtTheEdges) {
  Mouse.on = false;
  Page = {true, 0, -10, -12};  // kind 1, partly off the top-left corner
  APPdrawCursor();
  EXPECT_EQ(pixel(SurfFrameOut, 0, 0), 0xFF00FFu);
  EXPECT_EQ(pixel(SurfFrameOut, 21, 19), 0xFF00FFu);
  EXPECT_EQ(pixel(SurfFrameOut, 22, 0), 0x0000FFu);
  Page = {true, 0, 790, 590};  // off the bottom-right corner
  FrameOutIndex = 0;
  APPdrawCursor();
  EXPECT_EQ(pixel(SurfFrameOut, 799, 599), 0xFF00FFu);
  for (int32_t kind : {0x7FFFFFFF, -0x7FFFFFFF, 6, 100}) {
    Page = {true, kind, 400, 300};
    FrameOutIndex = 0;
    APPdrawCursor();  // kinds beyond the table hold and draw nothing
  }
}
}  // namespace

// ---- the cursor words of the message window and the input state ---------------------------------

namespace {
class WiredCursorTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MSGresetSlots();
    CURreset();
    MsgHideState = {};
    DILstate = {};
    APPwireScene();
    surface(SurfFrame, 800, 600, 0x0000FF);
    surface(SurfFrameOut, 800, 600, 0);
    surface(SurfCursor, 256, 128, 0xFF00FF);  // every frame solid
    surface(SurfCursorWork, 256, 128, 0);
  }
  void TearDown() override {
    MSGresetSlots();
    CURreset();
    MsgHideState = {};
    SceneTest::TearDown();
  }
  static bool drawnAt(int32_t x, int32_t y) { return pixel(SurfFrameOut, x, y) == 0xFF00FFu; }
};

TEST_F(WiredCursorTest, PageCursorOfTheFirstWaitingSlotUnlessHidden) {
  TextSlots[4][TsPageWait] = 1;
  TextSlots[4][TsCursorKind] = 1;  // kind 2: frames from y = 32, no horizontal offset
  TextSlots[4][TsCursorX] = 300;
  TextSlots[4][TsCursorY] = 200;
  TextSlots[9][TsPageWait] = 1;
  TextSlots[9][TsCursorX] = 600;
  APPdrawCursor();
  EXPECT_TRUE(drawnAt(300, 200));
  EXPECT_TRUE(drawnAt(331, 231));
  EXPECT_FALSE(drawnAt(600, 200));  // only the first waiting slot counts
  FrameOutIndex = 0;
  DXGLfillRect(SurfFrameOut, nullptr, 0);
  MsgHideState.cursorHide = 0x100;
  APPdrawCursor();
  EXPECT_FALSE(drawnAt(300, 200));
  EXPECT_EQ(FullRedrawReq, 1u);  // the cursor went away: the next frame is drawn whole
}

TEST_F(WiredCursorTest, SoftwareMouseCursorFollowsTheCursorWords) {
  DILstate.mouseX = 100;
  DILstate.mouseY = 120;
  APPdrawCursor();
  EXPECT_FALSE(drawnAt(100, 120));  // neither shown nor in cursor mode
  CursorState.mode = 1;
  APPdrawCursor();
  EXPECT_TRUE(drawnAt(100, 120));
  FrameOutIndex = 0;
  DXGLfillRect(SurfFrameOut, nullptr, 0);
  MsgHideState.cursorHide = 0x001;  // mouse cursors hidden
  APPdrawCursor();
  EXPECT_FALSE(drawnAt(100, 120));
  CursorState.shown = 1;  // shown regardless
  APPdrawCursor();
  EXPECT_TRUE(drawnAt(100, 120));
}
}  // namespace
