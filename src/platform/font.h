#pragma once
// Fonts for text drawing, standing in for the GDI font services: the installed Japanese faces, fonts sized the
// way GDI sizes them, their text metrics, and monochrome glyphs (surfaces are colour-keyed, so no grey edges).
// Face names and character codes are CP932 here; the conversion to Unicode stays inside the backend.
#include <cstdint>

// One installed face, as the family enumeration reports it.
struct PLTFontFace {
  char name[32];        // CP932, 0-terminated
  uint8_t charset;      // 128 for faces with Japanese glyphs
  uint8_t pitchFamily;  // bit 0: fixed pitch
  uint8_t trueType;     // 1 for TrueType outlines
};

// Lists up to max installed faces with Japanese glyphs (the injected list when one is set); returns the count.
int PLTlistFontFaces(PLTFontFace* out, int max);
// Starts listing the installed faces in the background (fontconfig reads its whole configuration first, which
// takes milliseconds), so that the first PLTlistFontFaces or PLTcreateFont finds the list made.
void PLTprefetchFontFaces();
// Tests: replaces the installed list by faces[0..count); a negative count restores the real one.
void PLTinjectFontFaces(const PLTFontFace* faces, int count);

struct PLTFont;

// What GetTextMetrics reports.
struct PLTTextMetrics {
  int32_t height, ascent, descent;
  int32_t aveCharWidth, maxCharWidth;
  int32_t weight;
};

// height > 0: cell height (ascent + descent); width > 0: average character width, 0 keeps the aspect.
// weight 600 and more is drawn bold, synthesised when the face has none. face null or unknown: the default
// Japanese face. Returns null when no face can be opened.
PLTFont* PLTcreateFont(int32_t height, int32_t width, int32_t weight, const char* face);
void PLTdeleteFont(PLTFont* font);
int PLTfontMetrics(const PLTFont* font, PLTTextMetrics* out);

// A run of ink pixels [x0, x1) on row y of a glyph bitmap.
struct PLTGlyphSpan {
  int16_t y, x0, x1;
};

// A monochrome glyph, one byte per pixel (0 or 1), placed relative to the top-left of its character cell; the
// same ink also as row spans, which outlines draw 25 times per character.
struct PLTGlyph {
  const uint8_t* bits;  // width * height bytes, rows top to bottom; null when empty
  const PLTGlyphSpan* spans;
  int32_t spanCount;
  int32_t width, height;
  int32_t left, top;    // of the bitmap inside the cell
  int32_t advance;
};

// code: a one-byte character (0..255) or lead << 8 | trail. The glyph stays valid while the font lives.
int PLTfontGlyph(PLTFont* font, uint32_t code, PLTGlyph* out);

// CP932 character code (as above) to a Unicode code point, 0 when it maps to nothing.
uint32_t PLTcp932ToUnicode(uint32_t code);
// How iconv "CP932" sees a lone byte: 0 not a character, 1 a character, 2 the first byte of a pair.
int PLTcp932ByteKind(uint8_t byte);
