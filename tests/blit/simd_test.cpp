// Each vector family against its scalar twin, bit for bit, on seeded random surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "blit/geometry.h"
#include "display/display.h"

namespace {

using namespace blit;

using Blt = int32_t (*)(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*,
                        const DXGLRect*, const int32_t*, const int32_t*, uint32_t);

// Draws the same random input with a vector blitter and its scalar twin and compares the two
// destinations byte for byte. The adapters bring Unscaled and Zoom to one signature, so that a
// Pair can hold either as plain function pointers. Surface 1 is the source, surface 2 takes the
// vector result, and surface 3, made equal to 2 before each draw, takes the scalar one.
template <class F, Op op>
int32_t CallUnscaled(SurfId d, const DXGLRect* dr, const DXGLRect* dc, const int32_t* D, SurfId s, const DXGLRect* sr,
                     const DXGLRect* sc, const int32_t* S, const int32_t* A, uint32_t key) {
  return Unscaled<F, op>(d, dr, dc, D, s, sr, sc, S, A, key);
}
// The source clip is dropped, since Zoom takes none; the tests pass null for it.
template <class F, Op op>
int32_t CallZoom(SurfId d, const DXGLRect* dr, const DXGLRect* dc, const int32_t* D, SurfId s, const DXGLRect* sr,
                 const DXGLRect*, const int32_t* S, const int32_t* A, uint32_t key) {
  return Zoom<F, op>(d, dr, dc, D, s, sr, S, A, key);
}

struct Pair {
  const char* name;
  int bits;
  Blt vec, ref;
};

// The twin comes from F::Scalar, so only a family that names one can be paired.
template <class F, Op op>
Pair Both(const char* name) {
  return {name, F::Bpp * 8, CallUnscaled<F, op>, CallUnscaled<typename F::Scalar, op>};
}
template <class F, Op op>
Pair BothZoom(const char* name) {
  return {name, F::Bpp * 8, CallZoom<F, op>, CallZoom<typename F::Scalar, op>};
}

// Takes the whole image buffer and not just the drawn rectangle, so a stray write outside the clip
// shows up too.
std::vector<uint8_t> Bytes(SurfId id) {
  const DXGLSurf* s = DXGLgetSurf(id);
  const uint8_t* p = DXGLlockSurf(id, 1);
  return {p, p + s->imageBytes};
}

void Randomise(SurfId id, std::mt19937& rng) {
  const DXGLSurf* s = DXGLgetSurf(id);
  uint8_t* p = DXGLlockSurf(id, 1);
  for (int i = 0; i < s->imageBytes; ++i) p[i] = uint8_t(rng());
}

// Each test runs on the 256-bit paths (where the processor has them) and on the 128-bit ones.
class Simd : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { PLTsetWideSimd(GetParam()); }
  // The width switch is global, so the wide setting is put back for the tests that follow.
  void TearDown() override { PLTsetWideSimd(1); }
};
INSTANTIATE_TEST_SUITE_P(Widths, Simd, ::testing::Values(1, 0), [](const auto& p) { return p.param ? "Wide" : "Narrow"; });

