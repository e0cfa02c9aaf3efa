// The event map screen: the items built from schedule list 2, their animation by phase, pointing through
// marker cells and hit-map colours, selection and the ranking helper.
#include <string>
#include <vector>

#include "evt_fixture.h"

namespace {

enum : uint32_t { kRed = 0x400000, kGreen = 0x008000, kBlue = 0x000020 };

class EvtMap : public EvtFixture {
 protected:
  void SetUp() override {
    EvtFixture::SetUp();
    SAVsetGblValue(5, 1);  // phases wait for their time, not for the player
    sheet();
    ASSERT_EQ(DXGLcreateSurf(EVT_SURF_ALPHA, 32, 32, 0), 1);
    ASSERT_EQ(DXGLcreateSurf(EVT_CELL_BASE, 800, 600, 0), 1);
    ASSERT_EQ(DXGLcreateSurf(EVT_CELL_HIT, 800, 600, 0), 1);
    DXGLfillRect(EVT_CELL_HIT, nullptr, 0);
    region(100, 100, 200, 200, kRed);
    region(300, 100, 400, 200, kGreen);
    region(500, 100, 600, 200, kBlue);
    picture("mppos999", 10, 10, 0x123456);
    for (int id = 1; id <= 4; ++id) picture("mppos00" + std::to_string(id), 10 * (id + 1), 10, 0x654321);

    evt("1, 100, \"no marker\"");  // kind index 0
    evt("1, 1, \"fair\"");
    evt("2, 1, 0, 0, 0");  // one frame, held
    evt("2, 1, 1, 1, 0");
    //   place id name     x    y    z  x2   y2  spare r/16   g      b
    evt("3, 1, \"park\", 100, 400, 10, 100, 350, 0, 16, 4, 1, -1, 1, -1");
    evt("3, 2, \"shop\", 300, 400, 20, 320, 340, 0, 1, -1, 1, 0x80, 1, -1");
    evt("3, 3, \"pier\", 500, 400, 5, 480, 360, 0, 1, -1, 1, -1, 1, 0x20");
    define(0, "none", 0, 100, 10);
    define(1, "a", 1, 1, 10);
    define(2, "b", 2, 1, 10);
    define(3, "c", 1, 1, 10);    // same place as a
    define(4, "d", 3, 100, 10);  // kind index 0: no cell
  }

  // Surface 500: two sprite frames, 16x30 and 16x20, both with the origin at the bottom centre.
  static void sheet() {
    ASSERT_EQ(DXGLcreateSurf(EVT_SURF_SHEET, 64, 32, 0), 1);
    SurfFrameRect frames[3] = {{0, 0, 16, 30, 8, 30}, {16, 0, 16, 20, 8, 20}, {}};
    ASSERT_EQ(DXGLsetCellTable(EVT_SURF_SHEET, frames, 1), 1);
  }
  static void region(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    const DXGLRect rect{l, t, r, b};
    DXGLfillRect(EVT_CELL_HIT, &rect, colour);
  }
  // A definition for list 2 (id = index + 1000, place id, category = kind id, marker budget).
  static void define(int32_t index, const char* name, int32_t place, int32_t category, int32_t budget) {
    evt("4, \"" + std::string(name) + "\", " + std::to_string(1000 + index) + ", -1, 2, 0, " + std::to_string(place) +
        ", " + std::to_string(category) + ", -1, 0, 0, 0, " + std::to_string(budget) + ", 0, 0, 0");
  }
  static void schedule(std::initializer_list<int32_t> events) {
    EVTclearList(2);
    for (int32_t e : events) EVTinsertEntry(2, EVT_LIST_MAX, e);
  }

