/*
 * Checks text drawing at pixel level: strings are printed onto small surfaces, and the pixels read
 * back are compared with masks, extents or colours worked out in the test. Most tests go through
 * print, which makes a fresh surface each time, so two results can be compared directly. Others
 * call the half-size averaging and its blitter on hand-painted blocks, or draw through a text slot
 * and a layer cell. The last test covers the bounded formatter and needs no surface. Fonts have to
 * be started before anything is drawn, which the fixture does.
 */
#include "message/draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "message/font.h"
#include "message/textslot.h"
#include "platform/font.h"
#include "script/cell.h"
#include "script/interp.h"

namespace {

constexpr SurfId Target = 20;
constexpr uint32_t Bg = 0x123456;
constexpr int W = 160, H = 48, Area = 4;

// Resets surfaces, fonts, slots and drawing state for each test. FNTstartup must follow FNTreset,
// because the tests read the measured widths in FontTable. Script cells are not reset here, so a
// test that allocates one does that itself.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DXGLreset();
    DXGLresetSurfaces();
    FNTreset();
    FNTstartup();
    MSGresetSlots();
    MSGresetDraw();
  }
  void TearDown() override {
    DXGLresetSurfaces();
    FNTreset();
  }
  // Draws text onto a fresh surface and returns its pixels (colour index 15 white, shadow index 11 red).
  std::vector<uint32_t> print(const char* text, int first, int last, int doubleSize = 0, int background = -1) {
    EXPECT_TRUE(DXGLcreateSurf(Target, W, H, 0));
    DXGLfillRect(Target, nullptr, Bg);
    // The 12 is the font row whose width the extent checks use, and 15 and 11 are the text and
    // shadow colour indexes.
    MSGprintToSurface(Target, Area, Area, 8, 8, W - 16, H - 16, 1, 12, -1, -1, doubleSize, 15, first, last, 11,
                      background, text, nullptr, 0);
    return pixels();
  }
  // Returns the pixels row by row, so (x, y) is at y * W + x. Rows are stepped by the surface's
  // pitch, which need not equal W * 4, and the top byte is masked off so that only colour is
  // compared.
  std::vector<uint32_t> pixels() {
    DXGLSurf* s = DXGLgetSurf(Target);
    uint8_t* p = DXGLlockSurf(Target, 1);
    std::vector<uint32_t> out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t v;
        std::memcpy(&v, p + y * s->pitch + x * 4, 4);
        out.push_back(v & 0xFFFFFF);
      }
    return out;
  }
};

using Mask = std::set<std::pair<int, int>>;

// Collects the coordinates with exactly this colour; blended pixels do not count. Index 165
// becomes (5, 1) at width 160.
Mask maskOf(const std::vector<uint32_t>& px, uint32_t colour) {
  Mask m;
  for (int i = 0; i < W * H; ++i)
    if (px[i] == colour) m.insert({i % W, i / W});
  return m;
}

TEST_F(DrawTest, ShadowRangesAreDropShadowAndOutlines) {
  const char* text = "A\x82\xa0";  // Aあ
  Mask ink = maskOf(print(text, -1, -1), 0xFFFFFF);
  ASSERT_FALSE(ink.empty());
  struct Case {
    // A shadow range selects entries in a list of offsets. Entry 0 alone is the drop shadow at (1,
    // 1), 0 to 7 are the 8 neighbours of a pixel (3 * 3 - 1), and 0 to 23 the 24 around it in a 5
    // x 5 square. A first entry of -1 draws no shadow, written here as reach -1.
    int first, last, reach;  // reach 0: only (1, 1)
  } cases[] = {{0, 0, 0}, {0, 7, 1}, {0, 23, 2}, {-1, 5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    std::vector<uint32_t> px = print(text, c.first, c.last);
    EXPECT_EQ(maskOf(px, 0xFFFFFF), ink);  // the text itself is unchanged
    Mask expected;
    for (auto [x, y] : ink)
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          bool in = c.reach == 0 ? dx == 1 && dy == 1 : c.reach > 0 && std::abs(dx) <= c.reach && std::abs(dy) <= c.reach;
          // Text is drawn over its shadow, so pixels that belong to the ink are left out of the
          // expected red.
          if (in && !ink.count({x + dx, y + dy})) expected.insert({x + dx, y + dy});
        }
    EXPECT_EQ(maskOf(px, 0xFF0000), expected);
  }
}

