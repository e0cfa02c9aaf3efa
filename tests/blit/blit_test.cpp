// The channel arithmetic, the key rules, the zoom sampling and the table layout.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "blit/blit.h"
#include "display/display.h"
#include "display/surface.h"
#include "pixels.h"

namespace {

// Resets the surface layer and the blitter on both sides of each test, so a table or surface
// chosen by one test does not carry over into the next.
struct BlitTest : ::testing::Test, SurfacePixels {
  void SetUp() override {
    DXGLreset();
    BLTreset();
  }
  void TearDown() override {
    DXGLreset();
    BLTreset();
  }
  // Runs one slot of the current table, so BltUseTable must come first when the table matters. S
  // scales the source, D the destination, and A is added. The rectangles arrive by value, so the
  // callee works on copies; clip limits the destination, and no source clip is passed.
  static int32_t Call(uint32_t slot, SurfId dst, DXGLRect dr, SurfId src, DXGLRect sr, const int32_t* S,
                      const int32_t* D, const int32_t* A, uint32_t key = 0xFFFFFFFF, const DXGLRect* clip = nullptr) {
    return BltSlotFunc(slot)(dst, &dr, clip, D, src, &sr, nullptr, S, 0, 0, 0, nullptr, A, 0, key);
  }
};

uint32_t Grey(uint32_t c, uint32_t x = 0) { return c | c << 8 | c << 16 | x << 24; }

// The slots used in these tests read as bits: 1 keys, 2 blends, 4 tones and 8 zooms, so slot 7 is
// a keyed blend of a toned source. Plain tables add the two blend products before dropping the
// fraction, while the lane tables drop it from each product first.
TEST_F(BlitTest, ChannelArithmeticPlainAgainstLanes) {
  struct Case {
    const char* what;
    uint32_t slot, s, d;
    int32_t S, D, A;
    uint32_t plain, lanes;
  };
  // The expected values fit a level m acting as (m + 1) / 256. For 3 and 5 at 128 and 127 the
  // products are 387 and 640: together 1027 >> 8 = 4, but apart 1 + 2 = 3. For white at -255, 255
  // * -254 >> 8 rounds down to -254, and adding 255 gives 1.
  const Case cases[] = {
      {"blend halves floor apart (1)", 2, 1, 1, 128, 127, 0, 1, 0},
      {"blend halves floor apart (3,5)", 2, 3, 5, 128, 127, 0, 4, 3},
      {"blend halves agree (2,2)", 2, 2, 2, 128, 127, 0, 2, 2},
      {"blend adds and saturates", 2, 200, 100, 255, 255, 0, 255, 255},
      {"tone 255 keeps", 4, 77, 0, 255, 0, 0, 77, 77},
      {"tone 256 keeps", 4, 77, 0, 256, 0, 0, 77, 77},
      {"tone 0 leaves the add colour", 4, 200, 0, 0, 0, 20, 20, 20},
      {"tone negative with add, black", 4, 0, 0, -255, 0, 255, 255, 255},
      {"tone negative with add, white", 4, 255, 0, -255, 0, 255, 1, 1},
      {"tone clamps below", 4, 100, 0, 255, 0, -300, 0, 0},
      {"blend of tone with a key not met", 7, 3, 5, 128, 127, 0, 4, 3},
  };
  for (const Case& c : cases) {
    for (int variant = 0; variant < 4; ++variant) {
      // Bit 0 of the variant picks the lane table and bit 1 picks 24-bit surfaces, so the four
      // rounds cover each pairing.
      const bool lanes = variant & 1;
      const uint32_t bits = variant & 2 ? 24 : 32;
      SCOPED_TRACE(std::string(c.what) + (lanes ? " lanes " : " plain ") + std::to_string(bits));
      BltUseTable(bits == 24 ? (lanes ? BltTableId::T24MMX : BltTableId::T24) : (lanes ? BltTableId::T32MMX : BltTableId::T32));
      DXGLreset();
      Make(1, 1, 1, bits);
      Make(2, 1, 1, bits);
      Put(1, 0, 0, Grey(c.s));
      Put(2, 0, 0, Grey(c.d));
      const int32_t S[4] = {c.S, c.S, c.S, 255}, D[4] = {c.D, c.D, c.D, 0}, A[4] = {c.A, c.A, c.A, 0};
      // The key has three different colour bytes, so a grey source can't match it and the keyed
      // slot has to draw.
      EXPECT_EQ(Call(c.slot, 2, {0, 0, 1, 1}, 1, {0, 0, 1, 1}, S, D, A, 0x00ABCDEF), 1);
      // Only the colour bytes are compared, since the fourth byte differs between the families, as
      // the next test shows.
      EXPECT_EQ(Get(2, 0, 0) & 0xFFFFFF, Grey(lanes ? c.lanes : c.plain));
    }
  }
}

// The lanes treat the fourth byte like a colour: 0x40 kept by level 255, plus 16, gives 0x50. The
// plain table writes 0 there whatever the source and add values are.
TEST_F(BlitTest, FourthByteZeroInPlainComputedInLanes) {
  const int32_t S[4] = {255, 255, 255, 255}, A[4] = {0, 0, 0, 16};
  for (bool lanes : {false, true}) {
    BltUseTable(lanes ? BltTableId::T32MMX : BltTableId::T32);
    DXGLreset();
    Make(1, 1, 1, 32);
    Make(2, 1, 1, 32);
    Put(1, 0, 0, 0x40102030);
    Call(4, 2, {0, 0, 1, 1}, 1, {0, 0, 1, 1}, S, nullptr, A);
    EXPECT_EQ(Get(2, 0, 0), lanes ? 0x50102030u : 0x00102030u);
  }
}

TEST_F(BlitTest, KeyRulesPerFamilyAndSlot) {
  // A source pixel of colour bytes 0 and fourth byte 255 against key 0.
  struct Case {
    BltTableId table;
    uint32_t slot;
    bool zoom, transparent;
  };
  // A true last field means the comparison ignores the fourth byte, so the pixel counts as the key
  // and is skipped. A false one means that 255 against 0 is enough to make it differ and be drawn.
  const Case cases[] = {
      {BltTableId::T32, 1, false, false},    {BltTableId::T32MMX, 1, false, false},
      {BltTableId::T32, 5, false, true},     {BltTableId::T32MMX, 5, false, false},
      {BltTableId::T32, 3, false, true},     {BltTableId::T32MMX, 3, false, false},
      {BltTableId::T32, 9, true, false},     {BltTableId::T32MMX, 9, true, false},
      {BltTableId::T32, 13, true, true},     {BltTableId::T32MMX, 13, true, true},
      {BltTableId::T32, 11, true, true},     {BltTableId::T32MMX, 15, true, true},
  };
  // The zero destination levels keep the old 0x77 bytes out of the blending slots' result, so a
  // drawn pixel can't be mistaken for an untouched one.
  const int32_t S[4] = {255, 255, 255, 255}, D[4] = {0, 0, 0, 0};
  // The expected results are the same for both values of DXGLFormatDiff; the flag is set after
  // DXGLreset in each round.
  for (int diff = 0; diff < 2; ++diff) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " table " << int(c.table) << " diff " << diff);
      DXGLreset();
      DXGLFormatDiff = diff;
      BltUseTable(c.table);
      Make(1, 2, 1, 32);
      Make(2, 2, 1, 32);
      Put(1, 0, 0, 0xFF000000);
      Put(1, 1, 0, 0x00000001);
      Put(2, 0, 0, 0x00777777);
      Put(2, 1, 0, 0x00777777);
      Call(c.slot, 2, {0, 0, 2, 1}, 1, {0, 0, 2, 1}, S, D, nullptr, 0);
      EXPECT_EQ(Get(2, 0, 0) == 0x00777777u, c.transparent);
      // The second pixel differs from the key in a colour byte, so it must be drawn in each case.
      EXPECT_NE(Get(2, 1, 0), 0x00777777u);
    }
  }
}