  // One animation frame in phase, counter; returns the next phase word.
  static uint32_t animate(uint32_t phase, uint32_t counter, int32_t selected = -1) {
    RegArea[60] = int32_t(phase << 16 | counter);
    evt("0xF1, 60, 0, 0, 0, " + std::to_string(selected));
    return uint32_t(RegArea[60]);
  }
  static void point(int32_t mode = 0x100) {
    RegArea[70] = mode;
    evt("0xF2, 70, 71, 72, 73, 74, 75");
  }
  static std::vector<int32_t> selection() { return std::vector<int32_t>(RegArea + 71, RegArea + 76); }
  static const EvtMapItemRec& item(int32_t i) { return EvtMapItem[i]; }
  static Cell* cell(int32_t n) { return CellTable[n]; }
};

TEST_F(EvtMap, BuildMakesTheFixedItemsAndOneMarkerPerPlace) {
  schedule({1, 2, 3, 4});
  evt("0xF0");
  ASSERT_EQ(EvtMapItemCount, 7);
  const int32_t kinds[7] = {EVT_MAP_BASE, EVT_MAP_HIT, EVT_MAP_MARKER_A, EVT_MAP_MARKER_B, 0x2100, 0x2101, 0x2102};
  const int32_t cells[7] = {502, 503, 515, 516, 520, 521, 522};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(item(i).kind, kinds[i]) << i;
    EXPECT_EQ(item(i).cell, cells[i]) << i;
  }
  EXPECT_EQ(item(4).event, 1);
  EXPECT_EQ(item(5).event, 2);
  EXPECT_EQ(item(6).event, 4);  // c shares a's place and gets no marker
  EXPECT_EQ(item(4).kindIndex, 1);
  EXPECT_EQ(item(6).kindIndex, 0);
  EXPECT_EQ(item(5).place, 1);
  EXPECT_EQ(item(2).place, -1);

  const Cell* base = cell(502);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->groupMask, 0x12u);
  EXPECT_EQ(base->redrawMask, 0x10u);
  EXPECT_EQ(base->srcSurf, 502);
  EXPECT_EQ(base->srcRect[2], 800);
  EXPECT_EQ(base->shown, 0u);
  ASSERT_NE(cell(503), nullptr);
  EXPECT_EQ(cell(503)->groupMask, 0u);
  EXPECT_EQ(cell(503)->srcSurf, 503);
  const Cell* a = cell(515);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->srcSurf, 510);
  EXPECT_EQ(a->srcRect[2], 10);  // "mppos999"
  EXPECT_EQ(a->origin[0], 5);
  EXPECT_EQ(a->z, 951);
  EXPECT_EQ(cell(516)->z, 950);

  const Cell* m = cell(520);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->srcSurf, 500);
  EXPECT_EQ(m->srcRect[3], 30);  // frame 0 of the sheet
  EXPECT_EQ(m->x, 100);
  EXPECT_EQ(m->y, 400);
  EXPECT_EQ(m->z, 10);
  EXPECT_EQ(m->extEffect, 4u);  // the alpha-map effect
  const int32_t* prm = CELextParams(m->extSlot);
  ASSERT_NE(m->extSlot, 0u);
  EXPECT_EQ((std::vector<int32_t>(prm, prm + 5)), (std::vector<int32_t>{501, 1, 0, 0, 0}));
  EXPECT_EQ(cell(522), nullptr);

  // Building again frees the old cells: a marker that is gone leaves no cell behind.
  schedule({2});
  evt("0xF0");
  EXPECT_EQ(EvtMapItemCount, 5);
  EXPECT_EQ(cell(521), nullptr);
  EXPECT_EQ(cell(520)->x, 300);
}

TEST_F(EvtMap, MarkerBudgetsEndTheMarkerList) {
  define(5, "short", 3, 1, 1);
  struct Case {
    std::vector<int32_t> list;
    int32_t markers;
  } cases[] = {{{5, 1, 2}, 1}, {{1, 5, 2}, 2}, {{1, 2, 4}, 3}};
  for (const Case& c : cases) {
    EVTclearList(2);
    for (int32_t e : c.list) EVTinsertEntry(2, EVT_LIST_MAX, e);
    evt("0xF0");
    EXPECT_EQ(EvtMapItemCount - 4, c.markers) << c.list[0];
  }
}