TEST_P(Simd, VectorFamiliesMatchTheirScalarTwins) {
  const Pair pairs[] = {
      Both<Fam32M, Op::Key>("key32"),           Both<Fam32M, Op::Tone>("tone32"),
      Both<Fam32M, Op::ToneKey>("tonekey32"),   Both<Fam32M, Op::Blend>("blend32"),
      Both<Fam32M, Op::BlendKey>("blendkey32"), Both<Fam24M, Op::Key>("key24"),
      Both<Fam24M, Op::Tone>("tone24"),         Both<Fam24M, Op::ToneKey>("tonekey24"),
      Both<Fam24M, Op::Blend>("blend24"),       Both<Fam24M, Op::BlendKey>("blendkey24"),
      BothZoom<Fam32M, Op::Tone>("zoomtone32"), BothZoom<Fam32M, Op::BlendKey>("zoomblendkey32"),
      BothZoom<Fam32M, Op::ToneKey>("zoomtonekey32"), BothZoom<Fam24M, Op::Blend>("zoomblend24"),
      BothZoom<Fam24M, Op::ToneKey>("zoomtonekey24"), BothZoom<Fam32M, Op::Key>("zoomkey32"),
  };
  // One generator serves all pairs in turn, so adding or moving a pair changes the data of those
  // after it.
  std::mt19937 rng(20261219);
  for (const Pair& p : pairs) {
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE(::testing::Message() << p.name << " round " << round);
      DXGLreset();
      DXGLDisplayFormat.bits = p.bits;
      // Widths of 1 to 67 cover rows shorter than one vector and the odd pixels left after whole
      // ones. The source is made 5 by 3 larger to leave room for sx up to 4 and sy up to 2.
      const int32_t w = 1 + rng() % 67, h = 1 + rng() % 9;
      ASSERT_EQ(DXGLcreateSurf(1, w + 5, h + 3, 0), 1);
      ASSERT_EQ(DXGLcreateSurf(2, 70, 12, 0), 1);
      ASSERT_EQ(DXGLcreateSurf(3, 70, 12, 0), 1);
      DXGLDisplayFormat.bits = 32;
      Randomise(1, rng);
      Randomise(2, rng);
      std::memcpy(DXGLlockSurf(3, 1), DXGLlockSurf(2, 1), DXGLgetSurf(2)->imageBytes);
      // Keys drawn from the source, so some pixels are transparent.
      const DXGLSurf* s = DXGLgetSurf(1);
      uint32_t key = 0;
      std::memcpy(&key, DXGLlockSurf(1, 1) + (rng() % h) * s->pitch + (rng() % w) * s->bytesPerPixel,
                  s->bytesPerPixel);
      // In 32-bit rounds this can make the key differ from its pixel in the fourth byte alone; a
      // 24-bit key has 0 there already.
      if (rng() % 2) key &= 0x00FFFFFF;
      // Random colours hardly ever repeat, so the key is planted in five more places, some of
      // which may coincide.
      for (int i = 0; i < 5; ++i) {
        uint8_t* row = DXGLlockSurf(1, 1) + (rng() % h) * s->pitch;
        std::memcpy(row + (rng() % w) * s->bytesPerPixel, &key, s->bytesPerPixel);
      }
      int32_t S[4], D[4], A[4];
      // Mostly the renderer's range; now and then any 32-bit value, which both truncate to 16-bit lanes.
      const bool wild = round % 8 == 7;
      for (int i = 0; i < 4; ++i) {
        S[i] = wild ? int32_t(rng()) : int32_t(rng() % 513) - 256;
        D[i] = wild ? int32_t(rng()) : int32_t(rng() % 513) - 256;
        A[i] = wild ? int32_t(rng()) : int32_t(rng() % 601) - 300;
      }
      const int32_t sx = rng() % 5, sy = rng() % 3;
      const DXGLRect sr{sx, sy, sx + w, sy + h};
      const DXGLRect dr{int32_t(rng() % 9) - 3, int32_t(rng() % 5) - 2, int32_t(rng() % 70), int32_t(rng() % 12)};
      // The size is drawn apart from the source's, 1 to 80 by 1 to 14, so zooms both stretch and
      // shrink. With a left edge from -3 to 5 the rectangle can pass either side of the 70
      // columns.
      const DXGLRect zr{dr.left, dr.top, dr.left + 1 + int32_t(rng() % 80), dr.top + 1 + int32_t(rng() % 14)};
      const DXGLRect clip{int32_t(rng() % 7), int32_t(rng() % 4), 40 + int32_t(rng() % 40), 6 + int32_t(rng() % 8)};
      // About one round in four draws without a clip.
      const DXGLRect* dc = rng() % 4 ? &clip : nullptr;
      EXPECT_EQ(p.vec(2, &zr, dc, D, 1, &sr, nullptr, S, A, key), 1);
      EXPECT_EQ(p.ref(3, &zr, dc, D, 1, &sr, nullptr, S, A, key), 1);
      ASSERT_EQ(Bytes(2), Bytes(3));
    }
  }
}

