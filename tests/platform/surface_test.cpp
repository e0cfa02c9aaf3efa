// The platform surface service: overlapping copies, fills and stretches clipped to the surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/surface.h"

namespace {

// Copies the pixels row by row without the padding that the pitch may add, so two grids compare by
// picture alone. Pixel (x, y) lands at y * width + x; four bytes per pixel are assumed.
std::vector<uint32_t> Grid(const PLTSurface* s) {
  std::vector<uint32_t> g(size_t(s->width) * s->height);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) std::memcpy(&g[y * s->width + x], s->pixels + y * s->pitch + x * 4, 4);
  return g;
}

// Columns 0, 3, 6 and so on get the key colour, the rest y * 100 + x, so (4, 2) holds 204. No
// pixel is zero, which lets a test tell drawn from undrawn on a zeroed surface.
void Fill(PLTSurface* s) {
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      const uint32_t v = (x % 3 == 0) ? 0x00FF00FFu : uint32_t(y * 100 + x);
      std::memcpy(s->pixels + y * s->pitch + x * 4, &v, 4);
    }
}

TEST(PlatformSurface, OverlappingCopiesActAsMemmove) {
  struct Case {
    int32_t x, y;
    PLTRect r;
  };
  // Shifts right, down, diagonally, and up and left off the surface. In the first, ten columns
  // placed at x = 3 would reach 13, so the copy is also clipped at 12. A plain left-to-right walk
  // there would read pixels it had already overwritten.
  const Case cases[] = {{3, 0, {0, 0, 10, 6}}, {0, 2, {0, 0, 12, 5}}, {2, 1, {1, 0, 11, 7}}, {-2, -1, {0, 0, 12, 8}}};
  for (uint32_t key : {uint32_t{PLT_NO_KEY}, 0x00FF00FFu}) {
    for (const Case& c : cases) {
      PLTSurface* a = PLTsurfCreate(12, 8, 4);
      PLTSurface* copy = PLTsurfCreate(12, 8, 4);
      PLTSurface* want = PLTsurfCreate(12, 8, 4);
      Fill(a);
      Fill(copy);
      Fill(want);
      ASSERT_EQ(PLTsurfCopy(want, c.x, c.y, copy, &c.r, key), 1);  // from an untouched twin
      ASSERT_EQ(PLTsurfCopy(a, c.x, c.y, a, &c.r, key), 1);
      EXPECT_EQ(Grid(a), Grid(want)) << c.x << "," << c.y << " key " << key;
      PLTsurfRelease(a);
      PLTsurfRelease(copy);
      PLTsurfRelease(want);
    }
  }
}

TEST(PlatformSurface, KeyedCopyBetweenSurfacesKeepsTheDestinationUnderKeyedPixels) {
  const uint32_t key = 0x00FF00FFu;
  for (int w = 1; w <= 19; ++w) {  // the eight- and four-pixel steps and every tail length
    PLTSurface* src = PLTsurfCreate(w, 3, 4);
    // Two columns wider than the source, with the copy placed at x = 1, so a spare column on both
    // sides shows up a step that writes past the row's ends.
    PLTSurface* dst = PLTsurfCreate(w + 2, 3, 4);
    Fill(src);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w + 2; ++x) {
        const uint32_t v = 0xABCD0000u + uint32_t(y * 16 + x);
        std::memcpy(dst->pixels + y * dst->pitch + x * 4, &v, 4);
      }
    std::vector<uint32_t> want = Grid(dst);
    const std::vector<uint32_t> from = Grid(src);
    // The expected picture is built one pixel at a time: source column x goes to x + 1, and a
    // keyed pixel leaves what was there.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        if (from[y * w + x] != key) want[y * (w + 2) + x + 1] = from[y * w + x];
    const PLTRect all{0, 0, w, 3};
    const std::vector<uint32_t> before = Grid(dst);
    for (int wide : {1, 0}) {  // the 256-bit path where the processor has it, then the 128-bit one
      PLTsetWideSimd(wide);
      // Puts the old destination back before each pass. Without it the second path would start
      // from the first one's result and pass even if it drew nothing.
      for (int y = 0; y < 3; ++y) std::memcpy(dst->pixels + y * dst->pitch, &before[y * (w + 2)], (w + 2) * 4);
      ASSERT_EQ(PLTsurfCopy(dst, 1, 0, src, &all, key), 1);
      EXPECT_EQ(Grid(dst), want) << "width " << w << " wide " << wide;
    }
    // The switch outlives the test, so it is set back to wide for whatever runs next.
    PLTsetWideSimd(1);
    PLTsurfRelease(src);
    PLTsurfRelease(dst);
  }
}