TEST_F(EvtMap, BaseImageFadesInDuringPhase0x100) {
  schedule({1});
  evt("0xF0");
  struct Case {
    uint32_t counter;
    uint32_t mode;
    int32_t alpha;
  } cases[] = {{0, 1, 0}, {29, 1, 0}, {30, 1, 0}, {45, 1, 28}, {74, 1, 243}, {75, 0, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(animate(0x100, c.counter), 0x100u << 16 | (c.counter + 1)) << c.counter;
    EXPECT_EQ(cell(502)->alphaMode, c.mode) << c.counter;
    EXPECT_EQ(cell(502)->alpha, c.alpha) << c.counter;
    EXPECT_EQ(cell(502)->z, 999999);
    EXPECT_EQ(cell(502)->shown, 1u);
    EXPECT_EQ(cell(502)->dirty, 1u);
  }
  EXPECT_EQ(cell(502)->origin[0], 400);
  animate(0x103, 0);
  EXPECT_EQ(cell(502)->z, 0);
  EXPECT_EQ(cell(502)->alpha, 255);
  EXPECT_EQ(cell(502)->shown, 0u);
  // A frame that changes nothing leaves the cells clean.
  for (int32_t n : {502, 515, 520}) cell(n)->dirty = 0;
  animate(0x103, 0);
  for (int32_t n : {502, 515, 520}) EXPECT_EQ(cell(n)->dirty, 0u) << n;
  animate(0x201, 0);
  EXPECT_EQ(cell(502)->dirty, 1u);
  EXPECT_EQ(cell(520)->dirty, 1u);
}

TEST_F(EvtMap, PhasesMoveOn) {
  schedule({1});
  evt("0xF0");
  struct Case {
    uint32_t phase, counter, next;
  } cases[] = {
      {0, 5, 1 << 16},           {2, 0, 3 << 16},           {4, 7, 3 << 16},
      {0x100, 89, 0x100005A},    {0x100, 90, 0x1010000},    {0x102, 3, 0x1030000},
      {0x200, 29, 0x200001E},    {0x200, 30, 0x2010000},    {0x202, 9, 0x202000A},
      {0x202, 10, 0x2030000},    {0x205, 1, 0x2030000},     {0x300, 0, 0x3010000},
      {0x304, 4, 0x3030000},     {0x402, 4, 0x4030000},     {0x101, 6, 0x1010006},
      {0x999, 6, 0x9990006},
  };
  for (const Case& c : cases) EXPECT_EQ(animate(c.phase, c.counter), c.next) << std::hex << c.phase << " " << c.counter;

  // The waits end early in skip mode, without global value 5, or on any button.
  EngineMode = ENG_SKIP;
  EXPECT_EQ(animate(0x200, 0), 0x2010000u);
  EngineMode = 0;
  SAVsetGblValue(5, 0);
  EXPECT_EQ(animate(0x100, 0), 0x1010000u);
  SAVsetGblValue(5, 1);
  DILstate.pressed = 0x1000;
  EXPECT_EQ(animate(0x202, 3), 0x2030000u);
}

TEST_F(EvtMap, MarkersRiseAfterTheirDelaysAndSink) {
  schedule({1, 2});
  evt("0xF0");
  FIXsetRandomState(99);
  int32_t delays[2];
  {
    const uint32_t keep = FIXgetRandomState();
    for (int32_t& d : delays) d = int32_t(FIXrandom(6)) * 5;
    FIXsetRandomState(keep);
  }
  std::vector<int32_t> rows[2], ys[2];
  for (uint32_t counter = 0; counter < 30; ++counter) {
    animate(0x200, counter);
    for (int k = 0; k < 2; ++k) {
      rows[k].push_back(cell(520 + k)->srcRect[3]);
      ys[k].push_back(cell(520 + k)->y);
    }
  }
  for (int k = 0; k < 2; ++k) {
    for (int32_t counter = 0; counter < 30; ++counter) {
      const int32_t t = counter - delays[k];
      const int32_t want = t < 0 ? 0 : t < 15 ? 30 - (15 - t) * 30 / 15 : 30;
      EXPECT_EQ(rows[k][counter], want) << "marker " << k << " counter " << counter;
      EXPECT_EQ(ys[k][counter], 400 + (30 - want)) << "marker " << k << " counter " << counter;
    }
  }
  EXPECT_TRUE(cell(520)->shown);

  // Phase 0x202 keeps the selected item and sinks the others; later phases cut them to nothing.
  for (uint32_t counter = 0; counter < 9; ++counter) {
    animate(0x202, counter, 4);
    EXPECT_EQ(cell(520)->srcRect[3], 30);
    EXPECT_EQ(cell(521)->srcRect[3], counter < 8 ? 30 - 30 * int32_t(counter) / 8 : 0) << counter;
  }
  animate(0x203, 0, 4);
  EXPECT_EQ(cell(520)->srcRect[3], 30);
  EXPECT_EQ(cell(521)->srcRect[3], 0);
  animate(0x999, 0, 4);
  EXPECT_EQ(cell(521)->srcRect[3], 30);
}

TEST_F(EvtMap, MarkerFramesFollowTheirKindsSteps) {
  evt("2, 1, 0, 0, 2, 1, 3, -2, 0");  // frame 0 for 2 ticks, frame 1 for 3, then back to the start
  schedule({1});
  evt("0xF0");
  std::vector<int32_t> frames;
  for (int i = 0; i < 8; ++i) {
    animate(0x999, 0);
    frames.push_back(cell(520)->srcRect[0] / 16);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 1, 1}));
  // Pointing switches to variant 1, which starts at its first step.
  mouse() = {100, 390};
  point();
  animate(0x999, 0);
  EXPECT_EQ(item(4).variant, 1);
  EXPECT_EQ(item(4).step, 0);
  EXPECT_EQ(cell(520)->srcRect[0], 16);
  // A kind whose steps jump in a loop of zero ticks does not hold the frame.
  evt("2, 1, 1, -1, 1, -1, 1, -1, 1");
  for (int i = 0; i < 3; ++i) animate(0x999, 0);
  EXPECT_GE(item(4).step, 0);
  EXPECT_LT(item(4).step, EVT_STEPS);
}