// The keyed zoom, slot 13, loses the 0x80 in the top byte, while the unkeyed slot 12 keeps it. One
// source pixel fills the 2 by 2 target, and the check reads its far corner.
TEST_F(BlitTest, ZoomedKeyedLanesReadTheFourthByteAsZero) {
  BltUseTable(BltTableId::T32MMX);
  Make(1, 1, 1, 32);
  Make(2, 2, 2, 32);
  Put(1, 0, 0, 0x80102030);
  const int32_t S[4] = {255, 255, 255, 255};
  Call(13, 2, {0, 0, 2, 2}, 1, {0, 0, 1, 1}, S, nullptr, nullptr, 0x00FFFFFF);
  EXPECT_EQ(Get(2, 1, 1), 0x00102030u);
  Call(12, 2, {0, 0, 2, 2}, 1, {0, 0, 1, 1}, S, nullptr, nullptr);
  EXPECT_EQ(Get(2, 1, 1), 0x80102030u);
}

TEST_F(BlitTest, TwentyFourBitFamiliesKeyOnThreeBytes) {
  for (BltTableId t : {BltTableId::T24, BltTableId::T24MMX}) {
    for (uint32_t slot : {1u, 5u, 9u, 13u}) {
      DXGLreset();
      BltUseTable(t);
      Make(1, 2, 1, 24);
      Make(2, 2, 1, 24);
      Put(1, 0, 0, 0x00FF00FF);
      Put(1, 1, 0, 0x00123456);
      Put(2, 0, 0, 0x00777777);
      Put(2, 1, 0, 0x00777777);
      // Level 255 leaves the source unchanged, so the pixel that misses the key must arrive
      // exactly as it was put.
      const int32_t S[4] = {255, 255, 255, 255};
      Call(slot, 2, {0, 0, 2, 1}, 1, {0, 0, 2, 1}, S, nullptr, nullptr, 0x00FF00FF);
      EXPECT_EQ(Get(2, 0, 0), 0x00777777u) << slot;
      EXPECT_EQ(Get(2, 1, 0), 0x00123456u) << slot;
    }
  }
}