TEST_F(DrawTest, HashPrefixAndTextEnds) {
  std::vector<uint32_t> hash = print("#", -1, -1);
  EXPECT_GT(maskOf(hash, 0xFFFFFF).size(), 0u);  // a trailing '#' draws itself
  int32_t oneRight = MsgExtents[1].right;
  EXPECT_EQ(print("##", -1, -1), hash);  // "##" is one '#'
  EXPECT_EQ(MsgExtents[1].right, oneRight);
  // The half-width advance rounds up: a font width of 25 would give 13.
  EXPECT_EQ(oneRight, Area + (FontTable[12].width + 1) / 2);  // half-width advance
  EXPECT_EQ(print("#\x82", -1, -1), print("\x82", -1, -1)) << "'#' takes the byte after it";
  EXPECT_EQ(print("A\x82", -1, -1), print("A", -1, -1));  // a lone lead byte at the end is dropped
  // ソ ダ ボ マ: trail bytes '\', '_', '{', '}' belong to their characters.
  std::vector<uint32_t> traps = print("\x83\x5c\x83\x5f\x83\x7b\x83\x7d", -1, -1);
  // Four full widths prove that no trail byte was taken for a character of its own, which would
  // change the extent.
  EXPECT_EQ(MsgExtents[1].right, Area + 4 * FontTable[12].width);
  EXPECT_NE(traps, print("\\_{}", -1, -1));
}

TEST_F(DrawTest, BackgroundFillsCharacterCells) {
  std::vector<uint32_t> px = print("A", -1, -1, 0, 16);
  // Ink covers part of the background, so grey and white are added to get the whole cell. A cell
  // 12 wide and 24 high would need 288 pixels.
  size_t grey = maskOf(px, 0x808080).size() + maskOf(px, 0xFFFFFF).size();
  PLTTextMetrics tm{};
  PLTfontMetrics(FNTfont(12, 0), &tm);
  PLTGlyph g{};
  PLTfontGlyph(FNTfont(12, 0), 'A', &g);
  EXPECT_EQ(grey, static_cast<size_t>(g.advance * tm.height));
  // With a shadow on, only the shadow passes fill the cells.
  px = print("A", 0, 0, 0, 16);
  EXPECT_GT(maskOf(px, 0x808080).size(), 0u);
}

TEST_F(DrawTest, DoubleSizeIsAveragedToSoftEdges) {
  std::vector<uint32_t> px = print("\x82\xa0", -1, -1, 1);
  std::set<uint32_t> colours(px.begin(), px.end());
  EXPECT_TRUE(colours.count(0xFFFFFF));
  bool between = false;
  // With no shadow or background asked for, a colour that is neither the surface's nor the text's
  // can only come from averaging.
  for (uint32_t c : colours) between |= c != Bg && c != 0xFFFFFF;
  EXPECT_TRUE(between) << "no averaged edge pixels";
  // Doubling must not spill up or left of the (8, 8) corner passed by print.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x < 8 || y < 8) {
        EXPECT_EQ(px[y * W + x], Bg) << x << "," << y;
      }
}

