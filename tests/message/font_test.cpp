/*
 * Tests how the font table picks faces, builds its rows and resolves font numbers, and then what
 * the platform layer reports for single glyphs. Face choice runs over injected face lists, so the
 * result does not depend on the machine, while the later tests need the IPA fonts to be installed.
 * An injected list has to be in place before FNTstartup, which reads the faces and fills
 * FontChosenFace, FontTable and FontHandles together.
 */
#include "message/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/font.h"

namespace {

// Names are spelled as Shift_JIS bytes, so matching does not depend on the encoding of the source
// file.
const char Gothic[] = "\x83\x53\x83\x56\x83\x62\x83\x4e";        // ゴシック
const char MsGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
const char Mincho[] = "\x96\xbe\x92\xa9";                        // 明朝
const char Brush[] = "\x8d\x73\x8f\x91";                         // 行書
const char IpaGothic[] = "IPA\x83\x53\x83\x56\x83\x62\x83\x4e";  // IPAゴシック
const char IpaMincho[] = "IPA\x96\xbe\x92\xa9";                  // IPA明朝

// The defaults describe a face that gets listed; pitch 2 or trueType 0 makes one that is left out.
// Copying one byte less than the array into a zeroed struct keeps the name terminated.
PLTFontFace face(const std::string& name, uint8_t pitch = 1, uint8_t trueType = 1) {
  PLTFontFace f{};
  std::strncpy(f.name, name.c_str(), sizeof f.name - 1);
  f.charset = 128;
  f.pitchFamily = pitch;
  f.trueType = trueType;
  return f;
}

class FontTableTest : public ::testing::Test {
 protected:
  void SetUp() override { FNTreset(); }
  void TearDown() override {
    FNTreset();
    // A count of -1 ends the injection and brings back the installed fonts. An empty list with
    // count 0 is different: it means that no face is installed.
    PLTinjectFontFaces(nullptr, -1);
  }
  void startWith(const std::vector<PLTFontFace>& faces) {
    PLTinjectFontFaces(faces.data(), static_cast<int>(faces.size()));
    FNTstartup();
  }
};

TEST_F(FontTableTest, FaceChoiceOverInjectedFaces) {
  struct Case {
    const char* what;
    std::vector<PLTFontFace> faces;
    // A value of 0 or more is the index of the wanted name that matched, -1 and -2 are the first
    // and second fallback, and -3 means nothing fitted. With only a mincho face, kind 1 matches
    // its own name 1, while kinds 0 and 2 fall back with -1.
    int chosen[3];
    std::string rowFace[3];
  } cases[] = {
      {"nothing installed", {}, {-3, -3, -3}, {"", "", ""}},
      {"wanted-name order before face order",
       {face(std::string("A") + Gothic), face(std::string("B") + MsGothic), face(std::string("C") + MsGothic)},
       {0, -2, -2},
       {std::string("B") + MsGothic, std::string("B") + MsGothic, std::string("B") + MsGothic}},
      {"fallbacks in their order",
       {face(std::string("X") + Mincho)},
       {-1, 1, -1},
       {std::string("X") + Mincho, std::string("X") + Mincho, std::string("X") + Mincho}},
      {"exclusions are prefixes, case-insensitive",
       {face(std::string("dc") + Gothic), face(std::string("\x82\x63\x82\x62") + Mincho),
        face(std::string("XDC") + Brush)},
       {-2, -1, 2},
       {std::string("XDC") + Brush, std::string("XDC") + Brush, std::string("XDC") + Brush}},
      {"vertical, proportional and non-TrueType faces are not listed",
       {face(std::string("@") + Gothic), face(std::string("P") + Gothic, 2), face(std::string("T") + Gothic, 1, 0)},
       {-3, -3, -3},
       {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the table filled by the previous row, so that a face from it cannot pass for this
    // row's choice.
    FNTreset();
    startWith(c.faces);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(FontChosenFace[k], c.chosen[k]) << "kind " << k;
      EXPECT_EQ(std::string(FontTable[k].face ? FontTable[k].face : ""), c.rowFace[k]) << "kind " << k;
    }
    // Faces or not, every row gets both fonts.
    for (int r = 0; r < FontRowCount; ++r) {
      EXPECT_NE(FontHandles[0][r], nullptr) << r;
      EXPECT_NE(FontHandles[1][r], nullptr) << r;
    }
  }
}

// Numbers from 0 up are rows, capped at 26. Negative numbers select a group of three rows, one per
// kind, and the kind setting picks inside it: -3 with kind 1 falls in rows 3 to 5 and gives 4.
// Groups past the last are capped too, so -27 with kind 1 gives 25.
TEST_F(FontTableTest, FontNumberResolution) {
  struct Case {
    int kind, number, row;
  } cases[] = {{0, 5, 5},   {2, -1, 2},  {2, -2, 2},  {1, -3, 4},   {0, -24, 24}, {1, -26, 25},
               {2, 26, 26}, {0, 27, 26}, {0, 900, 26}, {1, -27, 25}, {2, -9999, 26}};
  for (const Case& c : cases) {
    FontKindSetting[0] = c.kind;
    EXPECT_EQ(FNTresolveRow(c.number), c.row) << c.kind << " " << c.number;
  }
}

TEST_F(FontTableTest, InstalledIpaFontsAndMeasuredRows) {
  PLTinjectFontFaces(nullptr, -1);
  FNTstartup();
  EXPECT_EQ(FontChosenFace[0], 1);  // "ゴシック" inside "IPAゴシック"
  EXPECT_EQ(FontChosenFace[1], 1);
  EXPECT_EQ(FontChosenFace[2], -1);  // no brush face: the mincho fallback
  ASSERT_NE(FontTable[0].face, nullptr);
  EXPECT_STREQ(FontTable[0].face, IpaGothic);
  EXPECT_STREQ(FontTable[1].face, IpaMincho);
  EXPECT_STREQ(FontTable[2].face, IpaMincho);
  const FontRow& r12 = FontTable[12];
  EXPECT_EQ(r12.reqHeight, 24);
  EXPECT_EQ(r12.reqWidth, 12);
  EXPECT_EQ(r12.height, 24);
  EXPECT_GT(r12.width, 0);
  EXPECT_LE(r12.width, 24);
  for (int r = 0; r < FontRowCount; ++r) {
    PLTTextMetrics tm{};
    ASSERT_TRUE(PLTfontMetrics(FontHandles[1][r], &tm)) << r;
    EXPECT_LE(tm.maxCharWidth, 4 * FontTable[r].reqWidth) << r;
  }
}

TEST(FontGlyphs, AdvanceAndExtentsOfAFixedFont) {
  PLTFont* plain = PLTcreateFont(24, 12, 400, IpaGothic);
  PLTFont* bold = PLTcreateFont(24, 12, 600, IpaGothic);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(bold, nullptr);
  PLTTextMetrics tm{};
  ASSERT_TRUE(PLTfontMetrics(plain, &tm));
  EXPECT_EQ(tm.height, 24);
  EXPECT_EQ(tm.ascent + tm.descent, 24);
  EXPECT_EQ(tm.aveCharWidth, 12);
  struct Case {
    // A one-byte character is its own code; a two-byte one has the lead byte in the high half, as
    // in 0x82a0.
    uint32_t code;
    int advance;
  } cases[] = {{'A', 12}, {'#', 12}, {0x82a0, 24} /* あ */, {0x835c, 24} /* ソ */, {0x8ea6, 24} /* 漢 */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    PLTGlyph g{}, b{};
    ASSERT_TRUE(PLTfontGlyph(plain, c.code, &g));
    ASSERT_TRUE(PLTfontGlyph(bold, c.code, &b));
    EXPECT_EQ(g.advance, c.advance);
    EXPECT_EQ(b.advance, c.advance + 1);  // synthesised bold is one pixel wider
    ASSERT_NE(g.bits, nullptr);
    EXPECT_EQ(b.width, g.width + 1);
    EXPECT_GE(g.left, 0);
    // Together with the checks on left, top and height, this keeps the bitmap inside its cell, so
    // neighbouring characters do not overlap.
    EXPECT_LE(g.left + g.width, c.advance);
    EXPECT_GE(g.top, 0);
    EXPECT_LE(g.top + g.height, 24);
    int ink = 0;
    for (int i = 0; i < g.width * g.height; ++i) {
      EXPECT_LE(g.bits[i], 1);  // monochrome only
      ink += g.bits[i];
    }
    EXPECT_GT(ink, 0);
    PLTGlyph again{};
    PLTfontGlyph(plain, c.code, &again);
    // The same pointer, not just equal pixels, shows that the second lookup did not render the
    // glyph again.
    EXPECT_EQ(again.bits, g.bits);  // cached
  }
  PLTGlyph space{};
  ASSERT_TRUE(PLTfontGlyph(plain, ' ', &space));
  // A blank glyph succeeds with an advance but no bitmap, so code that draws must check bits
  // before reading it.
  EXPECT_EQ(space.bits, nullptr);
  EXPECT_EQ(space.advance, 12);
  // These fonts were created outside the font table, so the test deletes them itself.
  PLTdeleteFont(plain);
  PLTdeleteFont(bold);
}

}  // namespace