// Source column x holds x + 1 in every channel byte pair; the zoom is checked against the closed form.
TEST_F(BlitTest, ZoomSamplesInClosedForm) {
  struct Case {
    const char* what;
    DXGLRect sr, dr;
    DXGLRect clip;
  };
  // A source rectangle whose right is below its left runs backwards with an exclusive end: 99 to
  // -1 reads columns 99 down to 0.
  const Case cases[] = {
      {"100 to 300", {0, 0, 100, 1}, {0, 0, 300, 1}, {0, 0, 400, 4}},
      {"100 to 200", {0, 0, 100, 1}, {0, 0, 200, 1}, {0, 0, 400, 4}},
      {"200 to 100", {0, 0, 200, 1}, {0, 0, 100, 1}, {0, 0, 400, 4}},
      {"mirrored", {99, 0, -1, 1}, {0, 0, 100, 1}, {0, 0, 400, 4}},
      {"mirrored 2x", {99, 0, -1, 1}, {10, 0, 210, 1}, {0, 0, 400, 4}},
      {"clipped start", {0, 0, 100, 1}, {-37, 0, 263, 1}, {0, 0, 400, 4}},
      {"clip inside", {0, 0, 100, 1}, {5, 0, 305, 1}, {50, 0, 77, 4}},
      {"source past its surface", {-20, 0, 150, 1}, {0, 0, 340, 1}, {0, 0, 400, 4}},
  };
  for (uint32_t slot : {8u, 12u}) {
    for (BltTableId t : {BltTableId::T32, BltTableId::T32MMX, BltTableId::T24, BltTableId::T24MMX}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " slot " << slot << " table " << int(t));
        const uint32_t bits = t == BltTableId::T24 || t == BltTableId::T24MMX ? 24 : 32;
        DXGLreset();
        BltUseTable(t);
        Make(1, 200, 1, bits);
        Make(2, 400, 1, bits);
        // Storing x + 1 keeps 0 free to mean "not drawn", and the largest value, 200, still fits a
        // byte.
        for (int x = 0; x < 200; ++x) Put(1, x, 0, uint32_t(x + 1) | uint32_t(x + 1) << 16);
        const int32_t S[4] = {255, 255, 255, 255};
        Call(slot, 2, c.dr, 1, c.sr, S, nullptr, nullptr, 0xFFFFFFFF, &c.clip);
        const int64_t step = (int64_t{c.sr.right} - c.sr.left) * 65536 / (c.dr.right - c.dr.left);
        // The magnitude is shifted apart from the sign, because shifting a negative product would
        // round away from the start. Mirrored at 2x, pixel 1 gives 32768 >> 16 = 0 and stays on
        // column 99; shifting -32768 would give -1 and column 98.
        const int64_t mag = step < 0 ? -step : step, sign = step < 0 ? -1 : 1;
        for (int x = 0; x < 400; ++x) {
          uint32_t want = 0;
          // Sampling counts from the unclipped left edge, so clipping must not shift the picture.
          // With the left edge at -37, pixel 0 is step 37, and 37 * 21845 >> 16 reads column 12.
          const int64_t i = x - c.dr.left;
          if (x >= c.clip.left && x < c.clip.right && x >= c.dr.left && x < c.dr.right) {
            const int64_t col = c.sr.left + sign * ((i * mag) >> 16);
            // Columns outside the source surface leave the target untouched. From -20 at half a
            // column per pixel, the first 40 pixels stay 0 and pixel 40 shows column 0.
            if (col >= 0 && col < 200) want = uint32_t(col + 1) | uint32_t(col + 1) << 16;
          }
          ASSERT_EQ(Get(2, x, 0), want) << "x " << x;
        }
      }
    }
  }
}