TEST_F(DrawTest, HalfAverageBlocks) {
  constexpr uint32_t Key = 0x00FF00, Dst = 0x404040;
  struct Case {
    const char* what;
    int w;
    uint32_t block[4];
    // A keyed source pixel is replaced by the destination pixel before averaging: (3 * 0x80 +
    // 0x40) / 4 is 0x70, and the factor 0x010101 repeats it in all three channels. The division
    // truncates, so 4 + 4 + 4 + 3 = 15 gives 3.
    uint32_t expect;
  } cases[] = {
      {"all keyed", 2, {Key, Key, Key, Key}, Dst},
      {"one keyed", 2, {0x808080, 0x808080, Key, 0x808080}, (3 * 0x80 + 0x40) / 4 * 0x010101u},
      {"none keyed", 2, {0x000004, 0x000004, 0x000004, 0x000003}, 0x000003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DXGLcreateSurf(30, 2, 2, 0));
    ASSERT_TRUE(DXGLcreateSurf(31, 4, 4, 0));
    DXGLfillRect(31, nullptr, Dst);
    uint8_t* p = DXGLlockSurf(30, 1);
    int pitch = DXGLgetSurf(30)->pitch;
    for (int i = 0; i < 4; ++i) std::memcpy(p + (i / 2) * pitch + (i % 2) * 4, &c.block[i], 4);
    ASSERT_TRUE(MSGhalfAverage(31, 1, 1, 30, nullptr, Key));
    uint8_t* d = DXGLlockSurf(31, 1);
    uint32_t v, untouched;
    // One row plus four bytes is pixel (1, 1), where the block was placed; pixel (0, 0) must keep
    // its colour.
    std::memcpy(&v, d + DXGLgetSurf(31)->pitch + 4, 4);
    std::memcpy(&untouched, d, 4);
    EXPECT_EQ(v & 0xFFFFFF, c.expect);
    EXPECT_EQ(untouched & 0xFFFFFF, Dst);
  }
  // Odd width 5: two destination pixels per row.
  ASSERT_TRUE(DXGLcreateSurf(30, 5, 2, 0));
  DXGLfillRect(30, nullptr, 0xFFFFFF);
  ASSERT_TRUE(DXGLcreateSurf(31, 4, 1, 0));
  DXGLfillRect(31, nullptr, Dst);
  ASSERT_TRUE(MSGhalfAverage(31, 0, 0, 30, nullptr, Key));
  const uint32_t* row = reinterpret_cast<const uint32_t*>(DXGLlockSurf(31, 1));
  EXPECT_EQ(row[1] & 0xFFFFFF, 0xFFFFFFu);
  // The fifth source column has no partner and is dropped, so the third destination pixel stays as
  // it was.
  EXPECT_EQ(row[2] & 0xFFFFFF, Dst);
}

TEST_F(DrawTest, EmphasisMarkAboveEveryCharacter) {
  SCRreset();
  ASSERT_TRUE(DXGLcreateSurf(100, 200, 100, 0));
  Cell* layer = CELalloc(10);
  layer->srcSurf = 100;
  layer->srcRect[2] = 200;
  layer->srcRect[3] = 100;
  static TextSlot t;
  t = TextSlot{};
  t[TsId] = 10;
  t[TsCurRow] = 12;
  t[TsCurAdvance] = 24;
  t[TsCurLineH] = 30;
  t[TsCurColour] = 15;
  t[TsCurBack] = t[TsRubyCurBack] = -1;
  t[TsRubyRow] = 6;
  t[TsRubyCurAdvance] = t[TsRubyCurLineH] = 16;
  t[TsRubyCurColour] = 11;
  // Puts the line at y 40, which leaves room above it for the mark; every red pixel must lie in
  // that space.
  t[TsPenY] = 40;
  CurTextSlot = &t;
  CurLayerCell = 10;
  // Lists the pixels in the ruby colour, index 11, which only the mark uses here, so they can be
  // told from the white text.
  auto red = [] {
    std::vector<std::pair<int, int>> at;
    DXGLSurf* s = DXGLgetSurf(100);
    const uint8_t* p = DXGLlockSurf(100, 1);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        uint32_t v;
        std::memcpy(&v, p + y * s->pitch + x * 4, 4);
        if ((v & 0xFFFFFF) == 0xFF0000) at.push_back({x, y});
      }
    return at;
  };
  MSGdrawString("\x82\xa0\x82\xa2");
  EXPECT_TRUE(red().empty());
  DXGLfillRect(100, nullptr, 0);
  // The first string moved the pen, so it goes back to 0 to make the characters fall at x 0 and 24
  // again.
  t[TsPenX] = 0;
  const char mark[4] = {'\x81', '\x45', 0, 0};  // a middle dot
  // The slot word holds the mark's two Shift_JIS bytes followed by zeros, copied as bytes rather
  // than as a number.
  std::memcpy(&t[TsEmphasis], mark, 4);
  MSGdrawString("\x82\xa0\x82\xa2");
  int left = 0, right = 0;
  for (auto [x, y] : red()) {
    EXPECT_LT(y, 40);
    (x < 24 ? left : right) += 1;
  }
  EXPECT_GT(left, 0);
  EXPECT_EQ(left, right);  // the same mark over each character
  CurTextSlot = nullptr;
  SCRreset();
}

