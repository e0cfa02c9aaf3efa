// Effect parameter slots: the op codes, ownership and freeing, the effect commands and the parameters
// reaching the effect blitter.
#include <climits>

#include "fixture.h"
#include "scene/extprm.h"

namespace {
// Checks the effect parameter slots from two sides: directly through CELallocExtPrm, CELopExtPrm
// and CELfreeExtPrm, and through CExtDraw and CExtPrm run as script text by the main task. A cell
// holds a slot handle in extSlot and the slot holds the number of its owner, so the tests look at
// both ends of that link. Real handles start at 1; slot 0 stands for "no slot" and its parameters
// have to stay zero. The tests count on the reset in SceneTest::SetUp, since they expect the first
// allocation to give handle 1. The last test follows the parameters through the wired hook into a
// recording blitter.
class ExtPrm : public SceneTest {
 protected:
  // Cell n on surface 5, shown, its changed flag cleared.
  Cell* shownCell(int32_t n) {
    // Surface 5 is made by the first call and shared by later ones, so a test can show several
    // cells.
    if (!DXGLgetSurf(5)) surface(5, 16, 16, 0x102030);
    run("CMake " + std::to_string(n) + ", 5, 0, 0, 8, 8, 10, 10\nCShow " + std::to_string(n) + ", 1\n");
    Cell* c = CellTable[n];
    // Making and showing the cell may mark it, so the flag is cleared here and a later 1 must come
    // from the command under test.
    c->dirty = 0;
    return c;
  }
};

struct OpCase {
  int32_t start, value, op, result;
};

TEST_F(ExtPrm, OpCodesApplyAndReturnTheNewValue) {
  // Ops 16 to 20 add, subtract, multiply, divide and take the remainder; 34 and 35 repeat multiply
  // and divide. Division truncates toward zero (-7 / 2 is -3), INT_MAX + 1 wraps to INT_MIN, and a
  // zero divisor leaves the value alone. Unlisted ops such as 5, 255 and -1 just return the
  // current value.
  const OpCase cases[] = {
      {7, 42, 0, 42},           {0x0F, 0xF0, 1, 0xFF},   {0xFF, 0x0F, 2, 0xF0},   {0xFF, 0x3C, 3, 0x3C},
      {0xFF, 0x0F, 4, 0xF0},    {3, 4, 16, 7},           {3, 5, 17, -2},          {-3, 7, 18, -21},
      {-3, 7, 34, -21},         {-7, 2, 19, -3},         {-7, 2, 35, -3},         {-7, 2, 20, -1},
      {INT_MAX, 1, 16, INT_MIN}, {9, 0, 19, 9},          {9, 0, 35, 9},           {9, 0, 20, 9},
      {INT_MIN, -1, 19, INT_MIN}, {INT_MIN, -1, 35, INT_MIN}, {INT_MIN, -1, 20, 0}, {5, 99, 5, 5},
      {5, 99, 255, 5},          {5, 99, -1, 5},
  };
  const uint32_t h = CELallocExtPrm(3);
  ASSERT_EQ(h, 1u);
  for (const OpCase& t : cases) {
    // The start value goes straight into the slot, so a case does not depend on the result of the
    // one before.
    ExtPrmSlot[h].prm[4] = t.start;
    EXPECT_EQ(CELopExtPrm(h, 4, t.value, t.op), t.result) << t.start << " op " << t.op << " " << t.value;
    EXPECT_EQ(ExtPrmSlot[h].prm[4], t.result);
  }
}

TEST_F(ExtPrm, HostileHandlesAndIndexesChangeNothing) {
  const uint32_t h = CELallocExtPrm(3);
  ExtPrmSlot[h].prm[18] = 6;
  struct Case {
    uint32_t handle;
    int32_t index;
  };
  // Valid indexes are 0 to 18 and the highest handle is 1500, so these cases sit just outside the
  // limits or far beyond them.
  for (const Case t : {Case{0, 0}, Case{h, -1}, Case{h, 19}, Case{h, INT_MIN}, Case{1501, 0}, Case{UINT32_MAX, 0}})
    EXPECT_EQ(CELopExtPrm(t.handle, t.index, 9, 0), 0);
  EXPECT_EQ(CELopExtPrm(h, 18, 1, 16), 7);
  for (const int32_t v : ExtPrmSlot[0].prm) EXPECT_EQ(v, 0);
  EXPECT_EQ(CELextParams(1501), nullptr);
  EXPECT_EQ(CELextParams(0), ExtPrmSlot[0].prm);
  CELfreeExtPrm(0);
  CELfreeExtPrm(99999);
  EXPECT_EQ(ExtPrmSlot[h].owner, 3u);
}

TEST_F(ExtPrm, SlotsAreFoundByOwnerThenFirstFree) {
  EXPECT_EQ(CELallocExtPrm(3), 1u);
  EXPECT_EQ(CELallocExtPrm(8), 2u);
  EXPECT_EQ(CELallocExtPrm(3), 1u);  // the owner's own slot again
  CELopExtPrm(1, 2, 77, 0);
  // Freeing clears the owner but not the parameters, which is why the next owner still finds 77.
  CELfreeExtPrm(1);
  EXPECT_EQ(ExtPrmSlot[1].owner, 0u);
  EXPECT_EQ(CELallocExtPrm(9), 1u);     // first free slot, parameters kept from the old owner
  EXPECT_EQ(ExtPrmSlot[1].prm[2], 77);
  EXPECT_EQ(CELallocExtPrm(0), 3u);     // cell 0's slot keeps owner 0 and stays free
  EXPECT_EQ(CELallocExtPrm(11), 3u);
  // Handles 1, 2 and 3 now belong to 9, 8 and 11, so these 1497 new owners take 4 to 1500.
  for (uint32_t n = 100; n < 100 + 1497; ++n) EXPECT_NE(CELallocExtPrm(n), 0u);
  EXPECT_EQ(CELallocExtPrm(5000), 0u);  // all 1500 handles owned
  // The search by owner comes before the search for a free slot, so an existing owner is served
  // even when the table is full.
  EXPECT_EQ(CELallocExtPrm(8), 2u);
}

TEST_F(ExtPrm, PurgeFreesSlotsOfMissingCellsOnly) {
  shownCell(4);
  const uint32_t live = CELallocExtPrm(4), gone = CELallocExtPrm(6), main = CELallocExtPrm(1500);
  run("CExtDraw 77, -1\n");  // a missing cell: purge
  EXPECT_EQ(ExtPrmSlot[live].owner, 4u);
  EXPECT_EQ(ExtPrmSlot[gone].owner, 0u);
  EXPECT_EQ(ExtPrmSlot[main].owner, 1500u);  // the main task's record exists
}

TEST_F(ExtPrm, ExtDrawAttachesChangesAndDetachesTheEffect) {
  Cell* c = shownCell(4);
  run("CExtDraw 4, 3\nCExtPrm 4, 0, 12, 0\n");
  // The effect is stored plus one, 3 as 4, so that 0 can mean no effect.
  EXPECT_EQ(c->extEffect, 4u);
  EXPECT_EQ(c->extSlot, 1u);
  EXPECT_EQ(c->dirty, 1u);
  c->dirty = 0;
  run("CExtDraw 4, 17\n");  // same slot, same parameters, new effect
  EXPECT_EQ(c->extEffect, 18u);
  EXPECT_EQ(c->extSlot, 1u);
  EXPECT_EQ(ExtPrmSlot[1].prm[0], 12);
  EXPECT_EQ(c->dirty, 1u);
  c->dirty = 0;
  // Effect -1 also gives the slot back and marks the cell, so that it is drawn again without the
  // effect.
  run("CExtDraw 4, -1\n");
  EXPECT_EQ(c->extEffect, 0u);
  EXPECT_EQ(c->extSlot, 0u);
  EXPECT_EQ(ExtPrmSlot[1].owner, 0u);
  EXPECT_EQ(c->dirty, 1u);
  run("CExtDraw 1501, 3\nCExtDraw -3, 3\n");  // out of range: nothing
  EXPECT_EQ(ExtPrmSlot[1].owner, 0u);
}

TEST_F(ExtPrm, ExtPrmModifiesOrReadsIntoARegister) {
  Cell* c = shownCell(4);
  run("CExtDraw 4, 0\nCExtPrm 4, 7, 3, 0\n");
  c->dirty = 0;
  run("CExtPrm 4, 7, 5, 17\n");
  EXPECT_EQ(ExtPrmSlot[c->extSlot].prm[7], -2);
  EXPECT_EQ(c->dirty, 1u);
  c->dirty = 0;
  RegArea[20] = 99;
  // With op 255 the third argument is the register that receives the value, not an operand, and
  // the cell is not marked as changed.
  run("CExtPrm 4, 7, 20, 255\n");
  EXPECT_EQ(RegArea[20], -2);
  EXPECT_EQ(c->dirty, 0u);
  run("CExtPrm 4, 40, 20, 255\nCExtPrm 4, 7, 5000, 255\nCExtPrm 4, 7, -1, 255\n");
  EXPECT_EQ(RegArea[20], 0);  // index out of range reads 0
  Cell* bare = shownCell(5);  // no slot: changes nothing, reads 0
  RegArea[21] = 99;
  run("CExtPrm 5, 0, 8, 0\nCExtPrm 5, 0, 21, 255\nCExtPrm 66, 0, 21, 0\n");
  EXPECT_EQ(RegArea[21], 0);
  // Cells without a slot all read slot 0, so one stray write there would show up in every one of
  // them.
  for (const int32_t v : ExtPrmSlot[0].prm) EXPECT_EQ(v, 0);
  EXPECT_EQ(bare->extSlot, 0u);
}

TEST_F(ExtPrm, RemadeCellFindsItsOldSlot) {
  shownCell(4);
  // Erasing the cell leaves its slot owned by number 4; the remade cell has no handle until
  // CExtDraw finds that slot again.
  run("CExtDraw 4, 2\nCExtPrm 4, 1, 55, 0\nCErase 4\n");
  Cell* c = shownCell(4);
  EXPECT_EQ(c->extSlot, 0u);
  run("CExtDraw 6, 2\n");  // a missing cell with another effect: nothing
  shownCell(6);
  // Cell 6 asks first yet gets slot 2, because slot 1 still belongs to cell 4.
  run("CExtDraw 6, 2\nCExtDraw 4, 2\n");
  EXPECT_EQ(CellTable[6]->extSlot, 2u);
  EXPECT_EQ(c->extSlot, 1u);
  EXPECT_EQ(ExtPrmSlot[1].prm[1], 55);
}

TEST_F(ExtPrm, ReplayTaskReadsItsArgumentsAndChangesNothing) {
  Cell* c = shownCell(4);
  EngineMode |= ENG_REPLAY;
  ReplayTask = CellTable[SCR_MAIN_TASK];
  run("CExtDraw 4, 3\nCExtPrm 4, 0, 1, 0\nCPos 4, 33, 44\n");
  EngineMode &= ~uint32_t(ENG_REPLAY);
  ReplayTask = nullptr;
  EXPECT_EQ(c->extEffect, 0u);
  EXPECT_EQ(c->x, 10);  // the line after them was reached and skipped too
}

// ---- the parameters reaching the blitter --------------------------------------------------------

struct BlitSeen {
  int calls;
  int32_t prm0, prm1, prm18;
};
BlitSeen Seen;
// Parameter 0 arrives as a number of its own and the array starts at parameter 1, so prm[17] is
// parameter 18.
int32_t recordBlit(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*,
                   const DXGLRect*, const int32_t*, int32_t prm0, int32_t, int32_t, const int32_t* prm,
                   const int32_t*, int32_t, uint32_t) {
  Seen = {Seen.calls + 1, prm0, prm[0], prm[17]};
  return 1;
}

TEST_F(ExtPrm, RendererReceivesTheSlotsParametersThroughTheWiredHook) {
  // Static because BltTable still refers to the array when TearDown runs, after the test body has
  // returned.
  static BltFunc slots[64];
  // Every entry records, so the test does not depend on which one the effect selects.
  for (BltFunc& f : slots) f = recordBlit;
  BltTable = {slots, 64, BltTableId::T32};
  APPwireScene();
  surface(SurfFrame, 64, 64, 0);
  Cell* c = shownCell(4);
  run("CExtDraw 4, 8\nCExtPrm 4, 0, 11, 0\nCExtPrm 4, 1, 22, 0\nCExtPrm 4, 18, 33, 0\n");
  Seen = {};
  ASSERT_EQ(APPrenderCell(SurfFrame, 4, nullptr), 1);
  EXPECT_EQ(Seen.calls, 1);
  EXPECT_EQ(Seen.prm0, 11);
  EXPECT_EQ(Seen.prm1, 22);
  EXPECT_EQ(Seen.prm18, 33);
  c->extSlot = 0;  // all slots owned: the zero parameters of slot 0
  ASSERT_EQ(APPrenderCell(SurfFrame, 4, nullptr), 1);
  EXPECT_EQ(Seen.prm0, 0);
  EXPECT_EQ(Seen.prm18, 0);
  c->extSlot = 4000;  // a damaged handle draws with zero parameters as well
  ASSERT_EQ(APPrenderCell(SurfFrame, 4, nullptr), 1);
  EXPECT_EQ(Seen.prm1, 0);
}
}  // namespace