TEST_F(BlitTest, ZoomMirrorsRowsAndColumnsAlike) {
  // Both source axes run backwards over 7 columns and 5 rows, while the target starts left of its
  // surface and is clipped again. The clip ends inside the target on the right and bottom, so the
  // expectation below needs no test for those edges.
  const DXGLRect sr{6, 4, -1, -1}, dr{-2, 1, 11, 12}, clip{0, 2, 9, 10};
  for (uint32_t slot : {8u, 9u, 13u, 15u}) {
    for (BltTableId t : {BltTableId::T32, BltTableId::T32MMX}) {
      DXGLreset();
      BltUseTable(t);
      Make(1, 7, 5, 32);
      Make(2, 12, 12, 32);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) Put(1, x, y, uint32_t(y + 1) << 8 | uint32_t(x + 1));
      const int32_t S[4] = {255, 255, 255, 255}, D[4] = {0, 0, 0, 0};
      Call(slot, 2, dr, 1, sr, S, D, nullptr, 0x00FF00FF, &clip);
      // Division truncates these to -35288 and -29789. At target (0, 2) the offsets are 2 and 1,
      // so column 6 - 1 = 5 and row 4 - 0 = 4 are read, giving 0x0506.
      const int64_t sx = -7 * 65536 / 13, sy = -5 * 65536 / 11;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          uint32_t want = 0;
          if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom && x >= dr.left && y >= dr.top) {
            const int64_t col = 6 - (((x - dr.left) * -sx) >> 16), row = 4 - (((y - dr.top) * -sy) >> 16);
            want = uint32_t(row + 1) << 8 | uint32_t(col + 1);
          }
          ASSERT_EQ(Get(2, x, y), want) << "slot " << slot << " at " << x << "," << y;
        }
    }
  }
}