TEST_F(DrawTest, HalfAverageBlitterCopiesAQuarterWhenSmoothingIsOff) {
  constexpr uint32_t Key = 0x00FF00;
  ASSERT_TRUE(DXGLcreateSurf(30, 4, 4, 0));
  ASSERT_TRUE(DXGLcreateSurf(31, 4, 4, 0));
  DXGLfillRect(31, nullptr, 0x404040);
  auto* src = reinterpret_cast<uint32_t*>(DXGLlockSurf(30, 1));
  const int pitch = DXGLgetSurf(30)->pitch / 4;
  // Each pixel gets its own value: (0, 0) is 0x10, (1, 0) is 0x20 and (0, 1) is 0x50. Pixel (1, 1)
  // is then overwritten with the key.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src[y * pitch + x] = 0x10 * (y * 4 + x + 1);
  src[pitch + 1] = Key;
  const DXGLRect S{0, 0, 4, 4}, D{1, 1, 5, 5};
  // With smoothing off, the top-left 2 x 2 pixels are copied unscaled to (1, 1). The flag is
  // global, so it is cleared again right after the call.
  MsgNoSmooth = 1;
  BltHalfAvg32(31, &D, nullptr, nullptr, 30, &S, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0, Key);
  MsgNoSmooth = 0;
  const auto* dst = reinterpret_cast<const uint32_t*>(DXGLlockSurf(31, 1));
  const int dp = DXGLgetSurf(31)->pitch / 4;
  EXPECT_EQ(dst[dp + 1] & 0xFFFFFF, 0x10u);
  EXPECT_EQ(dst[dp + 2] & 0xFFFFFF, 0x20u);
  EXPECT_EQ(dst[2 * dp + 1] & 0xFFFFFF, 0x50u);
  EXPECT_EQ(dst[2 * dp + 2] & 0xFFFFFF, 0x404040u);  // keyed
  EXPECT_EQ(dst[3 * dp + 3] & 0xFFFFFF, 0x404040u);  // outside the quarter
  // Smoothing on: one averaged pixel per 2x2 block.
  BltHalfAvg32(31, &D, nullptr, nullptr, 30, &S, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0, Key);
  // Relies on the first blit having left 0x10 at this destination pixel, which stands in for the
  // keyed one: 0x90 / 4 is 0x24.
  EXPECT_EQ(dst[dp + 1] & 0xFFFFFF, (0x10u + 0x20 + 0x50 + 0x10) / 4);  // the keyed pixel takes the destination's
  EXPECT_EQ(dst[dp + 2] & 0xFFFFFF, (0x30u + 0x40 + 0x70 + 0x80) / 4);
}

TEST(MsgFormat, BoundedConversions) {
  const int32_t v[20] = {42, -7, 255, 65, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  struct Case {
    const char* format;
    // The number of values the formatter may read. A value of 42 prints as '*' under %c and as 042
    // under %.3d.
    int count;
    std::string out;
  } cases[] = {
      {"%d/%i/%x", 3, "42/-7/ff"},
      {"%05d|%-4d|%#X", 3, "00042|-7  |0XFF"},
      {"%c%%", 1, "*%"},
      {"%q %d", 1, "%q 42"},  // unknown conversions are copied
      {"%d %d", 1, "42 0"},   // missing values read 0
      {"%s|", 1, "|"},        // register text (empty here)
      {"%.3d", 1, "042"},
      {"50%", 0, "50%"},
  };
  for (const Case& c : cases) {
    char out[64];
    MSGformat(out, sizeof out, c.format, v, c.count);
    EXPECT_EQ(std::string(out), c.out) << c.format;
  }
  std::string many;
  for (int i = 0; i < 18; ++i) many += "%d,";
  char out[256];
  MSGformat(out, sizeof out, many.c_str(), v, 20);
  // Only the first sixteen values are read although the count says 20; the last two conversions
  // print 0.
  EXPECT_EQ(std::string(out), "42,-7,255,65,3,4,5,6,7,8,9,10,11,12,13,14,0,0,");
  char small[8];
  // The returned length leaves out the terminating zero, so a buffer of 8 holds at most 7
  // characters.
  EXPECT_EQ(MSGformat(small, sizeof small, "%999d", v, 1), 7);  // huge widths stay inside the buffer
  EXPECT_EQ(MSGformat(small, sizeof small, "\x83%d", v, 1), 3);  // a trail byte never starts a conversion
}

}  // namespace