TEST_F(EvtMap, PointingScoresCellsThenHitMapColours) {
  schedule({1, 2, 4});
  evt("0xF0");
  struct Case {
    const char* name;
    int32_t x, y;
    int32_t pointed;  // item index, -1 none
  } cases[] = {
      {"marker cell", 100, 390, 4},
      {"red region", 150, 150, 4},
      {"green region", 350, 150, 5},
      {"blue region of a marker without a cell", 550, 150, 6},
      {"nothing", 700, 50, -1},
      {"off the screen", -5, 900, -1},
      {"another marker cell", 300, 395, 5},
  };
  for (const Case& c : cases) {
    mouse() = {c.x, c.y};
    point();
    for (int32_t i = 4; i < 7; ++i) EXPECT_EQ(item(i).variant, i == c.pointed ? 1 : 0) << c.name << " item " << i;
  }
  // With bits 24-31 of the mode set nothing is pointed.
  mouse() = {100, 390};
  point(0x01000100);
  EXPECT_EQ(item(4).variant, 0);
}

TEST_F(EvtMap, ACellUnderTheMouseOutscoresAnyColour) {
  // The cell region of marker 1 lies inside the hit map's red region.
  region(290, 360, 310, 400, kRed);
  schedule({1, 2});
  evt("0xF0");
  mouse() = {300, 395};
  point();
  EXPECT_EQ(item(5).variant, 1);
  EXPECT_EQ(item(4).variant, 0);
}

TEST_F(EvtMap, ARedValueOfMinusOneNeverMatchesRed) {
  // A divisor that would turn a red byte into -1.
  evt("3, 2, \"shop\", 300, 400, 20, 320, 340, 0, -255, -1, 1, 0x80, 1, -1");
  evt("3, 1, \"park\", 100, 400, 10, 100, 350, 0, 16, 4, 1, 0, 1, -1");  // green 0 matches any red pixel
  region(700, 500, 800, 600, 0xFF0000);
  schedule({1, 2});
  evt("0xF0");
  mouse() = {750, 550};
  point();
  EXPECT_EQ(item(4).variant, 1);
  EXPECT_EQ(item(5).variant, 0);
}

TEST_F(EvtMap, ThePositionMarkerFliesToThePointedPlaceAndLeavesIt) {
  schedule({1, 2});
  evt("0xF0");
  mouse() = {150, 150};
  point(0);
  EXPECT_EQ(item(2).state, EVT_ARRIVING);
  EXPECT_EQ(item(2).place, 0);
  EXPECT_EQ(item(2).event, 1);
  std::vector<std::pair<int32_t, int32_t>> path;
  for (int i = 0; i < 8; ++i) {
    animate(0x201, 0);
    path.emplace_back(cell(515)->y, cell(515)->scale[0]);
  }
  EXPECT_EQ(cell(515)->srcRect[2], 20);  // "mppos001"
  EXPECT_EQ(cell(515)->origin[0], 10);
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(path[c - 1], std::make_pair((400 * (8 - c) + 350 * c) / 8, c * 65536 / 8)) << c;
  EXPECT_EQ(item(2).state, EVT_ARRIVED);
  EXPECT_EQ(cell(515)->x, 100);
  EXPECT_EQ(cell(515)->shown, 1u);

  // Pointing elsewhere: marker B takes the old place and flies back, marker A sets out again.
  mouse() = {350, 150};
  point(0);
  EXPECT_EQ(item(3).state, EVT_LEAVING);
  EXPECT_EQ(item(3).place, 0);
  EXPECT_EQ(item(3).counter, 8);
  EXPECT_EQ(item(2).place, 1);
  EXPECT_EQ(item(2).counter, 0);
  animate(0x201, 0);
  EXPECT_EQ(item(3).counter, 6);
  EXPECT_EQ(cell(516)->srcRect[2], 20);
  EXPECT_EQ(cell(516)->y, (400 * 2 + 350 * 6) / 8);
  for (int i = 0; i < 3; ++i) animate(0x201, 0);
  EXPECT_EQ(item(3).state, 0);
  EXPECT_EQ(cell(516)->shown, 0u);

  // Nothing pointed: A leaves its place to B mid-flight, keeping its counter.
  mouse() = {700, 50};
  point(0);
  EXPECT_EQ(item(2).state, 0);
  EXPECT_EQ(item(2).place, -1);
  EXPECT_EQ(item(3).state, EVT_LEAVING);
  EXPECT_EQ(item(3).place, 1);
  EXPECT_EQ(item(3).counter, 4);
  animate(0x201, 0);
  EXPECT_EQ(item(3).counter, 2);
  EXPECT_EQ(cell(516)->srcRect[2], 30);  // "mppos002"
}