// The step 100 * 65536 / 300 truncates to 21845, so three steps reach 65535, one short of the next
// column. Column 0 thus gets a fourth pixel, each later column c starts at 3c + 1, and column 99
// has only pixels 298 and 299.
TEST_F(BlitTest, ZoomFromOneHundredToThreeHundredCoversFourThenThreeThenTwo) {
  Make(1, 100, 1, 32);
  Make(2, 300, 1, 32);
  for (int x = 0; x < 100; ++x) Put(1, x, 0, x + 1);
  BltUseTable(BltTableId::T32MMX);
  const int32_t S[4] = {255, 255, 255, 255};
  Call(12, 2, {0, 0, 300, 1}, 1, {0, 0, 100, 1}, S, nullptr, nullptr);
  std::map<uint32_t, int> runs;
  for (int x = 0; x < 300; ++x) ++runs[Get(2, x, 0)];
  EXPECT_EQ(runs.size(), 100u);
  EXPECT_EQ(runs[1], 4);
  for (int c = 2; c < 100; ++c) EXPECT_EQ(runs[c], 3) << c;
  EXPECT_EQ(runs[100], 2);
}

// Surface 77 is not created and the levels are null, so the expected 1 requires a return before
// either is needed. Left equals right in the target, which makes its width zero.
TEST_F(BlitTest, EmptyZoomDestinationReturnsAtOnce) {
  Make(2, 4, 4, 32);
  for (uint32_t slot = 8; slot < 16; ++slot)
    EXPECT_EQ(Call(slot, 2, {3, 0, 3, 4}, 77, {0, 0, 4, 4}, nullptr, nullptr, nullptr), 1);
}

TEST_F(BlitTest, UnscaledOperationsUseTheSourceSizeAndClipToBoth) {
  Make(1, 10, 10, 32);
  Make(2, 6, 6, 32);
  DXGLfillRect(1, nullptr, 0x00FFFFFF);
  const int32_t S[4] = {255, 255, 255, 255};
  for (uint32_t slot : {0u, 4u}) {
    DXGLfillRect(2, nullptr, 0);
    // No clips at all, a destination rectangle of the wrong size, and a source running past both surfaces.
    EXPECT_EQ(Call(slot, 2, {2, 3, 3, 4}, 1, {5, 5, 20, 20}, S, nullptr, nullptr), 1);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(Get(2, x, y) != 0, x >= 2 && y >= 3) << x << "," << y;
  }
  // A source half outside its clip moves the destination by the same amount.
  DXGLfillRect(2, nullptr, 0);
  const DXGLRect srcClip{7, 0, 10, 10};
  DXGLRect dr{0, 0, 0, 0}, sr{5, 0, 8, 1};
  BltSlotFunc(4)(2, &dr, nullptr, nullptr, 1, &sr, &srcClip, S, 0, 0, 0, nullptr, nullptr, 0, 0xFFFFFFFF);
  // The source clip cuts columns 5 and 6, leaving column 7 alone, so the target start moves from 0
  // to 2 and just that pixel is drawn.
  EXPECT_EQ(Get(2, 1, 0), 0u);
  EXPECT_NE(Get(2, 2, 0), 0u);
  EXPECT_EQ(Get(2, 3, 0), 0u);
}

TEST_F(BlitTest, SixteenBitTablesDrawNothing) {
  for (BltTableId t : {BltTableId::T16, BltTableId::T16MMX}) {
    BltUseTable(t);
    EXPECT_EQ(BltTable.size, 53u);
    // Covers slots inside the table, its last slot 52, and the first slot past its end.
    for (uint32_t slot : {0u, 1u, 15u, 52u, 53u, 500u}) EXPECT_EQ(BltSlotFunc(slot), &BltNull);
  }
}