TEST(PlatformSurface, PitchIsRoundedAndBuffersAreAligned) {
  for (int w : {1, 3, 4, 5, 17}) {
    PLTSurface* s = PLTsurfCreate(w, 2, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pitch % 16, 0);
    // At three bytes a pixel, width 5 needs 15 bytes and so a pitch of at least 16; width 17 needs
    // 51 and so at least 64.
    EXPECT_GE(s->pitch, w * 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->pixels) % 16, 0u);
    PLTsurfRelease(s);
  }
  // An empty size and one of 40,000,000,000 bytes both give null instead of a surface.
  EXPECT_EQ(PLTsurfCreate(0, 4, 4), nullptr);
  EXPECT_EQ(PLTsurfCreate(100000, 100000, 4), nullptr);
}

TEST(PlatformSurface, StretchStaysInsideBothSurfaces) {
  PLTSurface* s = PLTsurfCreate(4, 4, 4);
  PLTSurface* d = PLTsurfCreate(8, 8, 4);
  Fill(s);
  const PLTRect sr{-4, -4, 8, 8}, dr{-10, -10, 30, 30}, clip{-100, -100, 100, 100};
  EXPECT_EQ(PLTsurfStretch(d, &dr, &clip, s, &sr, PLT_NO_KEY), 1);
  // Destination x maps to source -4 + floor((x + 10) * 12 / 40), rows alike: only 0..3 are drawn.
  const auto g = Grid(d);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // At x = 3 this is -4 + 156 / 40 = -1, outside the source; x = 4 gives -4 + 168 / 40 = 0,
      // the first column drawn. The sum x + 10 is never negative here, so integer division is the
      // floor.
      const int col = -4 + (x + 10) * 12 / 40, row = -4 + (y + 10) * 12 / 40;
      EXPECT_EQ(g[y * 8 + x] != 0, col >= 0 && col < 4 && row >= 0 && row < 4) << x << "," << y;
    }
  // The rectangle reaches far beyond the surface; the fill is cut to it, and index 63 is the last
  // of the 8 by 8 pixels.
  EXPECT_EQ(PLTsurfFill(d, &clip, 7), 1);
  EXPECT_EQ(Grid(d)[63], 7u);
  PLTsurfRelease(s);
  PLTsurfRelease(d);
}

// The stretch as its contract states it, one pixel at a time: the oracle of the whole-zoom fast paths.
void ReferenceStretch(std::vector<uint32_t>& out, int32_t dw, int32_t dh, const PLTRect& dr, const PLTRect& c,
                      const std::vector<uint32_t>& in, int32_t sw, int32_t sh, const PLTRect& sr, uint32_t key) {
  // Steps in 16.16 fixed point and applies the sign after the shift, so a mirrored axis also
  // rounds towards its starting edge. From 36 down to -1 over 74 pixels the step is -32768, and i
  // = 3 gives 36 - 1 = 35. Thirds are not exact: 30 over 90 steps by 21845, so i = 3 gives 65535
  // >> 16 = 0, still the first column.
  const auto axis = [](int32_t lo, int32_t hi, int32_t dlo, int32_t dhi, int64_t i) {
    const int64_t step = (int64_t{hi} - lo) * 65536 / (int64_t{dhi} - dlo);
    return lo + (step < 0 ? -1 : 1) * ((i * (step < 0 ? -step : step)) >> 16);
  };
  for (int32_t y = std::max({dr.top, c.top, 0}); y < std::min({dr.bottom, c.bottom, dh}); ++y)
    for (int32_t x = std::max({dr.left, c.left, 0}); x < std::min({dr.right, c.right, dw}); ++x) {
      const int64_t sx = axis(sr.left, sr.right, dr.left, dr.right, x - dr.left);
      const int64_t sy = axis(sr.top, sr.bottom, dr.top, dr.bottom, y - dr.top);
      // A destination pixel whose source lies outside the surface is left alone, not cleared.
      if (sx < 0 || sx >= sw || sy < 0 || sy >= sh) continue;
      const uint32_t v = in[size_t(sy) * sw + size_t(sx)];
      if (key == PLT_NO_KEY || v != key) out[size_t(y) * dw + x] = v;
    }
}

