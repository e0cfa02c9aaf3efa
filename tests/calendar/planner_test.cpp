// EvtCtrl's planner ops: tables, schedule lists, the tick with its random draws, packing and the dates.
#include <cstring>
#include <string>
#include <vector>

#include "calendar/lunar.h"
#include "evt_fixture.h"

namespace {

class Planner : public EvtFixture {
 protected:
  // Index 0 is a placeholder: the list ops take event indexes above 0. Linked registers 100..103.
  //                name      id  link list prio place cat limit timer image chance budget weights
  void SetUp() override {
    EvtFixture::SetUp();
    evt("4, \"none\",  0,  -1, 0, 0, 0, 99, -1, 0, 0, 0,   10, 0, 0, 0");
    evt("4, \"walk\", 10, 100, 0, 5, 1,  1, -1, 0, 7, 100, 10, 1, 0, 0");
    evt("4, \"shop\", 20, 101, 0, 9, 2,  1,  2, 3, 8, 100, 10, 0, 1, 0");
    evt("4, \"park\", 30, 102, 1, 5, 3,  2,  1, 0, 9, 100, 10, 0, 0, 1");
    evt("4, \"cafe\", 40, 103, 2, 1, 2, 70, -1, 2, 0, 100, 10, 0, 0, 0");
    // Op 4 keeps one definition per id; a second one with id 20 comes through the registers.
    RegArea[90] = 20;
    evt("0x22, 4, -1, 90");
  }
  static void activate(std::initializer_list<int32_t> regs) {
    for (int32_t r : regs) RegArea[r] = 1;
  }
};

TEST_F(Planner, TablesKeepOneRecordPerIdUntilFull) {
  ASSERT_EQ(EvtDefCount, 5);
  EXPECT_STREQ(EvtDef[2].name, "shop");
  EXPECT_EQ(EvtDef[2].startTimer, 3);
  EXPECT_EQ(EvtDef[3].weight[2], 1);
  // A definition with a known id is rewritten in place; the first of two with the same id is the one found.
  evt("4, \"shop2\", 20, 101, 0, 4, 2, 1, 2, 3, 8, 100, 10, 0, 1, 0");
  EXPECT_EQ(EvtDefCount, 5);
  EXPECT_STREQ(EvtDef[2].name, "shop2");
  EXPECT_EQ(EvtDef[4].priority, 1);

  evt("1, 7, \"a name of more than thirty-one bytes\"");
  evt("2, 7, 1, 4, 10, 5, 10, -1, 0");
  evt("2, 7, 2, 9, 9");  // no third variant
  ASSERT_EQ(EvtKindCount, 1);
  EXPECT_STREQ(EvtKind[0].name, "a name of more than thirty-one ");
  EXPECT_EQ(EvtKind[0].steps[1][0].frame, 4);
  EXPECT_EQ(EvtKind[0].steps[1][2].frame, -1);
  EXPECT_EQ(EvtKind[0].steps[0][0].frame, 0);
  // A name of 30 bytes and a double-byte character keeps 30 bytes.
  evt("1, 8, \"" + std::string(30, 'x') + "\x93\xFA\"");
  EXPECT_EQ(std::strlen(EvtKind[1].name), 30u);

  for (int32_t id = 100; id < 120; ++id) evt("1, " + std::to_string(id) + ", \"k\"");
  EXPECT_EQ(EvtKindCount, EVT_KIND_COUNT);
  evt("3, 4, \"hill\", 10, 20, 30, 40, 50, 60, 1, 2, 3, 4, 5, 6");
  ASSERT_EQ(EvtPlaceCount, 1);
  EXPECT_EQ(EvtPlace[0].x2, 40);
  EXPECT_EQ(EvtPlace[0].spare, 60);
  EXPECT_EQ(EvtPlace[0].blueValue, 6);

  evt("0");  // starts over: every table empty
  EXPECT_EQ(EvtDefCount, 0);
  EXPECT_EQ(EvtKindCount, 0);
  EXPECT_EQ(EvtPlaceCount, 0);
  EXPECT_EQ(PlanCalendar.loaded, 1);
}

TEST_F(Planner, ListOperations) {
  struct Case {
    const char* name;
    std::vector<std::string> ops;
    std::vector<int32_t> list0, list1;
    int32_t category1;  // entries of category 1 counted in list 0
  } cases[] = {
      {"append", {"0x18, 0, 1", "0x18, 0, 2"}, {1, 2}, {}, 2},
      {"insert in front", {"0x18, 0, 1", "0x1C, 0, 0, 2"}, {2, 1}, {}, 2},
      {"insert past the end appends", {"0x18, 0, 1", "0x1C, 0, 9, 2"}, {1, 2}, {}, 2},
      {"append by id takes the first definition", {"0x19, 0, 20"}, {2}, {}, 1},
      {"insert by id", {"0x18, 0, 1", "0x1D, 0, 0, 30"}, {3, 1}, {}, 1},
      {"remove at a position", {"0x18, 0, 1", "0x18, 0, 2", "0x18, 0, 1", "0x11, 0, 1"}, {1, 1}, {}, 2},
      {"remove an event everywhere", {"0x18, 0, 1", "0x18, 0, 2", "0x18, 1, 1", "0x18, 1, 3", "0x12, 1"}, {2}, {3}, 1},
      {"remove by id", {"0x18, 0, 2", "0x18, 0, 1", "0x18, 1, 4", "0x13, 20"}, {1}, {}, 1},
      {"pop", {"0x18, 0, 2", "0x18, 0, 1", "0x33, 0"}, {1}, {}, 1},
      {"clear one list", {"0x18, 0, 1", "0x18, 1, 1", "0x10, 0"}, {}, {1}, 0},
      {"clear every list", {"0x18, 0, 1", "0x18, 1, 1", "0x10, -1"}, {}, {}, 0},
      {"refused", {"0x18, 5, 1", "0x18, 0, 0", "0x18, 0, 9", "0x18, -1, 1", "0x19, 0, 99", "0x1C, 0, 16, 1",
                   "0x1C, 0, -1, 1", "0x1C, 7, 0, 1", "0x1D, 0, 16, 10", "0x11, 0, 0", "0x33, 0", "0x33, 9",
                   "0x12, 0", "0x13, 0", "0x10, 5", "0x11", "0x18"}, {}, {}, 0},
      {"refused positions keep the list", {"0x18, 0, 1", "0x11, 0, 1", "0x11, 0, -1", "0x11, 9, 0"}, {1}, {}, 1},
  };
  for (const Case& c : cases) {
    EVTclearList(-1);
    for (const std::string& op : c.ops) evt(op);
    EXPECT_EQ(list(0), c.list0) << c.name;
    EXPECT_EQ(list(1), c.list1) << c.name;
    EXPECT_EQ(EvtScheduleList.categories[0][1], c.category1) << c.name;
    // A removed entry leaves no trace in the freed slot.
    EXPECT_EQ(EvtScheduleList.entries[0][EvtScheduleList.counts[0]], 0) << c.name;
  }
}

TEST_F(Planner, EntriesCarryTheirStartTimersAndListsStopAtFifteen) {
  evt("0x18, 0, 1");
  evt("0x1C, 0, 0, 2");
  EXPECT_EQ(timers(0), (std::vector<int32_t>{3, 0}));
  evt("0x11, 0, 0");
  EXPECT_EQ(timers(0), (std::vector<int32_t>{0}));
  EXPECT_EQ(EvtScheduleList.timers[0][1], 0);
  for (int i = 0; i < 20; ++i) evt("0x18, 1, 3");
  EXPECT_EQ(EvtScheduleList.counts[1], EVT_LIST_MAX);
  EXPECT_EQ(EvtScheduleList.categories[1][2], EVT_LIST_MAX);
  EXPECT_EQ(EvtScheduleList.entries[1][15], 0);
}

TEST_F(Planner, ReadingAndFindingEntries) {
  for (const char* op : {"0x18, 0, 1", "0x18, 0, 2", "0x18, 0, 1", "0x18, 2, 4", "0x18, 2, 1"}) evt(op);
  evt("0x15, 20, 0, 1");
  evt("0x15, 21, 2, 15");  // an unused slot reads 0
  evt("0x32, 22, 2");
  evt("0x32, 23, 1");
  EXPECT_EQ(RegArea[20], 2);
  EXPECT_EQ(RegArea[21], 0);
  EXPECT_EQ(RegArea[22], 4);
  EXPECT_EQ(RegArea[23], -1);

  // Started at -1, -1 the search finds the first occurrence, then each next one, then -1, -1.
  RegArea[10] = RegArea[11] = -1;
  std::vector<std::pair<int32_t, int32_t>> found;
  for (int i = 0; i < 4; ++i) {
    evt("0x16, 10, 11, 1");
    found.emplace_back(RegArea[10], RegArea[11]);
  }
  EXPECT_EQ(found, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 2}, {2, 1}, {-1, -1}}));
  // By definition id: both definitions with id 20.
  RegArea[10] = RegArea[11] = -1;
  found.clear();
  for (int i = 0; i < 3; ++i) {
    evt("0x17, 10, 11, 20");
    found.emplace_back(RegArea[10], RegArea[11]);
  }
  EXPECT_EQ(found, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 0}, {-1, -1}}));
  // Without a position register the search starts at the list's first entry.
  RegArea[10] = 2;
  evt("0x16, 10, -1, 1");
  EXPECT_EQ(RegArea[10], 2);
}