// The renderer's blends (source alpha a over 255 - a, and a added over the whole destination) take a
// shortcut in the vector families; every alpha, and factors at the shortcut's edges, against the scalar twin.
TEST_P(Simd, AlphaBlendsMatchTheirScalarTwinsAtEveryAlpha) {
  const Pair pairs[] = {
      Both<Fam32M, Op::Blend>("blend32"), Both<Fam32M, Op::BlendKey>("blendkey32"),
      Both<Fam24M, Op::Blend>("blend24"), Both<Fam24M, Op::BlendKey>("blendkey24"),
  };
  std::mt19937 rng(20261220);
  for (const Pair& p : pairs) {
    DXGLreset();
    DXGLDisplayFormat.bits = p.bits;
    ASSERT_EQ(DXGLcreateSurf(1, 37, 3, 0), 1);
    ASSERT_EQ(DXGLcreateSurf(2, 37, 3, 0), 1);
    ASSERT_EQ(DXGLcreateSurf(3, 37, 3, 0), 1);
    DXGLDisplayFormat.bits = 32;
    const DXGLRect r{0, 0, 37, 3};
    // Each alpha in both blend modes, then factors around the shortcut's bounds (255 and 256 halve to 128,
    // 257 to 129; -1 to 0) with and without an add colour.
    struct Factors {
      int32_t s[4], d[4], a[4];
    };
    std::vector<Factors> cases;
    // For a = 100 the first case mixes 100 with 155; the second keeps the destination at 255 and
    // gives the fourth channel a source factor of 0. These 512 cases and the 200 below make 712
    // for a pair.
    for (int32_t a = 0; a <= 255; ++a) {
      cases.push_back({{a, a, a, a}, {255 - a, 255 - a, 255 - a, 255 - a}, {}});
      cases.push_back({{a, a, a, 0}, {255, 255, 255, 255}, {}});
    }
    const int32_t edge[] = {-2, -1, 0, 1, 254, 255, 256, 257};
    for (int k = 0; k < 200; ++k) {
      Factors f{};
      for (int i = 0; i < 4; ++i) {
        f.s[i] = edge[rng() % 8];
        f.d[i] = edge[rng() % 8];
        // Only every fourth case can get an add colour, of -1, 0 or 1 in a channel; the others
        // have none.
        f.a[i] = k % 4 == 3 && i == int(rng() % 4) ? int32_t(rng() % 3) - 1 : 0;
      }
      cases.push_back(f);
    }
    for (size_t c = 0; c < cases.size(); ++c) {
      SCOPED_TRACE(::testing::Message() << p.name << " case " << c);
      Randomise(1, rng);
      Randomise(2, rng);
      std::memcpy(DXGLlockSurf(3, 1), DXGLlockSurf(2, 1), DXGLgetSurf(2)->imageBytes);
      const DXGLSurf* s = DXGLgetSurf(1);
      uint32_t key = 0;
      std::memcpy(&key, DXGLlockSurf(1, 1) + s->pitch + 5 * s->bytesPerPixel, s->bytesPerPixel);
      EXPECT_EQ(p.vec(2, &r, nullptr, cases[c].d, 1, &r, nullptr, cases[c].s, cases[c].a, key), 1);
      EXPECT_EQ(p.ref(3, &r, nullptr, cases[c].d, 1, &r, nullptr, cases[c].s, cases[c].a, key), 1);
      ASSERT_EQ(Bytes(2), Bytes(3));
    }
  }
}

}  // namespace