TEST(PlatformSurface, WholeZoomsDrawWhatThePixelByPixelStretchDraws) {
  constexpr int32_t kSw = 37, kSh = 23, kDw = 101, kDh = 67;
  constexpr uint32_t kKey = 0x00FF00FFu;  // every third column of Fill
  struct Case {
    const char* what;
    PLTRect sr, dr, clip;
  } cases[] = {
      {"2x", {0, 0, 37, 23}, {0, 0, 74, 46}, {0, 0, kDw, kDh}},
      {"2x from an odd column, clipped to odd edges", {3, 1, 33, 20}, {5, 3, 65, 41}, {7, 4, 60, 40}},
      {"4x, partly off both surfaces", {-2, -1, 30, 20}, {-9, -5, 119, 75}, {0, 0, kDw, kDh}},
      {"1x, narrower than a block", {4, 2, 7, 9}, {50, 10, 53, 17}, {0, 0, kDw, kDh}},
      {"1x across the surface", {0, 0, 37, 23}, {61, 40, 98, 63}, {0, 0, kDw, kDh}},
      {"2x across, 3x down", {1, 0, 36, 20}, {-3, 2, 67, 62}, {0, 0, kDw, kDh}},
      {"3x, no whole step", {0, 0, 30, 20}, {0, 0, 90, 60}, {0, 0, kDw, kDh}},
      {"2x mirrored", {36, 0, -1, 23}, {0, 0, 74, 46}, {0, 0, kDw, kDh}},
      {"half size", {0, 0, 37, 23}, {10, 10, 28, 21}, {0, 0, kDw, kDh}},
  };
  PLTSurface* s = PLTsurfCreate(kSw, kSh, 4);
  PLTSurface* d = PLTsurfCreate(kDw, kDh, 4);
  Fill(s);
  for (int wide : {1, 0})  // the 256-bit path where the processor has it, then the 128-bit one
  for (const Case& c : cases)
    for (uint32_t key : {uint32_t{PLT_NO_KEY}, kKey}) {
      PLTsetWideSimd(wide);
      for (int y = 0; y < kDh; ++y)
        for (int x = 0; x < kDw; ++x) {
          // A background unlike any source pixel and different at every position, so both a missed
          // and a stray write change the comparison. It is laid afresh for each run because the
          // stretch draws over it.
          const uint32_t v = 0x11000000u + uint32_t(y * 1000 + x);
          std::memcpy(d->pixels + y * d->pitch + x * 4, &v, 4);
        }
      // Taken before the stretch, so the oracle draws over the same background and untouched
      // pixels are compared too.
      std::vector<uint32_t> want = Grid(d);
      ReferenceStretch(want, kDw, kDh, c.dr, c.clip, Grid(s), kSw, kSh, c.sr, key);
      ASSERT_EQ(PLTsurfStretch(d, &c.dr, &c.clip, s, &c.sr, key), 1);
      EXPECT_EQ(Grid(d), want) << c.what << (key == PLT_NO_KEY ? "" : ", keyed") << (wide ? ", wide" : "");
    }
  PLTsetWideSimd(1);
  PLTsurfRelease(s);
  PLTsurfRelease(d);
}

TEST(PlatformSurface, ModeListAlwaysHoldsTheEngineMode) {
  PLTDisplayMode modes[64];
  const int n = PLTlistModes(modes, 64);
  ASSERT_GE(n, 1);
  bool found = false;
  for (int i = 0; i < n; ++i) {
    found |= modes[i].width == 800 && modes[i].height == 600 && modes[i].bits == 32;
    EXPECT_EQ(modes[i].bits % 8, 0);
  }
  EXPECT_TRUE(found);
  // The result is bounded by the room offered: none for 0, one for 1.
  EXPECT_EQ(PLTlistModes(modes, 0), 0);
  ASSERT_EQ(PLTlistModes(modes, 1), 1);
}

}  // namespace