TEST_F(Planner, SortPutsHigherPrioritiesFirstAndMovesTimers) {
  for (const char* op : {"0x18, 0, 3", "0x18, 0, 1", "0x18, 0, 4", "0x18, 0, 2", "0x18, 0, 1"}) evt(op);
  EvtScheduleList.timers[0][1] = 11;  // the first entry of event 1
  evt("0x31");
  EXPECT_EQ(list(0), (std::vector<int32_t>{2, 1, 1, 3, 4}));
  EXPECT_EQ(timers(0)[0], 3);
  EXPECT_EQ(timers(0)[1] + timers(0)[2], 11);
}

TEST_F(Planner, TickAddsActiveDefinitionsOnceAndExpiresTimers) {
  activate({100, 101, 102, 103});
  evt("0x30, -1, 0");
  EXPECT_EQ(list(0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list(1), (std::vector<int32_t>{3}));
  EXPECT_EQ(list(2), (std::vector<int32_t>{4}));
  // Nothing is added twice, and a tick of 0 expires nothing.
  for (int i = 0; i < 5; ++i) evt("0x30, -1, 0");
  EXPECT_EQ(list(0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(timers(0), (std::vector<int32_t>{0, 3}));

  RegArea[101] = 0;  // shop no longer comes back once it expires
  evt("0x30, -1, 1");
  evt("0x30, -1, 1");
  EXPECT_EQ(timers(0), (std::vector<int32_t>{0, 1}));
  evt("0x30, -1, 1");
  EXPECT_EQ(list(0), (std::vector<int32_t>{1}));  // timer 0: walk never expires
  EXPECT_EQ(EvtScheduleList.categories[0][1], 1);
}

TEST_F(Planner, ALinkedRegisterIsActiveWhileItsLowByteIsAboveZero) {
  struct Case {
    int32_t value;
    bool active;
  } cases[] = {{1, true}, {0x7F, true}, {0x17F, true}, {0, false}, {0x80, false}, {0xFF, false}, {0x100, false}, {-1, false}};
  for (const Case& c : cases) {
    EVTclearList(-1);
    RegArea[100] = c.value;
    evt("0x30, -1, 0");
    EXPECT_EQ(list(0).size(), c.active ? 1u : 0u) << std::hex << c.value;
  }
}

TEST_F(Planner, CategoryLimitsAndFullListsHoldBackTheTick) {
  // A second event of category 2 (limit 1) for list 1.
  evt("4, \"pool\", 45, 104, 1, 5, 3, 2, 1, 0, 9, 100, 10, 0, 0, 1");
  activate({102, 104});
  evt("0x30, -1, 0");
  EXPECT_EQ(list(1), (std::vector<int32_t>{3}));
  // Popping lowers the category count, so the tick adds one event of that category again.
  evt("0x33, 1");
  EXPECT_EQ(EvtScheduleList.categories[1][2], 0);
  RegArea[102] = 0;
  evt("0x30, -1, 0");
  EXPECT_EQ(list(1), (std::vector<int32_t>{5}));

  // Twenty active uncounted definitions for list 3: the list stops at 15.
  for (int i = 0; i < 20; ++i)
    evt("4, \"x\", " + std::to_string(200 + i) + ", 110, 3, 0, 0, 64, 0, 0, 0, 100, 1, 0, 0, 0");
  RegArea[110] = 1;
  evt("0x30, -1, 0");
  EXPECT_EQ(EvtScheduleList.counts[3], EVT_LIST_MAX);
  // Chance 0 never adds.
  evt("4, \"never\", 300, 111, 4, 0, 0, 64, 0, 0, 0, 0, 1, 0, 0, 0");
  RegArea[111] = 1;
  for (int i = 0; i < 20; ++i) evt("0x30, -1, 0");
  EXPECT_TRUE(list(4).empty());
}

// The state after n draws of FIXrandom(range) from seed, and the last draw.
std::pair<uint32_t, uint32_t> drawsFrom(uint32_t seed, uint32_t range, int n) {
  const uint32_t keep = FIXgetRandomState();
  FIXsetRandomState(seed);
  uint32_t r = 0;
  for (int i = 0; i < n; ++i) r = FIXrandom(range);
  const uint32_t after = FIXgetRandomState();
  FIXsetRandomState(keep);
  return {after, r};
}

TEST_F(Planner, ASeedRegisterStandsInForTheGeneratorAndTheGlobalStateIsPutBack) {
  evt("4, \"half\", 50, 105, 1, 0, 0, 64, -1, 0, 0, 50, 1, 0, 0, 0");
  RegArea[105] = 1;
  for (uint32_t seed : {1u, 12345u, 0xDEADBEEFu}) {
    EVTclearList(1);
    FIXsetRandomState(777);
    RegArea[50] = int32_t(seed);
    evt("0x30, 50, 0");
    const auto [after, r] = drawsFrom(seed, 100, 1);
    EXPECT_EQ(FIXgetRandomState(), 777u) << seed;
    EXPECT_EQ(uint32_t(RegArea[50]), after) << seed;
    EXPECT_EQ(list(1).size(), r < 50 ? 1u : 0u) << seed;
  }
  // Without a seed register the global generator draws.
  EVTclearList(1);
  FIXsetRandomState(777);
  evt("0x30, -1, 0");
  EXPECT_EQ(FIXgetRandomState(), drawsFrom(777, 100, 1).first);

  evt("0x20, 60, 0");
  EXPECT_EQ(uint32_t(RegArea[60]), FIXgetRandomState());
}

TEST_F(Planner, WeightedPick) {
  struct Case {
    int32_t w1, w2, w3;
    uint32_t seed;
  } cases[] = {{1, 0, 0, 5}, {0, 1, 0, 5}, {0, 0, 1, 5}, {0, 0, 0, 5}, {3, 2, 5, 1}, {3, 2, 5, 99}, {3, 2, 5, 12345}, {3, 2, 5, 7}};
  for (const Case& c : cases) {
    evt("4, \"w\", 60, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, " + std::to_string(c.w1) + ", " + std::to_string(c.w2) + ", " +
        std::to_string(c.w3));
    const int32_t index = EVTfindDef(60);
    RegArea[40] = index;
    RegArea[41] = int32_t(c.seed);
    FIXsetRandomState(4242);
    evt("0x21, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 30, 40, 41");
    const auto [after, r] = drawsFrom(c.seed, uint32_t(c.w1 + c.w2 + c.w3), 1);
    const int32_t want = c.w1 + c.w2 + c.w3 == 0 ? 3 : int32_t(r) < c.w1 ? 0 : int32_t(r) < c.w1 + c.w2 ? 1 : 2;
    EXPECT_EQ(RegArea[30], want) << c.w1 << c.w2 << c.w3 << " seed " << c.seed;
    EXPECT_EQ(uint32_t(RegArea[41]), after);
    EXPECT_EQ(FIXgetRandomState(), 4242u);
    EXPECT_EQ(RegArea[40], index);
  }
}

TEST_F(Planner, DefinitionWriteThenReadGivesTheValuesBack) {
  SCRputRegText(200, 8, "ramen", 5);
  const int32_t values[10] = {77, 120, 3, 8, 4, 5, 606, 1, 2, 3};
  for (int32_t i = 0; i < 10; ++i) RegArea[210 + i] = values[i];
  evt("0x22, 2, 200, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219");
  EXPECT_STREQ(EvtDef[2].name, "ramen");
  EXPECT_EQ(EvtDef[2].image, 606);
  EXPECT_EQ(EvtDef[2].limit, 2);  // not carried by the registers

  RegArea[240] = 2;
  evt("0x21, 300, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, -1, 240, -1");
  char name[32];
  SCRcopyRegText(300, name, sizeof name);
  EXPECT_STREQ(name, "ramen");
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(RegArea[310 + i], values[i]) << i;
  EXPECT_EQ(RegArea[240], 2);

  // A skipped register leaves its field; an index past the count is refused and reported.
  evt("0x22, 2, -1, -1, -1, -1, 213");
  EXPECT_STREQ(EvtDef[2].name, "ramen");
  EXPECT_EQ(EvtDef[2].place, 4);
  RegArea[240] = 9;
  RegArea[310] = 1234;
  evt("0x21, 300, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, -1, 240, -1");
  EXPECT_EQ(RegArea[240], -1);
  EXPECT_EQ(RegArea[310], 1234);
  evt("0x22, 9, 200, 210");
  evt("0x22, -1, 200, 210");
  EXPECT_EQ(EvtDefCount, 5);
}

TEST_F(Planner, BytePacking) {
  RegArea[10] = int32_t(0x80FF017Fu);
  evt("0x24, 10, 20, 21, 22, 23");
  EXPECT_EQ((std::vector<int32_t>{RegArea[20], RegArea[21], RegArea[22], RegArea[23]}),
            (std::vector<int32_t>{127, 1, -1, -128}));
  RegArea[30] = int32_t(0x11223344u);
  RegArea[20] = 0x1AB;  // only the low byte goes in
  evt("0x23, 30, 20, -1, 22, -1");
  EXPECT_EQ(uint32_t(RegArea[30]), 0x11FF33ABu);
  evt("0x23, -1, 20, 21, 22, 23");
  evt("0x24, -1, 20, 21, 22, 23");
  EXPECT_EQ(RegArea[20], 0x1AB);

  // Through the linked registers of every definition with the id (20: registers 101 and 103).
  RegArea[20] = 5;
  RegArea[21] = 6;
  evt("0x25, 20, 20, 21, -1, -1");
  EXPECT_EQ(RegArea[101], 0x0605);
  EXPECT_EQ(RegArea[103], 0x0605);
  RegArea[103] = 0x7F;
  evt("0x26, 20, 40, -1, -1, -1");
  EXPECT_EQ(RegArea[40], 0x7F);  // the last one read wins
  evt("0x25, 0, 20, 21, -1, -1");  // the placeholder links no register
  EXPECT_EQ(RegArea[0], 0);
}

TEST_F(Planner, IdAndIndexConversion) {
  struct Case {
    int32_t id, index, wantId, wantIndex;
  } cases[] = {{-1, 2, 20, 2}, {20, -1, 20, 2}, {30, -1, 30, 3}, {99, -1, 99, -1}, {-1, 99, -1, 99}, {10, 3, 10, 3}};
  for (const Case& c : cases) {
    RegArea[10] = c.id;
    RegArea[11] = c.index;
    evt("0x27, 10, 11");
    EXPECT_EQ(RegArea[10], c.wantId) << c.id << "," << c.index;
    EXPECT_EQ(RegArea[11], c.wantIndex) << c.id << "," << c.index;
  }
  RegArea[11] = 3;
  evt("0x27, -1, 11");
  EXPECT_EQ(RegArea[11], 3);
}

// The registers from r on.
std::vector<int32_t> regs(int32_t r, int32_t n) { return std::vector<int32_t>(RegArea + r, RegArea + r + n); }

TEST_F(Planner, DatesOfTheCalendarInRegisters) {
  // A holiday on the starting date shows in the mark flags.
  put("Dat/QB_Plan.CPD", "0x00800110, 2005, 3, 15, 0, 0, 0, 0, 0, 0, 0, 0, hol, \"\"\n");
  evt("0");
  evt("0x42, 300, 0x3FF");
  LunarState lunar{};
  LUNlunarDate(LUNjulianDay(&PlanCalendar.current.date), &lunar);
  EXPECT_EQ(regs(300, 10), (std::vector<int32_t>{2005, 3, 15, 2, 0, 0, 0, 0, lunar.rokuyo, 0x00800000}));
  evt("0x42, 300, 0x80000007");
  EXPECT_EQ(regs(300, 3), (std::vector<int32_t>{2005, 3, 31}));
  evt("0x42, 300, 0x2C01");  // year, weekday name, rokuyo name, distance to the view day
  char text[16];
  SCRcopyRegText(301, text, sizeof text);
  EXPECT_STREQ(text, "\x89\xCE");  // Tuesday
  SCRcopyRegText(302, text, sizeof text);
  EXPECT_STREQ(text, RokuyoNames[lunar.rokuyo]);
  EXPECT_EQ(RegArea[304], -16);

  struct Case {
    const char* name;
    std::vector<int32_t> set;
    std::string op;
    std::vector<int32_t> current, view;  // year, month, day, hour, minute
  } cases[] = {
      {"move both", {}, "0x40, -1, 0, 1, 20, 90", {2005, 4, 4, 1, 30}, {2005, 4, 1, 0, 0}},
      {"back across a year", {}, "0x40, -1, 0, -100, -75, -1", {2004, 12, 29, 23, 59}, {2004, 12, 21, 0, 0}},
      {"set then normalise", {2004, 2, 29, 25}, "0x40, 400, 0x17, 0, 0, 0", {2004, 3, 1, 1, 0}, {2005, 3, 31, 0, 0}},
      {"set the view day", {2006, 1, 1}, "0x40, 400, 0x80000007, 0, 0, 0", {2005, 3, 15, 0, 0}, {2006, 1, 1, 0, 0}},
      {"set without normalising", {40}, "0x41, 400, 4", {2005, 3, 40, 0, 0}, {2005, 3, 31, 0, 0}},
      {"far past the end", {}, "0x40, -1, 0, 0, 2000000000, 0", {9999, 12, 31, 23, 59}, {2005, 3, 31, 0, 0}},
      {"far before the start", {}, "0x40, -1, 0, -2000000000, 0, -2000000000", {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    evt("0");
    for (size_t i = 0; i < c.set.size(); ++i) RegArea[400 + i] = c.set[i];
    evt(c.op);
    const PlanDate& cur = PlanCalendar.current.date;
    const PlanDate& view = PlanCalendar.viewDays[0].date;
    EXPECT_EQ((std::vector<int32_t>{cur.year, cur.month, cur.day, cur.hour, cur.minute}), c.current) << c.name;
    EXPECT_EQ((std::vector<int32_t>{view.year, view.month, view.day, view.hour, view.minute}), c.view) << c.name;
  }
  // The set registers are read back after the move.
  evt("0");
  RegArea[400] = 2004;
  RegArea[401] = 2;
  RegArea[402] = 28;
  evt("0x40, 400, 7, 0, 1, 0");
  EXPECT_EQ(regs(400, 3), (std::vector<int32_t>{2004, 2, 29}));
}

TEST_F(Planner, DateOpsSkipRegistersPastTheEnd) {
  evt("0");
  RegArea[4049] = 77;
  evt("0x42, 4048, 0xF");
  EXPECT_EQ(RegArea[4048], 2005);
  EXPECT_EQ(RegArea[4049], 3);
  RegArea[4049] = 4;
  evt("0x41, 4049, 3");  // the year from 4049, the month's register is past the end
  EXPECT_EQ(PlanCalendar.current.date.year, 4);
  EXPECT_EQ(PlanCalendar.current.date.month, 3);
  evt("0x42, 4049, 0x800");  // a two-register text at the last register keeps the room it has
  EXPECT_EQ(RegArea[4049] & 0xFF, uint8_t(RokuyoNames[PlanCalendar.current.rokuyo][0]));
  EXPECT_EQ(RegArea[4049] >> 16 & 0xFF, 0);
}

TEST_F(Planner, BadArgumentsAreRefusedQuietly) {
  // The calendar is not started: the date ops and the map have nothing to work on.
  for (int32_t& r : RegArea) r = 0x5A5A5A5A;
  const std::vector<std::string> statements = {
      "", "-1", "999", "0x14, 1, 2", "0x15", "0x15, -1, 0, 0", "0x15, 10, 5, 0", "0x15, 10, 0, 16",
      "0x16, -5, -5, 1", "0x32, 10, 9", "0x40, 10, 0x80000007, 1, 1, 1", "0x41, -1, 0x80000000", "0x42, -1, -1",
      "0x21", "0x22", "0x23", "0x24", "0x25", "0x26", "0x27", "0x20, -1, 0", "0xF1", "0xF2", "0xF8, -1, 10, 8, 0",
      "0x1F", "0x1F",
  };
  for (const std::string& s : statements) evt(s);
  for (int32_t r = 0; r < SCR_REG_COUNT; ++r)
    if (RegArea[r] != 0x5A5A5A5A) ADD_FAILURE() << "register " << r << " written";
  EXPECT_TRUE(list(0).empty());
}

TEST_F(Planner, DamagedListCountsAreBroughtBackIntoRange) {
  // Counts as a damaged snapshot could hold them.
  const int32_t damaged[EVT_LISTS] = {1000, -7, 16, INT32_MIN, INT32_MAX};
  for (int32_t l = 0; l < EVT_LISTS; ++l) EvtScheduleList.counts[l] = damaged[l];
  activate({100, 101, 102, 103});
  for (const char* op : {"0x30, -1, 1", "0x31", "0x18, 1, 1", "0x1C, 3, 0, 2", "0x12, 1", "0x13, 20", "0x11, 0, 14",
                         "0x32, 10, 4", "0x33, 4"})
    evt(op);
  RegArea[11] = RegArea[12] = -1;
  evt("0x16, 11, 12, 3");
  for (int32_t l = 0; l < EVT_LISTS; ++l) {
    EXPECT_GE(EvtScheduleList.counts[l], 0) << l;
    EXPECT_LE(EvtScheduleList.counts[l], EVT_LIST_MAX) << l;
  }
  EXPECT_EQ(list(1), (std::vector<int32_t>{3}));  // park came with the tick; event 1 went in and out again
}

TEST_F(Planner, NothingHappensWhileReplaying) {
  Cell replay{};
  ReplayTask = ScrCurTask = &replay;
  EngineMode = ENG_REPLAY;
  evt("0x18, 0, 1");
  evt("4, \"late\", 90, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0");
  evt("0x20, 10, 0");
  EngineMode = 0;
  ReplayTask = ScrCurTask = nullptr;
  EXPECT_TRUE(list(0).empty());
  EXPECT_EQ(EvtDefCount, 5);
  EXPECT_EQ(RegArea[10], 0);
}

}  // namespace