TEST_F(EvtMap, Phase0x202HandsThePositionMarkerOver) {
  schedule({1, 2});
  evt("0xF0");
  mouse() = {150, 150};
  point(0);
  for (int i = 0; i < 3; ++i) animate(0x201, 0);
  animate(0x202, 0, 4);  // A moves on once more before it hands over
  EXPECT_EQ(item(2).state, 0);
  EXPECT_EQ(item(2).place, -1);
  EXPECT_EQ(item(3).state, EVT_LEAVING);
  EXPECT_EQ(item(3).place, 0);
  EXPECT_EQ(item(3).counter, 4);
}

TEST_F(EvtMap, ADecideReleaseSelectsThePointedMarker) {
  schedule({1, 2});
  evt("0xF0");
  mouse() = {350, 150};
  point();
  EXPECT_EQ(selection(), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
  DILstate.released = 0x10;
  point(0x101);  // not the selecting mode
  EXPECT_EQ(selection(), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(RegArea[70], 0x101);
  point();
  EXPECT_EQ(selection(), (std::vector<int32_t>{0x2101, 2, 5, 300, 400}));
  mouse() = {700, 50};
  point();
  EXPECT_EQ(selection(), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
}

TEST_F(EvtMap, Ranking) {
  struct Case {
    std::vector<int32_t> values;
    int32_t n;
    uint32_t mask;
    std::vector<int32_t> ranks;
  } cases[] = {
      {{5, 9, 9}, 3, 0, {1, 2, 0}},
      {{5, 9, 9}, 3, 2u << 4, {2, 0, -1}},
      {{-999999, 3, -1000000}, 3, 0, {1, -1, -1}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 0, {7, 6, 5, 4, 3, 2, 1, 0, -77, -77}},
      {{4}, 0, 0, {-77}},
      {{4}, -3, 0, {-77}},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < 10; ++i) RegArea[100 + i] = -77;
    for (size_t i = 0; i < c.values.size(); ++i) RegArea[200 + i] = c.values[i];
    evt("0xF8, 100, 200, " + std::to_string(c.n) + ", " + std::to_string(c.mask));
    EXPECT_EQ(std::vector<int32_t>(RegArea + 100, RegArea + 100 + c.ranks.size()), c.ranks) << c.values[0] << " n " << c.n;
  }
}

TEST_F(EvtMap, ItemsThatPointOutsideTheTablesAreHarmless) {
  schedule({1, 2});
  evt("0xF0");
  // Indexes as a damaged snapshot could hold them.
  EvtMapItem[4].place = 100000;
  EvtMapItem[4].kindIndex = -3;
  EvtMapItem[4].step = 77;
  EvtMapItem[5].event = -9;
  EvtMapItem[2].place = EVT_PLACE_COUNT;
  EvtMapItem[2].state = EVT_ARRIVING;
  EvtScheduleList.entries[2][0] = 5000;
  mouse() = {150, 150};
  for (uint32_t phase : {0x100u, 0x200u, 0x202u, 0x300u}) {
    point();
    animate(phase, 0);
  }
  evt("0xF0");
  EXPECT_EQ(EvtMapItemCount, 5);
  for (int32_t count : {1000, -4}) {
    EvtMapItemCount = count;
    EvtScheduleList.counts[2] = count;
    point();
    animate(0x200, 0);
    evt("0xF0");
  }
  EXPECT_EQ(EvtMapItemCount, 4);
}

}  // namespace
