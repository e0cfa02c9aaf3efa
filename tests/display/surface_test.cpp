/*
 * Exercises the numbered surface table: creating, locking, filling, clipping, copying and parking
 * pixel buffers, plus the frame lists, sprite cells and rebuild log tied to surfaces. The tests
 * share global state, so the fixture resets the display before and after each one and the blitter
 * before. Pixels are written by fills or blits, then read back through a lock pointer, stepping
 * rows by pitch. One test lowers a process limit and therefore runs its work in a child process.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "blit/blit.h"
#include "display/display.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "script/cell.h"

namespace {

struct SurfaceTest : ::testing::Test {
  void SetUp() override {
    DXGLreset();
    BLTreset();
  }
  void TearDown() override { DXGLreset(); }
};

TEST_F(SurfaceTest, CreateGivesZeroedBufferWithPaddedPitch) {
  ASSERT_EQ(DXGLcreateSurf(5 | SurfIdSystemMem, 3, 2, 0x40), 1);
  DXGLSurf* s = DXGLgetSurf(5);
  ASSERT_NE(s, nullptr);
  // Three pixels take 12 bytes and the row is padded to 16, so two rows make 32 bytes. The zero
  // check below covers the padding too.
  EXPECT_EQ(s->pitch, 16);
  EXPECT_EQ(s->bytesPerPixel, 4);
  EXPECT_EQ(s->bitsPerPixel, 32);
  EXPECT_EQ(s->imageBytes, 32);
  // The memory bit passed inside the id comes out as a capability, joined with the 0x40 given as
  // caps.
  EXPECT_EQ(s->caps, 0x40u | DXGLCapsSystemMem);
  const uint8_t* p = DXGLlockSurf(5, 1);
  for (int i = 0; i < s->imageBytes; ++i) EXPECT_EQ(p[i], 0);
}

TEST_F(SurfaceTest, IdsOutsideTheTableAreRefused) {
  // The count itself is the first number past the table.
  EXPECT_EQ(DXGLcreateSurf(DXGLSurfCount, 4, 4, 0), 0);
  EXPECT_EQ(DXGLcreateSurf(0x00FFFFFF, 4, 4, 0), 0);
  EXPECT_EQ(DXGLgetSurf(5000), nullptr);
  EXPECT_EQ(DXGLreleaseSurf(5000), 0);
  EXPECT_EQ(DXGLlockSurf(5000, 1), nullptr);
  EXPECT_EQ(DXGLfillRect(5000, nullptr, 0), 0);
  // The memory bits are not part of the number.
  EXPECT_EQ(DXGLcreateSurf(7 | SurfIdVideoMem, 4, 4, 0), 1);
  EXPECT_NE(DXGLgetSurf(7), nullptr);
  EXPECT_EQ(DXGLgetSurf(7)->caps, uint32_t{DXGLCapsVideoMem});
}

TEST_F(SurfaceTest, LockKeepsThePointerAndFillUnlocksFirst) {
  ASSERT_EQ(DXGLcreateSurf(5, 8, 8, 0), 1);
  uint8_t* a = DXGLlockSurf(5, 1);
  EXPECT_EQ(DXGLlockSurf(5, 1), a);
  // Right and bottom are exclusive: this covers x 1 and 2 on row 1 only. The reads below take x 1
  // (offset 4), which is filled, and x 3 (offset 12), which is not.
  DXGLRect r{1, 1, 3, 2};
  EXPECT_EQ(DXGLfillRect(5, &r, 0x00123456), 1);
  // The fill drops the lock, so callers have to lock again before they touch pixels.
  EXPECT_EQ(DXGLgetSurf(5)->locked, nullptr);
  uint8_t* b = DXGLlockSurf(5, 1);
  EXPECT_EQ(a, b);  // the buffer never moves
  uint32_t px;
  std::memcpy(&px, b + DXGLgetSurf(5)->pitch + 4, 4);
  EXPECT_EQ(px, 0x00123456u);
  std::memcpy(&px, b + DXGLgetSurf(5)->pitch + 12, 4);
  EXPECT_EQ(px, 0u);
}

TEST_F(SurfaceTest, ClipRectMovesTheOtherRectangle) {
  struct Case {
    DXGLRect a, b, bound;
    int result;
    DXGLRect a2, b2;
  };
  // What is cut from an edge of b is cut from the same edge of a. In the third case b's left goes
  // from -3 to 0, so a's left goes from 5 to 8; b's bottom goes from 46 to 40, so a's goes from 15
  // to 9.
  const Case cases[] = {
      {{0, 0, 60, 20}, {-10, 0, 50, 20}, {0, 0, 40, 40}, 1, {10, 0, 50, 20}, {0, 0, 40, 20}},
      {{0, 0, 10, 10}, {50, 50, 60, 60}, {0, 0, 40, 40}, 0, {0, 0, 0, 0}, {50, 50, 40, 40}},
      {{5, 5, 15, 15}, {-3, 36, 7, 46}, {0, 0, 40, 40}, 1, {8, 5, 15, 9}, {0, 36, 7, 40}},
  };
  for (const Case& c : cases) {
    DXGLRect a = c.a, b = c.b;
    EXPECT_EQ(DXGLclipRect(&a, &b, &c.bound), c.result);
    EXPECT_EQ(b.left, c.b2.left);
    EXPECT_EQ(b.top, c.b2.top);
    EXPECT_EQ(b.right, c.b2.right);
    EXPECT_EQ(b.bottom, c.b2.bottom);
    // On a 0 result b has still been changed, here to the inverted {50, 50, 40, 40}, so callers
    // must not use it. Nothing is checked about a in that case.
    if (c.result) {
      EXPECT_EQ(a.left, c.a2.left);
      EXPECT_EQ(a.top, c.a2.top);
      EXPECT_EQ(a.right, c.a2.right);
      EXPECT_EQ(a.bottom, c.a2.bottom);
    }
  }
}

TEST_F(SurfaceTest, ClipRectWithoutBoundUsesTheFrameOr800x600) {
  DXGLRect a{0, 0, 1000, 10}, b{0, 0, 1000, 10};
  EXPECT_EQ(DXGLclipRect(&a, &b, nullptr), 1);
  EXPECT_EQ(b.right, 800);
  // Once the frame surface exists, its size replaces the 800x600 fallback as the bound.
  ASSERT_EQ(DXGLcreateSurf(SurfFrame, 100, 50, 0), 1);
  a = b = {0, 0, 1000, 1000};
  EXPECT_EQ(DXGLclipRect(&a, &b, nullptr), 1);
  EXPECT_EQ(b.right, 100);
  EXPECT_EQ(b.bottom, 50);
}

TEST_F(SurfaceTest, BltOutsideTheSourceDrawsNothing) {
  ASSERT_EQ(DXGLcreateSurf(1, 10, 10, 0), 1);
  ASSERT_EQ(DXGLcreateSurf(2, 10, 10, 0), 1);
  DXGLfillRect(1, nullptr, 0x00FFFFFF);
  DXGLRect sr{20, 20, 30, 30}, dr{0, 0, 10, 10};
  EXPECT_EQ(DXGLblt(1, &sr, 2, &dr, 0xFFFFFFFF), 0);
  sr = {-5, 0, 5, 10};
  // The part left of the source is cut and the destination moves with it instead of stretching.
  // The key 0xFFFFFFFF does not hide the white pixels, which are 0x00FFFFFF.
  EXPECT_EQ(DXGLblt(1, &sr, 2, &dr, 0xFFFFFFFF), 1);
  const DXGLSurf* d = DXGLgetSurf(2);
  const uint8_t* p = DXGLlockSurf(2, 1);
  // Source columns 0..4 land at destination columns 5..9.
  EXPECT_EQ(p[4 * 4], 0);
  EXPECT_EQ(p[5 * 4], 0xFF);
  EXPECT_EQ(p[9 * 4 + 9 * d->pitch], 0xFF);
}

TEST_F(SurfaceTest, FrameListsAreCopiedUpToTheirEnd) {
  ASSERT_EQ(DXGLcreateSurf(3, 8, 8, 0), 1);
  // Zero width ends the list even though the height is 4, and a list with no frames is refused.
  SurfFrameRect empty[] = {{0, 0, 0, 4, 0, 0}};
  EXPECT_EQ(DXGLsetCellTable(3, empty, 1), 0);
  SurfFrameRect list[] = {{0, 0, 2, 2, 0, 0}, {2, 0, 2, 2, 1, 1}, {4, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(DXGLsetCellTable(3, list, 1), 1);
  const DXGLSurf* s = DXGLgetSurf(3);
  EXPECT_NE(s->frames, list);
  EXPECT_TRUE(s->frameFlags & SurfFramesOwned);
  EXPECT_EQ(s->frames[1].ox, 1);
  // A last argument of 0 makes the surface point at the caller's array instead of a copy, so that
  // array must outlive its use. SurfFramesOwned tells the two cases apart.
  EXPECT_EQ(DXGLsetCellTable(3, list, 0), 1);
  EXPECT_EQ(s->frames, list);
  EXPECT_FALSE(s->frameFlags & SurfFramesOwned);
  EXPECT_EQ(DXGLsetCellTable(99, list, 1), 0);
}

TEST_F(SurfaceTest, RebuildLogTakesFourOperationsAndEmptiesOnRelease) {
  // Binds log slot 2 to surface 5, stored as the number plus one.
  SurfRebuildLog.surf[2] = 5 + 1;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(DXGLcreateSurf(5, 10 + i, 20, 0x800), 1) << i;
  // Each create releases the previous surface first, which empties the log.
  EXPECT_EQ(SurfRebuildLog.count[2], 1u);
  // The one operation left is from the last create, whose width was 10 + 4.
  EXPECT_EQ(SurfRebuildLog.op[2][0].w[0], 14u);
  SurfRebuildOp op{{1, 2, 3, 4, 5, 6}};
  // With the operation logged by the create, these three fill the four places.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DXGLlogAppend(2, 9, op), 1);
  EXPECT_EQ(DXGLlogAppend(2, 9, op), 0);  // a fifth has no place
  EXPECT_EQ(SurfRebuildLog.count[2], 4u);
  DXGLlogUnresolved(2);  // nowhere to write it either
  // A write past the end of slot 2 could show up in its neighbour, so that count is checked.
  EXPECT_EQ(SurfRebuildLog.count[3], 0u);
  EXPECT_EQ(DXGLreleaseSurf(5), 1);
  EXPECT_EQ(SurfRebuildLog.count[2], 0u);
  // Releasing empties the operations but keeps the slot bound to surface 5, so a later create is
  // logged again.
  EXPECT_EQ(SurfRebuildLog.surf[2], 6u);
  EXPECT_EQ(SurfRebuildLog.op[2][0].w[3], 0xFFFFFFFFu);
}

TEST_F(SurfaceTest, SaveAndRestoreKeepPixelsAndFrames) {
  ASSERT_EQ(DXGLcreateSurf(4, 5, 3, 0), 1);
  DXGLRect r{1, 1, 4, 2};
  DXGLfillRect(4, &r, 0x00ABCDEF);
  SurfFrameRect list[] = {{0, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 0, 0}};
  DXGLsetCellTable(4, list, 1);
  ASSERT_EQ(DXGLsaveSurf(4), 1);
  // While parked, the surface has no pixel buffer and cannot be locked until it is restored.
  EXPECT_EQ(DXGLgetSurf(4)->surface, nullptr);
  EXPECT_EQ(DXGLlockSurf(4, 1), nullptr);
  ASSERT_EQ(DXGLrestoreSurf(4), 1);
  const DXGLSurf* s = DXGLgetSurf(4);
  ASSERT_NE(s->surface, nullptr);
  EXPECT_EQ(s->parked, nullptr);
  ASSERT_NE(s->frames, nullptr);
  EXPECT_EQ(s->frames[0].sw, 2);
  const uint8_t* p = DXGLlockSurf(4, 1);
  uint32_t px;
  std::memcpy(&px, p + s->pitch + 8, 4);
  EXPECT_EQ(px, 0x00ABCDEFu);
  // Offset 16 is x 4, the last column and just outside the filled rectangle, so it must come back
  // as zero.
  std::memcpy(&px, p + s->pitch + 16, 4);
  EXPECT_EQ(px, 0u);
}

}  // namespace

namespace {

TEST_F(SurfaceTest, SpriteCellTakesOneFrameOfTheList) {
  ASSERT_EQ(DXGLcreateSurf(5, 8, 8, 0), 1);
  SurfFrameRect list[] = {{0, 0, 2, 2, 0, 0}, {2, 1, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}};
  ASSERT_EQ(DXGLsetCellTable(5, list, 1), 1);
  Cell* c = CELalloc(3);
  ASSERT_NE(c, nullptr);
  c->srcSurf = 5;
  c->shown = 1;
  // Cleared so that the mark checked below can only come from the call.
  c->dirty = 0;
  // With -1 as the surface, the frame comes from the cell's own srcSurf, here 5. Frame 1 supplies
  // the source rectangle and the origin.
  EXPECT_EQ(DXGLsetSpriteCell(3, 1, -1), 1);
  EXPECT_EQ(c->srcRect[0], 2);
  EXPECT_EQ(c->srcRect[3], 4);
  EXPECT_EQ(c->origin[1], 6);
  EXPECT_EQ(c->dirty, 1u);
  // The list has frames 0 and 1. Index 2 is its end marker and 1000 lies beyond the array, so the
  // end must be found before the entry is read.
  for (int32_t k : {2, -1, 1000}) EXPECT_EQ(DXGLsetSpriteCell(3, k, 5), 0) << k;  // past the list
  EXPECT_EQ(DXGLsetSpriteCell(4, 0, 5), 0);    // no such cell
  EXPECT_EQ(DXGLsetSpriteCell(3, 0, 6), 0);    // no such surface
  EXPECT_EQ(DXGLsetSpriteCell(5000, 0, 5), 0);
  CELfree(3);
}

}  // namespace

#include <sys/resource.h>

#include <fstream>

namespace {

TEST_F(SurfaceTest, ClipRectSaturatesFarOutPositions) {
  // Clipping b's left from INT32_MIN to 0 would add 2^31 to a's left, and the right edge would go
  // as far below the range. Both are held at the limits instead of wrapping round.
  DXGLRect a{INT32_MAX - 5, 0, INT32_MIN + 5, 10}, b{INT32_MIN, 0, INT32_MAX, 10};
  const DXGLRect bound{0, 0, 100, 100};
  EXPECT_EQ(DXGLclipRect(&a, &b, &bound), 1);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 100);
  EXPECT_EQ(a.left, INT32_MAX);
  EXPECT_EQ(a.right, INT32_MIN);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Parking a surface when memory runs out keeps it as it was. The child process runs under an address-space
// limit just above what it already uses.
int SaveUnderALimit() {
  // The pixels take 2048 * 2048 * 4 bytes, or 16 MiB, and are allocated before the limit is set.
  DXGLcreateSurf(4, 2048, 2048, 0);
  DXGLfillRect(4, nullptr, 0x00010203);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  // The first field of statm is the total size in pages, counted here as 4096 bytes each. Only 4
  // MiB of room is left, too little for a second copy of the 16 MiB buffer.
  const rlim_t limit = rlim_t(pages) * 4096 + (4 << 20);
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  const int saved = DXGLsaveSurf(4);
  const DXGLSurf* s = DXGLgetSurf(4);
  // Looks at row 5, column 1, taking a row as exactly 2048 * 4 bytes. The low byte of 0x00010203
  // comes first in memory, hence 0x03.
  const bool kept = s->surface && !s->parked && DXGLlockSurf(4, 1)[2048 * 4 * 5 + 4] == 0x03;
  return saved == 0 && kept ? 0 : 1;
}

TEST_F(SurfaceTest, SaveWithoutMemoryKeepsTheSurface) {
  // The limit would stay in force for the rest of the process, so the work is done in a child and
  // its result returned as the exit code.
  EXPECT_EXIT(std::exit(SaveUnderALimit()), ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(SurfaceTest, WindowWithoutAListedModeTakesTheDesktopFormat) {
  ASSERT_EQ(DXGLcreate(nullptr, 0x300), 1);
  // With this count no mode can be found, so the window has to manage without one.
  DXGLDisplay.modeCount = -1;
  EXPECT_EQ(DXGLsetMode(800, 600, 32), 1);
  EXPECT_EQ(DXGLDisplayFormat.bits, 32u);
  ASSERT_EQ(DXGLcreate(nullptr, 0x304), 1);
  DXGLDisplay.modeCount = -1;
  EXPECT_EQ(DXGLsetMode(800, 600, 32), 0);  // full screen needs a listed mode
}

}  // namespace

namespace {

TEST_F(SurfaceTest, BltAllClipsInTheBlitterAndKeysThroughSlotOne) {
  ASSERT_EQ(DXGLcreateSurf(1, 4, 4, 0), 1);
  ASSERT_EQ(DXGLcreateSurf(2, 4, 4, 0), 1);
  DXGLfillRect(1, nullptr, 0x00FF00FF);
  // Leaves a border one pixel wide in the key colour around a 2x2 centre.
  const DXGLRect inner{1, 1, 3, 3};
  DXGLfillRect(1, &inner, 0x00123456);
  DXGLfillRect(2, nullptr, 0x00777777);
  const DXGLRect huge{-100, -100, 100, 100}, whole{0, 0, 4, 4};
  // The result is 1 although no pixel changes, unlike DXGLblt, which returns 0 when the source
  // rectangle misses the surface.
  EXPECT_EQ(DXGLbltAll(1, &whole, 2, &huge, 0x00FF00FF), 1);  // drawn at (-100, -100): nothing visible
  uint32_t px;
  std::memcpy(&px, DXGLlockSurf(2, 1), 4);
  EXPECT_EQ(px, 0x00777777u);
  // The border matches the key and leaves the destination grey, while the centre pixel at (1, 1)
  // is copied.
  EXPECT_EQ(DXGLblt(1, &whole, 2, &whole, 0x00FF00FF), 1);
  const DXGLSurf* d = DXGLgetSurf(2);
  std::memcpy(&px, DXGLlockSurf(2, 1), 4);
  EXPECT_EQ(px, 0x00777777u);  // keyed out
  std::memcpy(&px, DXGLlockSurf(2, 1) + d->pitch + 4, 4);
  EXPECT_EQ(px, 0x00123456u);
}

}  // namespace