TEST_F(BlitTest, SlotsBeyondATableDrawAsACopy) {
  struct Case {
    BltTableId table;
    uint32_t size;
  };
  for (Case c : {Case{BltTableId::T24, 56}, Case{BltTableId::T32, 56}, Case{BltTableId::T24MMX, 56},
                 Case{BltTableId::T32MMX, 72}}) {
    BltUseTable(c.table);
    EXPECT_EQ(BltTable.size, c.size);
    EXPECT_EQ(BltSlotFunc(0), &BltFastCopy);
    // These slots lie inside each of the four tables, yet they hold the plain copy as well.
    for (uint32_t slot = 16; slot < 32; ++slot) EXPECT_EQ(BltSlotFunc(slot), &BltFastCopy);
    EXPECT_EQ(BltSlotFunc(c.size), &BltFastCopy);
    EXPECT_EQ(BltSlotFunc(31u + 0xFFFFFFFFu), &BltFastCopy);  // an effect number of -2 wraps far past the end
    EXPECT_EQ(BltSlotFunc(0xFFFFFFFFu), &BltFastCopy);
  }
  BltUseTable(BltTableId::T32);
  // In the plain 32-bit table, blending with and without the tone bit shares one function, both
  // unscaled and zoomed.
  EXPECT_EQ(BltSlotFunc(2), BltSlotFunc(6));
  EXPECT_EQ(BltSlotFunc(10), BltSlotFunc(14));
}

TEST_F(BlitTest, SelectionFollowsDepthAndProcessor) {
  struct Case {
    uint32_t bits;
    BltTableId plain, mmx;
  };
  for (Case c : {Case{16, BltTableId::T16, BltTableId::T16MMX}, Case{24, BltTableId::T24, BltTableId::T24MMX},
                 Case{32, BltTableId::T32, BltTableId::T32MMX}}) {
    // The depth is written directly, and BltSelectTable must run after it to pick the matching
    // table.
    DXGLDisplayFormat.bits = c.bits;
    BltSelectTable();
    EXPECT_EQ(BltTable.id, CpuHasMMX() ? c.mmx : c.plain);
  }
#if defined(__x86_64__)
  EXPECT_EQ(CpuHasMMX(), 1);
#endif
}

TEST_F(BlitTest, DdaStepInit) {
  struct Case {
    int64_t n;
    int32_t d;
    DdaStep want;
  };
  // Each n / d splits into a sign, a signed whole part and a fraction in 65536ths. For -7 / 3 the
  // whole part is -2 and the remaining third, 21845.33, is rounded up to 21846. A zero or negative
  // divisor gives all zeros.
  const Case cases[] = {
      {0x18000, 65536, {1, 1, 32768, 0}},
      {-32768, 65536, {-1, 0, 32768, 0}},
      {5, 0, {0, 0, 0, 0}},
      {0, 65536, {0, 0, 0, 0}},
      {7, -3, {0, 0, 0, 0}},
      {-7, 3, {-1, -2, 21846, 0}},
      {int64_t{40000} * 65536, 65536, {1, 40000, 0, 0}},  // beyond 32 bits: no overflow
  };
  for (const Case& c : cases) {
    // Starting from nines shows that each field is written, even when the result is zero.
    DdaStep s{9, 9, 9, 9};
    DdaStepInit(&s, c.n, c.d);
    EXPECT_EQ(s.sign, c.want.sign) << c.n;
    EXPECT_EQ(s.whole, c.want.whole) << c.n;
    EXPECT_EQ(s.fraction, c.want.fraction) << c.n;
    EXPECT_EQ(s.acc, 0u);
  }
}

TEST_F(BlitTest, WideSourceZoomDoesNotOverflowTheStep) {
  Make(1, 40000, 1, 32);
  Make(2, 2, 1, 32);
  Put(1, 20000, 0, 0x00123456);
  Put(1, 0, 0, 0x00654321);
  BltUseTable(BltTableId::T32MMX);
  const int32_t S[4] = {255, 255, 255, 255};
  // The width in 16.16 form, 40000 * 65536 = 2621440000, exceeds a signed 32-bit value, though the
  // step of 20000 columns would fit. Pixel 1 must therefore read column 20000.
  Call(12, 2, {0, 0, 2, 1}, 1, {0, 0, 40000, 1}, S, nullptr, nullptr);
  EXPECT_EQ(Get(2, 0, 0), 0x00654321u);
  EXPECT_EQ(Get(2, 1, 0), 0x00123456u);
}

}  // namespace
