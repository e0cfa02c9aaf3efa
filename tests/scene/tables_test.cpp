// The table commands: palettes and line tables from files built as bytes, entry changes, grids and
// raster lines, and the slot and index checks.
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "base/fix.h"
#include "blit/prmtbl.h"
#include "files/fileio.h"
#include "fixture.h"
#include "scene/tables.h"

namespace {
// Runs the table commands as script text and checks the bytes they leave in PrmTblSlot and the
// values they put into RegArea. Palettes, line tables, grids, raster lines and the two kinds of
// map share one array of 32 slots, each with a data pointer and a size in bytes. Files for the
// load commands are written with put into a temporary folder that SetUp has made the program
// folder. The tests then read the tables through pal, ltbl and s16At, so they fix the byte layout
// as well as the results.
class Tables : public SceneTest {
 protected:
  std::filesystem::path game;
  void SetUp() override {
    SceneTest::SetUp();
    std::random_device rd;
    // Two random numbers in the name keep test processes running at the same time out of each
    // other's folder.
    game = std::filesystem::temp_directory_path() / ("mivo-tables-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(game);
    // The reset comes first, so that the folders and the quiet flag set next are the ones in force
    // during the test.
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    FILsetQuietErrors(1);
  }
  void TearDown() override {
    // The file layer is reset before its program folder is deleted.
    FILreset();
    std::filesystem::remove_all(game);
    SceneTest::TearDown();
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before a command loads it.
  void put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(game / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Fetch the pointer anew after a run, as a command that allocates may have replaced the data.
  static const uint32_t* pal(int32_t n) { return reinterpret_cast<const uint32_t*>(PrmTblSlot[n].data); }
  static const int32_t* ltbl(int32_t n) { return reinterpret_cast<const int32_t*>(PrmTblSlot[n].data); }
};

std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(Tables, PaletteFileBecomesTheSlotsTable) {
  // Two little-endian colours and two stray bytes, which are ignored.
  put("pal.bin", {0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x80, 0x00, 0xAA, 0xBB});
  // PalLoad puts the entry count into its last argument's register: 10 bytes / 4 gives 2. PalGet
  // takes slot, first entry, count and first register, here 20 to 22.
  run("PalLoad 3, \"pal.bin\", 10\nPalGet 3, 0, 3, 20\n");
  EXPECT_EQ(RegArea[10], 2);
  EXPECT_EQ(PrmTblSlot[3].size, 8u);
  EXPECT_EQ(RegArea[20], 0x123456);
  EXPECT_EQ(RegArea[21], 0x8000FF);
  EXPECT_EQ(RegArea[22], 0);  // beyond the table: not written
  put("empty.bin", {});
  // The 7 shows that a failed load writes 0 to its register instead of leaving it alone.
  RegArea[10] = 7;
  run("PalLoad 3, \"empty.bin\", 10\nPalLoad 3, \"missing.bin\", 11\n");
  EXPECT_EQ(RegArea[10], 0);
  EXPECT_EQ(RegArea[11], 0);
  ASSERT_EQ(PrmTblSlot[3].size, 8u);  // the old table stays
  EXPECT_EQ(pal(3)[0], 0x123456u);
  run("PalLoad 32, \"pal.bin\", 12\nPalLoad -1, \"pal.bin\", 12\n");
  EXPECT_EQ(RegArea[12], 0);
}

TEST_F(Tables, PalSetModesWorkOnEachColourByte) {
  struct Case {
    uint32_t old, colour;
    int32_t mode, level;
    uint32_t result;
  };
  // Mode 1 blends, 2 adds and 3 subtracts, with level 255 as full strength; other modes replace
  // the colour and ignore the level. At level 128 the add gives 0x10 + 0x10 = 0x20 in the top
  // byte. Sums stop at 0xFF and differences at 0, without carrying into the next byte.
  const Case cases[] = {
      {0x0000F0, 0x000080, 2, 255, 0x0000FF}, {0x102030, 0x203040, 2, 128, 0x203850},
      {0x102030, 0x203040, 3, 255, 0x000000}, {0x806040, 0x102030, 3, 255, 0x704010},
      {0x000000, 0xFFFFFF, 1, 128, 0x808080}, {0xFF00FF, 0x00FF00, 1, 255, 0x00FF00},
      {0x123456, 0xABCDEF, 0, 99, 0xABCDEF},  {0x123456, 0xABCDEF, 7, 99, 0xABCDEF},
  };
  run("PalAlloc 2, 4\n");
  for (const Case& t : cases) {
    // The old colour is written straight into the table, so that PalSet alone is being tested.
    const_cast<uint32_t*>(pal(2))[1] = t.old;
    run("PalSet 2, 1, " + std::to_string(t.colour) + ", " + std::to_string(t.mode) + ", " +
        std::to_string(t.level) + "\n");
    EXPECT_EQ(pal(2)[1], t.result) << std::hex << t.old << " mode " << t.mode;
  }
  run("PalSet 2, 4, 1, 0, 0\nPalSet 2, -1, 1, 0, 0\nPalSet 9, 0, 1, 0, 0\n");  // outside: nothing
  EXPECT_EQ(pal(2)[0], 0u);
  EXPECT_EQ(PrmTblSlot[9].data, nullptr);
}

TEST_F(Tables, PalSetGroupChangesTheMatchingEntries) {
  // The selection 1, 0, 0 matches the even entries; the odd ones keep the zeros they got from
  // PalAlloc.
  run("PalAlloc 2, 6\nPalSetGroup 2, 1, 0, 0, 0x111111, 0, 0\n");
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(pal(2)[i], i % 2 ? 0u : 0x111111u) << i;
  run("PalSetGroup 2, 0, 4, 4, 0x222222, 0, 0\n");  // every entry
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(pal(2)[i], 0x222222u);
}

TEST_F(Tables, LineTableTextFillsEntriesOfEight) {
  struct Case {
    const char* text;
    std::vector<int32_t> values;
  };
  // A line starts a new entry, and values it does not give are taken from the entry before, or are
  // 0 in the first. In the second case the 9 overflows into entry two, which keeps 2 to 8 from
  // entry one; each * then keeps a value and 10 replaces the third. Blank and comment-only lines
  // make no entry, 010 is octal 8, and 4294967295 wraps to -1.
  const Case cases[] = {
      {"1, 2, 3\n4", {1, 2, 3, 0, 0, 0, 0, 0, 4, 2, 3, 0, 0, 0, 0, 0}},
      {"1 2 3 4 5 6 7 8 9\n\n* *, 10 // 11 12\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9, 2, 10, 4, 5, 6, 7, 8}},
      {"0x10\t010 -5 0xFFFFFFFF 4294967295 +3\r\n", {16, 8, -5, -1, -1, 3, 0, 0}},
      {"// only a comment\n\x82\xA0 7\n", {7, 0, 0, 0, 0, 0, 0, 0}},
      {"", {}},
  };
  for (const Case& t : cases) {
    put("l.txt", text(t.text));
    run("LTblLoad 5, \"l.txt\", 30\n");
    EXPECT_EQ(RegArea[30], int32_t(t.values.size() / 8)) << t.text;
    ASSERT_EQ(PrmTblSlot[5].size, t.values.size() * 4) << t.text;
    EXPECT_EQ(std::vector<int32_t>(ltbl(5), ltbl(5) + t.values.size()), t.values) << t.text;
  }
  // Unlike PalLoad, which keeps the old table, a failed load here replaces it.
  run("LTblLoad 5, \"none.txt\", 30\n");  // missing: an empty table, no message
  EXPECT_EQ(RegArea[30], 0);
  EXPECT_NE(PrmTblSlot[5].data, nullptr);
  EXPECT_EQ(PrmTblSlot[5].size, 0u);
}

TEST_F(Tables, LineTableTextPastTheEntryCapIsDropped) {
  // Three entries of text into room for one; what follows the room must stay untouched.
  const char text[] = "1 2 3 4 5 6 7 8\n9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24\n*\n";
  // The buffer holds two entries while the cap is at most one, so a write past the cap lands in
  // memory the test owns and changes a -7.
  std::vector<int32_t> out(2 * LTBL_VALUES, -7);
  for (size_t cap : {size_t{0}, size_t{1}}) {
    // Starts at 99, so that the parser has to write the count itself, even when it is 0.
    size_t entries = 99;
    TBLparseLTbl(text, sizeof text - 1, out.data(), cap, &entries);
    EXPECT_EQ(entries, cap);
  }
  EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(std::vector<int32_t>(out.begin() + 8, out.end()), std::vector<int32_t>(8, -7));
}

TEST_F(Tables, LineTableEntriesAreSetFromRegistersAndByField) {
  for (int i = 0; i < 8; ++i) RegArea[40 + i] = 100 + i;
  // LTblSet copies eight registers in a row into one entry. LTblSet2 takes slot, first entry,
  // count, field and value, and clips the range to the table: entries 1 to 5 become 1 and 2, and
  // -2 to 0 become 0. Field 8 does not exist, so that call changes nothing.
  run("LTblAlloc 4, 3\nLTblSet 4, 1, 40\nLTblSet 4, 3, 40\nLTblSet 4, -1, 40\nLTblSet2 4, 1, 5, 7, -9\n"
      "LTblSet2 4, 0, 1, 8, 5\nLTblSet2 4, -2, 3, 0, 6\n");
  const std::vector<int32_t> want = {6, 0, 0, 0, 0, 0, 0, 0,   100, 101, 102, 103, 104, 105, 106, -9,
                                     0, 0, 0, 0, 0, 0, 0, -9};
  EXPECT_EQ(std::vector<int32_t>(ltbl(4), ltbl(4) + 24), want);
  // Register 4049 is the last one, so only the first of the eight values comes from a real
  // register.
  run("LTblSet 4, 0, 4049\n");  // registers past the end read 0
  EXPECT_EQ(ltbl(4)[0], RegArea[4049]);
  EXPECT_EQ(ltbl(4)[1], 0);
}

TEST_F(Tables, GridPointsAreSetAndRead) {
  run("PDiv16Alloc 6, 3, 2\n");
  // A 4-byte header with columns and rows, then two 16-bit coordinates for each point: 6 * 4 + 4 =
  // 28 bytes.
  ASSERT_EQ(PrmTblSlot[6].size, 3u * 2 * 4 + 4);
  uint16_t head[2];
  std::memcpy(head, PrmTblSlot[6].data, 4);
  EXPECT_EQ(head[0], 3);
  EXPECT_EQ(head[1], 2);
  // Mode 0 stores the coordinates as given, cut to 16 bits: 70000 becomes 4464.
  run("PDiv16Set 6, 2, 1, 0, -7, 70000, 0, 0\nPDiv16Get 6, 2, 1, 50, 51\n");
  EXPECT_EQ(RegArea[50], -7);
  EXPECT_EQ(RegArea[51], int16_t(70000 & 0xFFFF));
  // Mode 16 takes an angle and a radius. A full turn is 65536, and the 16.16 cosine and sine are
  // multiplied in 64 bits before the shift.
  run("PDiv16Set 6, 0, 0, 16, 0, 0, 16384, 100\nPDiv16Get 6, 0, 0, 50, 51\n");  // a quarter turn
  EXPECT_EQ(RegArea[50], (int64_t(FIXcos(16384)) * 100) >> 16);
  EXPECT_EQ(RegArea[51], (int64_t(FIXsin(16384)) * 100) >> 16);
  // Mode 32 moves a point in polar form: (30, 40) has radius 50, and at radius 60 it becomes (36,
  // 48).
  run("PDiv16Set 6, 1, 0, 32, 30, 40, 0, 10\nPDiv16Get 6, 1, 0, 50, 51\n");  // radius 50 + 10
  EXPECT_NEAR(RegArea[50], 36, 1);
  EXPECT_NEAR(RegArea[51], 48, 1);
  RegArea[52] = 5;
  // Column 3 and row 2 are one past the end, so nothing is set and register 52 keeps its 5.
  run("PDiv16Set 6, 3, 0, 0, 1, 1, 0, 0\nPDiv16Get 6, 0, 2, 52, 52\nPDiv16Alloc 6, 70000, 1\n");
  EXPECT_EQ(RegArea[52], 5);
  EXPECT_EQ(PrmTblSlot[6].size, 28u);  // a grid its header cannot describe is refused
}

TEST_F(Tables, RasterLinesKeepTheirSizeUnlessAskedAndReadBack) {
  run("RstExAlloc 7, 4, 0\n");
  // A raster line is three 16-bit values, so 4 lines take 24 bytes.
  ASSERT_EQ(PrmTblSlot[7].size, 24u);
  RegArea[60] = 0x12345;
  RegArea[61] = -3;
  RegArea[62] = 9;
  // The second RstExAlloc asks for the same size with 0 as its last argument, so the lines survive
  // it. Register -1 tells RstExGet to skip that field.
  run("RstExSet 7, 3, 60, 61, 62\nRstExSet 7, 4, 60, 61, 62\nRstExAlloc 7, 4, 0\nRstExGet 7, 3, 70, -1, 72\n");
  EXPECT_EQ(RegArea[70], 0x2345);
  EXPECT_EQ(RegArea[72], 9);
  run("RstExAlloc 7, 4, 1\nRstExGet 7, 3, 70, 71, 72\n");  // keep 1 reallocates
  EXPECT_EQ(RegArea[70], 0);
  EXPECT_EQ(RegArea[71], 0);
  run("RstExFree 7\n");
  EXPECT_EQ(PrmTblSlot[7].data, nullptr);
  EXPECT_EQ(PrmTblSlot[7].size, 0u);
}

TEST_F(Tables, HostileSlotsAndSizesDoNothing) {
  // 0x7FFFFFFF entries of 32 bytes would overflow a 32-bit size. The last three commands work on a
  // slot that has no table.
  run("PalAlloc 32, 4\nPalAlloc -1, 4\nPalAlloc 1, -4\nLTblAlloc 1, 0x7FFFFFFF\nRstExAlloc 1, -1, 1\n"
      "PDiv16Alloc 1, -1, 2\nPalGet 1, 0, 5, 0\nLTblSet2 1, 0, 9, 0, 1\nRstExGet 1, 0, 0, 0, 0\n");
  for (const PrmTblSlotRec& s : PrmTblSlot) EXPECT_EQ(s.data, nullptr);
  // Each free command empties a slot whatever made its table, here PalAlloc, and ignores slot 40.
  for (const char* name : {"PalFree", "LTblFree", "PDiv16Free", "RstExFree"}) {
    run("PalAlloc 0, 2\n" + std::string(name) + " 0\n" + name + " 40\n");
    EXPECT_EQ(PrmTblSlot[0].data, nullptr) << name;
  }
}
// The offset is in bytes and is not checked, so callers must stay inside the slot's table.
int16_t s16At(int32_t n, size_t offset) {
  int16_t v;
  std::memcpy(&v, PrmTblSlot[n].data + offset, 2);
  return v;
}

TEST_F(Tables, AxisMapBuildClampsDistancesAndFillsItsArrays) {
  run("AxisMapCtrl 0, 1, 40, 40, 16, 256\n");
  // A 20-byte header, one 4-byte entry for each of the 40 * 40 cells, then 16 entries indexed by
  // distance and 256 by angle.
  ASSERT_EQ(PrmTblSlot[1].size, (40u * 40 + 16 + 256) * 4 + 20);
  // Cells lie row by row; field 0 is the distance from the centre and field 1 the angle.
  const auto entry = [](int x, int y, int f) { return s16At(1, 20 + 4 * size_t(y * 40 + x) + 2 * size_t(f)); };
  EXPECT_EQ(entry(20, 20, 0), 0);   // the centre
  EXPECT_EQ(entry(25, 20, 0), 5);
  EXPECT_EQ(entry(0, 0, 0), 15);    // beyond the range: range - 1
  EXPECT_EQ(entry(39, 20, 0), 15);
  EXPECT_EQ(entry(25, 20, 1), 0);   // angle 0
  EXPECT_EQ(entry(20, 25, 1), 64);  // a quarter turn of scale 256
  const size_t aux1 = 20 + 40 * 40 * 4, aux2 = aux1 + 16 * 4;
  run("AxisMapCtrl 273, 1, 4, 10, 12, 100\nAxisMapCtrl 258, 1, -3, 0, 0, 0\nAxisMapCtrl 257, 1, 9, 0, 0, 0\n");
  // The ramp climbs from 10 at entry 4 to 100 at entry 12, 90 / 8 = 11.25 a step with the fraction
  // dropped, so entry 5 is 21. Entries outside it hold the nearer end value.
  const int16_t ramp[16] = {10, 10, 10, 10, 10, 21, 32, 43, 55, 66, 77, 88, 100, 100, 100, 100};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(s16At(1, aux1 + 4 * i + 2), ramp[i]) << i;
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(s16At(1, aux2 + 4 * i), -3);
  EXPECT_EQ(entry(7, 3, 1), 9);
  run("AxisMapCtrl 272, 1, 5, 1, 5, 2\n");  // a ramp of no length does not divide
  EXPECT_EQ(s16At(1, aux1 + 4 * 5), 1);
  // Sizes that are too large or negative are refused, and a fill on a slot without a table does
  // not create one.
  run("AxisMapCtrl 0, 2, 40000, 1, 1, 1\nAxisMapCtrl 0, 2, -1, 1, 1, 1\nAxisMapCtrl 256, 2, 1, 0, 0, 0\n");
  EXPECT_EQ(PrmTblSlot[2].data, nullptr);
}

TEST_F(Tables, ScatterMapWeightsFallWithDistanceAndModeFreesTheSlot) {
  run("PrmMapCtrl 0, 3, 1, 1, 2, 1\n");  // i 0..1, j 0..1, k 0..3
  // Entries are 8 bytes and k runs fastest, then j, then i, so i 1, j 0, k 3 is entry 8 + 3.
  ASSERT_EQ(PrmTblSlot[3].size, 8u * 2 * 2 * 4);
  const uint8_t* d = PrmTblSlot[3].data;
  // The weights fall with the square of the distance: k 1 gives 255 * 8 / 9 = 226, and k 3 at the
  // rim gives 0.
  const uint8_t weights[4] = {255, 226, 141, 0};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(d[8 * k + 3], weights[k]) << k;
  // i 1, j 0 (angle 0), k 3: x = 3 / 1, y = 0.
  EXPECT_EQ(s16At(3, 8 * (8 + 3) + 4), 3);
  EXPECT_EQ(s16At(3, 8 * (8 + 3) + 6), 0);
  // A j limit of 0, a map of 20 by 20 and a last argument of 0 are each refused, so slot 4 stays
  // empty.
  run("PrmMapCtrl 0, 4, 1, 0, 2, 1\nPrmMapCtrl 0, 4, 20, 20, 2, 1\nPrmMapCtrl 0, 4, 1, 1, 1, 0\n");
  EXPECT_EQ(PrmTblSlot[4].data, nullptr);
  run("PrmMapCtrl 255, 3, 0, 0, 0, 0\n");
  EXPECT_EQ(PrmTblSlot[3].data, nullptr);
}

TEST_F(Tables, RasterAutoChangesOnlyTheFieldsItsOpsName) {
  run("RstExAlloc 8, 8, 0\nRstExAuto 8, 0x2200, 0, 8, 1000, 0, 16384, 0, 0, 0\n");
  for (int32_t line = 0; line < 8; ++line) {
    EXPECT_EQ(s16At(8, size_t(line) * 6), 0);
    // The angle moves a quarter turn a line and wraps at 65536, so the values run 0, about 1000,
    // 0, about -1000. The division truncates toward zero, where a shift would round negative
    // values down.
    EXPECT_EQ(s16At(8, size_t(line) * 6 + 2), int64_t(FIXsin((line * 16384) & 0xFFFF)) * 1000 / 65536) << line;
    EXPECT_EQ(s16At(8, size_t(line) * 6 + 4), 0);
  }
  run("RstExAuto 8, 0x10, 2, 6, 100, 200, 0, 0, 0, 0\n");  // a ramp on dx over lines 2..5
  // The end line is excluded: 100 / 4 lines = 25 a step, so the last value is 175 and not 200.
  const int16_t ramp[8] = {0, 0, 100, 125, 150, 175, 0, 0};
  for (size_t line = 0; line < 8; ++line) EXPECT_EQ(s16At(8, line * 6), ramp[line]) << line;
  // The range -5 to 100 is clipped to the 8 lines there are, and a ramp from 1 to 1 fills them
  // with ones.
  run("RstExAuto 8, 0xFF00FF, 0, 8, 0, 0, 0, 0, 0, 0\nRstExAuto 8, 0x10, -5, 100, 1, 1, 0, 0, 0, 0\n");
  for (size_t line = 0; line < 8; ++line) EXPECT_EQ(s16At(8, line * 6), 1) << line;
  // The first command has an empty range, 3 to 3. The second shuffles equal values, so the check
  // holds for any random order.
  run("RstExAuto 8, 0x3131, 3, 3, 1, 1, 1, 1, 1, 1\nRstExAuto 8, 0x30, 0, 8, 0, 0, 0, 0, 0, 0\n");
  for (size_t line = 0; line < 8; ++line) EXPECT_EQ(s16At(8, line * 6), 1) << line;  // shuffled ones
}
TEST_F(Tables, GridAutoGeneratesEveryPointByMode) {
  // Skips the 4-byte header; points lie row by row, three to a row.
  const auto point = [](int32_t i, int32_t j, int f) { return s16At(9, 4 + 4 * size_t(j * 3 + i) + 2 * size_t(f)); };
  // Angle sweep: 0 on the first point, a quarter turn per column, radius p6 with b 0.
  run("PDiv16Alloc 9, 3, 2\nPDiv16Auto 9, 0, 0, 0, 0, 200, 16384, 0, 0, 0, 0, 0, 0, 0\n");
  EXPECT_EQ(point(0, 0, 0), 200);
  EXPECT_EQ(point(0, 0, 1), 0);
  EXPECT_NEAR(point(1, 1, 0), 0, 1);
  EXPECT_NEAR(point(1, 1, 1), 200, 1);
  // Column 2 is at half a turn, which puts the point at -200.
  EXPECT_NEAR(point(2, 0, 0), -200, 1);
  // A lens whose twist radius is at least twice its reach moves every point off the grid.
  run("PDiv16Auto 9, 19, 0, 0, 5, 100, 10, 0, 0, 0, 0, 0, 0, 0\n");
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(point(i, j, 0), -4096);
  // A swirl that turns by nothing leaves every point where it is (up to rounding).
  run("PDiv16Auto 9, 17, 8, 8, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0\n");
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(point(i, j, 0), 0, 1) << i << "," << j;
  // Zero divisors and the plane's degenerate setup stay bounded.
  run("PDiv16Auto 9, 16, 0, 0, 0, 50, 0, 5, 5, 1, 0, 0, 0, 0\nPDiv16Auto 9, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n");
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 3; ++i) EXPECT_LE(std::abs(point(i, j, 0)), 16384);
  // The 7 is set beforehand so that a change made by mode 99 would be seen.
  run("PDiv16Set 9, 0, 0, 0, 7, 7, 0, 0\nPDiv16Auto 9, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n");
  EXPECT_EQ(point(0, 0, 0), 7);  // an unknown mode changes nothing
}
}  // namespace
