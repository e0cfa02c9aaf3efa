// Text drawing. Glyphs are monochrome and written straight into the layer's pixels; smoothed layers are drawn
// at double size and halved by the layer's half-average effect when composed.
#include "message/draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "blit/blit.h"
#include "input/dbcs.h"
#include "message/font.h"
#include "message/textslot.h"
#include "platform/font.h"
#include "platform/surface.h"
#include "script/regs.h"

// Writes message text into the pixels of a layer surface. MSGdrawString takes font, colours and
// pen from CurTextSlot and its target from the current layer cell, splits the string into
// characters, paints the shadow first and the text over it, then moves the pen and widens both
// MsgExtents boxes. MSGprintToSurface reuses that path for formatted text by pointing CurTextSlot
// and LayerOverride at a temporary slot and scratch surface for the length of the call. Layers
// drawn at double size are brought down by halfAverage. MSGresetDraw fills the palettes, so it has
// to run before the first drawing.
uint32_t TextPalette[TextPaletteCount][256];
int32_t TextPaletteActive;
MsgExtentRec MsgExtents[2];

// A shadow is a run of consecutive entries, so their order matters: 0 to 7 are the eight
// neighbours of a pixel, 8 to 23 the ring two pixels out. The range 0 to 0 gives a drop shadow to
// the lower right, 0 to 7 an outline one pixel wide. The offsets are unscaled and get multiplied
// by the text scale.
const ShadowOffset ShadowOffsets[ShadowOffsetCount] = {
    {1, 1},  {1, 0},  {0, 1},  {1, -1},  {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}, {2, 2},  {2, 1},  {1, 2},   {2, 0},
    {0, 2},  {2, -1}, {-1, 2}, {2, -2},  {-2, 2}, {1, -2}, {-2, 1}, {0, -2},  {-2, 0}, {-1, -2}, {-2, -1}, {-2, -2},
};

namespace {

constexpr uint32_t Table0[18] = {0x000000, 0xA00000, 0xC8A000, 0x007000, 0x000060, 0xFF20A0,
                                 0x8C3CA0, 0x28FFFF, 0x0000FF, 0xE050FF, 0xFF90F0, 0xFF0000,
                                 0xFFA000, 0xFFFF00, 0x00F800, 0xFFFFFF, 0x808080, 0x404040};
constexpr uint32_t Table3[18] = {0x000000, 0x780000, 0xA07800, 0x004800, 0x000038, 0xD80078,
                                 0x641478, 0x14D8D8, 0x0000D8, 0xB832D8, 0xD868C8, 0xD80000,
                                 0x882800, 0xD8D800, 0x00D800, 0xD8D8D8, 0x585858, 0x181818};
// Entry 12 per table; the rest of tables 1 and 2 follow table 0, of tables 4 to 6 table 3.
constexpr uint32_t Entry12[TextPaletteCount] = {0xFFA000, 0x882800, 0xFF90F0, 0x882800,
                                                0xEC8C00, 0x882800, 0xEC8C00};

// A layer's pixels while drawing.
struct Canvas {
  uint8_t* pixels;
  int32_t width, height, pitch, bpp;
};

Canvas canvasOf(PLTSurface* s) { return {s->pixels, s->width, s->height, s->pitch, s->bytesPerPixel}; }

// Locks a surface of the table for drawing. Returns 0 and leaves c unset when the id has no
// surface, the lock gives no pixels or a pixel isn't 3 or 4 bytes, the two sizes putPixel and
// getPixel handle.
int openCanvas(SurfId id, Canvas* c) {
  DXGLSurf* s = DXGLgetSurf(id);
  if (!s || !s->surface) return 0;
  uint8_t* p = DXGLlockSurf(id, 1);
  if (!p || (s->bytesPerPixel != 3 && s->bytesPerPixel != 4)) return 0;
  *c = {p, s->width, s->height, s->pitch, s->bytesPerPixel};
  return 1;
}

void putPixel(const Canvas& c, int32_t x, int32_t y, uint32_t colour) {
  uint8_t* p = c.pixels + static_cast<ptrdiff_t>(y) * c.pitch + static_cast<ptrdiff_t>(x) * c.bpp;
  p[0] = static_cast<uint8_t>(colour);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour >> 16);
  // A zero fourth byte keeps the pixel equal to its 0xRRGGBB value as a whole word, which the key
  // comparison in halfAverage relies on. There is no bounds check here: callers clip first.
  if (c.bpp == 4) p[3] = 0;
}

uint32_t getPixel(const Canvas& c, int32_t x, int32_t y) {
  const uint8_t* p = c.pixels + static_cast<ptrdiff_t>(y) * c.pitch + static_cast<ptrdiff_t>(x) * c.bpp;
  return p[0] | p[1] << 8 | p[2] << 16 | (c.bpp == 4 ? static_cast<uint32_t>(p[3]) << 24 : 0u);
}

void fillCell(const Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, c.width), y1 = std::min(y1, c.height);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) putPixel(c, x, y, colour);
}

// Colour of a palette index; false for indexes outside the 256 entries (-1 is the transparent background).
bool paletteColour(int32_t index, uint32_t* out) {
  if (index < 0 || index > 255) return false;
  int t = TextPaletteActive >= 0 && TextPaletteActive < TextPaletteCount ? TextPaletteActive : 0;
  *out = TextPalette[t][index] & 0xFFFFFF;
  return true;
}

// Spans are relative to (gx, gy) with x1 exclusive, and are clipped here on both axes, so glyphs
// may hang over the canvas edges.
void fillSpans(const Canvas& c, int32_t gx, int32_t gy, const PLTGlyphSpan* spans, int32_t count, uint32_t colour) {
  for (int32_t k = 0; k < count; ++k) {
    const PLTGlyphSpan& sp = spans[k];
    const int32_t py = gy + sp.y;
    const int32_t x0 = std::max(gx + sp.x0, 0), x1 = std::min(gx + sp.x1, c.width);
    if (py < 0 || py >= c.height || x0 >= x1) continue;
    if (c.bpp == 4) {
      auto* out = reinterpret_cast<uint32_t*>(c.pixels + static_cast<ptrdiff_t>(py) * c.pitch);
      std::fill(out + x0, out + x1, colour);
    } else {
      for (int32_t px = x0; px < x1; ++px) putPixel(c, px, py, colour);
    }
  }
}

// One character drawn GDI-style at the top-left of its cell, with an optional opaque cell background.
void drawChar(const Canvas& c, PLTFont* font, uint32_t code, int32_t x, int32_t y, int32_t colourIndex,
              int32_t backIndex) {
  PLTGlyph g;
  PLTTextMetrics tm;
  if (!font || !PLTfontGlyph(font, code, &g) || !PLTfontMetrics(font, &tm)) return;
  uint32_t colour;
  // Background before ink, and before the test of the bits, so a glyph without bits still gets its
  // cell filled. An index of -1 for either colour skips that part.
  if (paletteColour(backIndex, &colour)) fillCell(c, x, y, x + g.advance, y + tm.height, colour);
  if (!g.bits || !paletteColour(colourIndex, &colour)) return;
  fillSpans(c, x + g.left, y + g.top, g.spans, g.spanCount, colour);
}

// The union of a glyph's ink moved by every offset of a shadow range, as merged row spans. Drawing it once
// in the shadow colour gives what one pass per offset gives when the passes fill no backgrounds.
using SpanList = std::vector<PLTGlyphSpan>;
// Keyed by font address, so MSGforgetFonts must clear it before fonts are deleted: a later font at
// the same address would get the old outlines.
std::unordered_map<const PLTFont*, std::unordered_map<uint64_t, SpanList>> OutlineCache;

const SpanList& outlineSpans(const PLTFont* font, const PLTGlyph& g, uint32_t code, int32_t first, int32_t last,
                             int s) {
  // Packs the character, the offset range and the scale into separate bits; first and last are at
  // most 23 and s is 1 or 2. Character 0x41 with offsets 0 to 7 at scale 2 gives 0x41001E.
  const uint64_t key = static_cast<uint64_t>(code) << 16 | static_cast<uint64_t>(first) << 8 |
                       static_cast<uint64_t>(last) << 2 | static_cast<uint64_t>(s);
  // Elements of an unordered_map stay in place when the table grows, so the returned reference
  // holds until MSGforgetFonts. An empty outline is cached as well.
  auto [it, fresh] = OutlineCache[font].try_emplace(key);
  SpanList& out = it->second;
  if (!fresh) return out;
  SpanList all;
  for (int32_t i = first; i <= last; ++i)
    for (int32_t k = 0; k < g.spanCount; ++k) {
      const PLTGlyphSpan& sp = g.spans[k];
      const int dx = ShadowOffsets[i].dx * s, dy = ShadowOffsets[i].dy * s;
      all.push_back({static_cast<int16_t>(sp.y + dy), static_cast<int16_t>(sp.x0 + dx),
                     static_cast<int16_t>(sp.x1 + dx)});
    }
  // The merge below looks back at the last span put out and no further, so spans have to arrive by
  // row and then from left to right.
  std::sort(all.begin(), all.end(), [](const PLTGlyphSpan& a, const PLTGlyphSpan& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  for (const PLTGlyphSpan& sp : all) {
    // x1 is exclusive, so spans that just touch join too. A run 3 to 5 moved by 0 and by 1 gives 3
    // to 5 and 4 to 6, merged to 3 to 6.
    if (!out.empty() && out.back().y == sp.y && sp.x0 <= out.back().x1) {
      out.back().x1 = std::max(out.back().x1, sp.x1);
      continue;
    }
    out.push_back(sp);
  }
  return out;
}

// Places the merged outline where drawChar would place the glyph, without filling a cell. The
// cached spans are relative to the glyph, so one entry serves any pen position.
void drawOutline(const Canvas& c, PLTFont* font, uint32_t code, int32_t x, int32_t y, int32_t colourIndex,
                 int32_t first, int32_t last, int s) {
  PLTGlyph g;
  uint32_t colour;
  if (!font || !PLTfontGlyph(font, code, &g) || !g.bits || !paletteColour(colourIndex, &colour)) return;
  const SpanList& spans = outlineSpans(font, g, code, first, last, s);
  fillSpans(c, x + g.left, y + g.top, spans.data(), static_cast<int32_t>(spans.size()), colour);
}

struct TextChar {
  uint32_t code;
  // 1 or 2, which is also the width in half-width columns that MSGdrawString uses for the advance
  // and TsColumn.
  int32_t bytes;
};

// Splits a string into characters: "#x" draws x as a one-byte character (a trailing '#' draws itself), a
// lead byte takes its trail byte (a lone one at the end is dropped), any other byte is itself.
int splitChars(const char* s, TextChar* out, int max) {
  int n = 0;
  for (size_t i = 0; s[i] && n < max;) {
    auto b = static_cast<uint8_t>(s[i]);
    auto next = static_cast<uint8_t>(s[i + 1]);
    // The byte after '#' is taken alone even if it is a lead byte; "##" draws one '#'.
    if (b == '#' && next) {
      out[n++] = {next, 1};
      i += 2;
    } else if (IMEisLeadByte(b)) {
      if (!next) break;
      out[n++] = {static_cast<uint32_t>(b) << 8 | next, 2};
      i += 2;
    } else {
      out[n++] = {b, 1};
      i += 1;
    }
  }
  return n;
}

// The slot word holds the mark as text bytes, not as a number, hence the copy. 0 means no mark; a
// lead byte without a trail byte is used by itself.
uint32_t emphasisCode(const TextSlot& t) {
  char e[4];
  std::memcpy(e, &t.w[TsEmphasis], 4);
  auto b0 = static_cast<uint8_t>(e[0]), b1 = static_cast<uint8_t>(e[1]);
  if (!b0) return 0;
  return IMEisLeadByte(b0) && b1 ? static_cast<uint32_t>(b0) << 8 | b1 : b0;
}

int32_t clampShadowIndex(int32_t i) { return std::clamp(i, 0, ShadowOffsetCount - 1); }

// The layer used while MSGprintToSurface draws, in place of the current layer cell's.
const MsgLayer* LayerOverride;
int ScaleOverride;

void widenBefore(MsgExtentRec& e, int32_t px, int32_t py, bool emphasis, int32_t riseTop) {
  if (emphasis) e.top = std::min(e.top, riseTop);
  e.left = std::min(e.left, px);
  if (py < e.firstY || (py == e.firstY && px < e.firstX)) e.firstX = px, e.firstY = py;
}

// Called with the pen after it has moved. The last point is the bottom of the lowest line, and the
// rightmost end there: a pen at (80, 20) with a line height of 24 gives (80, 44) if that is lower
// than before.
void widenAfter(MsgExtentRec& e, int32_t px, int32_t py, int32_t lineH) {
  e.right = std::max(e.right, px);
  e.bottom = std::max(e.bottom, py + lineH);
  if (py + lineH > e.lastY || (py + lineH == e.lastY && px > e.lastX)) e.lastX = px, e.lastY = py + lineH;
}

}  // namespace

int MSGtextScale() {
  // The override comes first, because a scratch surface has no layer cell to ask. Without it, a
  // cell that has no surface gives 1.
  if (LayerOverride) return ScaleOverride;
  MsgLayer layer;
  return MSGlayerOf(CurLayerCell, &layer) && layer.effect == MsgEffectHalfAvg && MsgNoSmooth == 0 ? 2 : 1;
}

void (*MsgDrawSink)(const char* str);

void MSGdrawString(const char* str) {
  TextSlot* t = CurTextSlot;
  MsgLayer layer;
  if (!t || !str) return;
  if (MsgDrawSink) MsgDrawSink(str);
  if (LayerOverride) layer = *LayerOverride;
  else if (!MSGlayerOf(CurLayerCell, &layer)) return;
  Canvas c;
  if (layer.direct) c = canvasOf(layer.direct);
  else if (!openCanvas(layer.surf, &c)) return;
  const int s = MSGtextScale();
  TextSlot& w = *t;
  PLTFont* font = FNTfont(FNTresolveRow(w[TsCurRow]), s == 2);
  uint32_t emph = emphasisCode(w);
  PLTFont* emphFont = emph ? FNTfont(FNTresolveRow(w[TsRubyRow]), s == 2) : nullptr;
  const int32_t E = w[TsRubyCurAdvance] * s, H = w[TsRubyCurLineH] * s;

  TextChar chars[1024];
  int n = splitChars(str, chars, 1024);
  if (n == 0) return;
  // The advance is that of a two-byte character; a one-byte one gets half, rounded up before
  // scaling. An advance of 25 at scale 2 gives 50 and 26.
  auto step = [&](const TextChar& ch) { return ((w[TsCurAdvance] * ch.bytes + 1) / 2) * s; };
  // One pass over the string from the pen, offset by (dx, dy) pixels.
  auto pass = [&](int32_t dx, int32_t dy, int32_t colour, int32_t emphColour, bool backgrounds) {
    int32_t x = layer.srcX + w[TsPenX] + dx, y = layer.srcY + w[TsPenY] + dy;
    for (int i = 0; i < n; ++i) {
      int32_t adv = step(chars[i]);
      // The mark is centred over its character's advance and sits H above the pen: with adv 50 and
      // E 20 it starts 15 pixels in.
      if (emph)
        drawChar(c, emphFont, emph, x + (adv - E) / 2, y - H, emphColour, backgrounds ? w[TsRubyCurBack] : -1);
      drawChar(c, font, chars[i].code, x, y, colour, backgrounds ? w[TsCurBack] : -1);
      x += adv;
    }
  };

  bool shadowed = (w[TsFlags] & TsFlagShadow) && w[TsCurShadowFirst] >= 0;
  if (shadowed) {
    const int32_t first = clampShadowIndex(w[TsCurShadowFirst]), last = std::min(w[TsCurShadowLast], 23);
    if (w[TsCurBack] == -1 && !emph) {
      // Without backgrounds or marks the passes only add shadow pixels: draw their union once.
      int32_t x = layer.srcX + w[TsPenX];
      for (int i = 0; i < n; ++i) {
        drawOutline(c, font, chars[i].code, x, layer.srcY + w[TsPenY], w[TsCurShadowCol], first, last, s);
        x += step(chars[i]);
      }
    } else {
      // A pass may fill cells under its ink and so cover what earlier passes drew, which is why
      // these run one by one and can't use the merged outline.
      for (int32_t i = first; i <= last; ++i)
        pass(ShadowOffsets[i].dx * s, ShadowOffsets[i].dy * s, w[TsCurShadowCol], w[TsRubyCurShadowCol], true);
    }
  }
  const int32_t px0 = w[TsPenX] / s, py0 = w[TsPenY] / s;
  for (auto& e : MsgExtents) widenBefore(e, px0, py0, emph != 0, (w[TsPenY] - H) / s);
  // The text goes on top of the shadow. With a shadow the background is left to the shadow passes,
  // as filling cells now would wipe out the shadow just drawn.
  pass(0, 0, w[TsCurColour], w[TsRubyCurColour], !shadowed);
  // The pen moves after the passes, since they all start from it.
  for (int i = 0; i < n; ++i) {
    w[TsPenX] += step(chars[i]);
    w[TsColumn] += chars[i].bytes;
  }
  for (auto& e : MsgExtents) widenAfter(e, w[TsPenX] / s, w[TsPenY] / s, w[TsCurLineH]);
}

namespace {

// Each 2x2 source block from (sx, sy) averaged into one pixel of D; keyed pixels count as the destination's
// own colour, a block of four keyed pixels leaves it alone. 32-bit pixels compare as whole words. Reads and
// writes stay inside both canvases.
void halfAverage(const Canvas& d, DXGLRect D, const Canvas& sc, int32_t sx, int32_t sy, uint32_t key) {
  // A negative source start is moved by whole blocks so that source and destination stay in step:
  // sx of -3 becomes 1 and D.left moves right by 2.
  if (sx < 0) D.left += (-sx + 1) / 2, sx += 2 * ((-sx + 1) / 2);
  if (sy < 0) D.top += (-sy + 1) / 2, sy += 2 * ((-sy + 1) / 2);
  D.right = std::min({D.right, d.width, D.left + (sc.width - sx) / 2});
  D.bottom = std::min({D.bottom, d.height, D.top + (sc.height - sy) / 2});
  // A destination that starts left of or above the canvas skips those pixels but still steps the
  // source: D.left of -5 starts at i = 5, source x = sx + 10.
  const int32_t i0 = std::max(0, -D.left), j0 = std::max(0, -D.top);
  const uint32_t keyMask = sc.bpp == 4 ? 0xFFFFFFFFu : 0xFFFFFFu;
  for (int32_t j = j0; D.top + j < D.bottom; ++j)
    for (int32_t i = i0; D.left + i < D.right; ++i) {
      const int32_t x = sx + 2 * i, y = sy + 2 * j;
      const uint32_t block[4] = {getPixel(sc, x, y), getPixel(sc, x + 1, y), getPixel(sc, x, y + 1),
                                 getPixel(sc, x + 1, y + 1)};
      uint32_t sum[3] = {0, 0, 0};
      uint32_t keyed = 0;
      for (uint32_t p : block) {
        if ((p & keyMask) == (key & keyMask)) {
          ++keyed;
          continue;
        }
        for (int ch = 0; ch < 3; ++ch) sum[ch] += (p >> (8 * ch)) & 0xFF;
      }
      if (keyed == 4) continue;
      const uint32_t under = getPixel(d, D.left + i, D.top + j);
      uint32_t v = 0;
      // The destination stands in for the keyed pixels, which softens glyph edges: two pixels of
      // 255 and two keyed ones over 100 give (510 + 200) >> 2 = 177.
      for (int ch = 0; ch < 3; ++ch) v |= ((sum[ch] + keyed * ((under >> (8 * ch)) & 0xFF)) >> 2) << (8 * ch);
      putPixel(d, D.left + i, D.top + j, v);
    }
}

}  // namespace

int MSGhalfAverage(SurfId dstId, int32_t x, int32_t y, SurfId srcId, const DXGLRect* srcRect, uint32_t key) {
  Canvas d, sc;
  if (!openCanvas(dstId, &d) || !openCanvas(srcId, &sc)) return 0;
  const DXGLRect S = srcRect ? *srcRect : DXGLRect{0, 0, sc.width, sc.height};
  halfAverage(d, {x, y, x + (S.right - S.left) / 2, y + (S.bottom - S.top) / 2}, sc, S.left, S.top, key);
  return 1;
}

int32_t BltHalfAvg32(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, const int32_t* dstFactors,
                     SurfId src, const DXGLRect* srcRect, const DXGLRect* srcClip, const int32_t* srcFactors,
                     int32_t prm0, int32_t r1, int32_t r2, const int32_t* prm, const int32_t* add, int32_t r3,
                     uint32_t key) {
  Canvas d, sc;
  if (!dstRect || !srcRect || !openCanvas(dst, &d) || !openCanvas(src, &sc)) return 1;
  DXGLRect S = *srcRect;
  const int32_t w = (S.right - S.left) / 2, h = (S.bottom - S.top) / 2;
  DXGLRect D{dstRect->left, dstRect->top, dstRect->left + w, dstRect->top + h};
  if (MsgNoSmooth) {
    // With smoothing off MSGtextScale gives 1, so the text takes up just the top-left quarter of
    // an area sized for double size, and that is copied without reduction.
    S = {S.left, S.top, S.left + w, S.top + h};
    return BltSlotFunc(BltModeKey)(dst, &D, dstClip, dstFactors, src, &S, srcClip, srcFactors, prm0, r1, r2, prm,
                                   add, r3, key);
  }
  if ((srcClip && !DXGLclipRect(&D, &S, srcClip)) || (dstClip && !DXGLclipRect(&S, &D, dstClip))) return 1;
  halfAverage(d, D, sc, S.left, S.top, key);
  return 1;
}

namespace {

int convAppend(char* out, int cap, int len, const char* piece, int pieceLen) {
  // One byte stays free for the terminator, which MSGformat writes at the end. What doesn't fit is
  // cut.
  int room = cap - 1 - len;
  int k = std::min(room, pieceLen);
  if (k > 0) std::memcpy(out + len, piece, static_cast<size_t>(k));
  return len + std::max(k, 0);
}

// A register's packed text, for %s.
const char* regText(int32_t reg) {
  // The next call overwrites this buffer, so MSGformat has to print the text before it asks for
  // another register.
  static char text[1024];
  SCRcopyRegText(reg, text, sizeof text);
  return text;
}

}  // namespace

int MSGformat(char* out, int cap, const char* format, const int32_t* values, int valueCount) {
  if (cap <= 0) return 0;
  int len = 0, used = 0;
  for (const char* p = format; p && *p && len < cap - 1;) {
    if (*p != '%') {
      // Copy by characters so a trail byte '%' is never read as a conversion.
      int k = IMEisLeadByte(static_cast<uint8_t>(*p)) && p[1] ? 2 : 1;
      len = convAppend(out, cap, len, p, k);
      p += k;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      len = convAppend(out, cap, len, "%", 1);
      ++p;
      continue;
    }
    // The conversion is rebuilt from the parsed parts, so snprintf gets just the flags, limited
    // widths and letters handled here: "%5000d" is passed on as "%999d".
    std::string conversion = "%";
    while (*p == '-' || *p == '#' || *p == '0') conversion += *p++;
    int width = 0, prec = -1;
    while (*p >= '0' && *p <= '9') width = std::min(width * 10 + (*p++ - '0'), 999);
    if (*p == '.') {
      prec = 0;
      ++p;
      while (*p >= '0' && *p <= '9') prec = std::min(prec * 10 + (*p++ - '0'), 999);
    }
    char conv = *p;
    // strchr also finds the terminator, so a '%' at the end of the format needs the test for 0.
    // The unknown letter isn't consumed: "%5q" puts out "%5" and the loop then copies the q.
    if (!std::strchr("diXxcsu", conv) || conv == 0) {
      // Not a conversion of ours: copied literally.
      len = convAppend(out, cap, len, start, static_cast<int>(p - start));
      continue;
    }
    ++p;
    if (width) conversion += std::to_string(width);
    if (prec >= 0) conversion += "." + std::to_string(prec);
    conversion += conv;
    int32_t v = used < 16 && used < valueCount ? values[used] : 0;
    bool have = used < 16 && used < valueCount;
    ++used;
    char piece[2048];
    int k;
    const char* f = conversion.c_str();
    if (conv == 's')
      k = std::snprintf(piece, sizeof piece, f, have ? regText(v) : "");
    else if (conv == 'u' || conv == 'x' || conv == 'X')
      k = std::snprintf(piece, sizeof piece, f, static_cast<unsigned>(v));
    else
      k = std::snprintf(piece, sizeof piece, f, static_cast<int>(v));
    len = convAppend(out, cap, len, piece, std::clamp(k, 0, static_cast<int>(sizeof piece) - 1));
  }
  out[len] = 0;
  return len;
}

namespace {

// Cuts text into lines at CR, LF, CR LF or LF CR.
template <class Line>
void eachLine(char* text, Line line) {
  // Writes terminators into text, so the buffer must be modifiable. The second character of a pair
  // is skipped if it differs from the first: LF LF is two breaks with an empty line between, CR LF
  // is one. An empty text still gives one empty line.
  for (char* p = text;;) {
    char* end = p + std::strcspn(p, "\r\n");
    char c = *end;
    *end = 0;
    line(p);
    if (!c) return;
    p = end + 1;
    if ((*p == '\r' || *p == '\n') && *p != c) ++p;
  }
}

}  // namespace

void MSGprintToSurface(SurfId target, int32_t areaX, int32_t areaY, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t direct, int32_t font, int32_t advance, int32_t lineHeight,
                       int32_t doubleSize, int32_t colour, int32_t shadowFirst, int32_t shadowLast,
                       int32_t shadowColour, int32_t background, const char* format, const int32_t* values,
                       int valueCount) {
  static char text[4096];
  MSGformat(text, sizeof text, format, values, valueCount);
  const int s = doubleSize ? 2 : 1;
  if (width <= 0 || height <= 0) return;
  PLTSurface* scratch = PLTsurfCreate(width * s, height * s, DXGLgetSurf(target) ? DXGLgetSurf(target)->bytesPerPixel : 4);
  if (!scratch) return;
  const uint32_t key = 0x00FF00;
  PLTsurfFill(scratch, nullptr, key);

  // MSGdrawString works from these globals, so they are borrowed here and put back at the end. The
  // early returns above come before the first change and have nothing to restore.
  TextSlot* savedSlot = CurTextSlot;
  const int32_t savedSmooth = MsgNoSmooth, savedKind = FontKindSetting[0];
  MsgNoSmooth = !doubleSize;
  FontKindSetting[0] = FontKindSetting[1];
  MsgLayer layer{0, 0, 0, width * s, height * s, key, MsgEffectHalfAvg, scratch};
  LayerOverride = &layer;
  ScaleOverride = s;

  static TextSlot slot;
  slot = TextSlot{};
  TextSlot& w = slot;
  const int row = FNTresolveRow(font);
  w[TsPenX] = areaX * s;
  w[TsPenY] = areaY * s;
  w[TsCurRow] = row;
  // A negative advance or line height takes the font row's own size.
  w[TsCurAdvance] = advance >= 0 ? advance : FontTable[row].width;
  w[TsCurLineH] = lineHeight >= 0 ? lineHeight : FontTable[row].height;
  w[TsCurColour] = colour;
  w[TsCurBack] = background;
  w[TsCurShadowCol] = shadowColour;
  w[TsRubyCurBack] = -1;
  if (shadowFirst >= 0 && shadowLast >= 0 && shadowLast >= shadowFirst) {
    w[TsFlags] = TsFlagShadow;
    w[TsCurShadowFirst] = shadowFirst;
    w[TsCurShadowLast] = shadowLast;
  }
  CurTextSlot = &slot;
  // An empty box at the text origin, which the drawing widens to the part that the copy below
  // needs.
  MsgExtents[1] = {areaX, areaY, areaX, areaY, areaX, areaY, areaX, areaY};
  eachLine(text, [&](const char* line) {
    MSGdrawString(line);
    w[TsPenY] += w[TsCurLineH] * s;
    w[TsPenX] = areaX * s;
  });

  Canvas dst;
  if (openCanvas(target, &dst)) {
    const Canvas src = canvasOf(scratch);
    // Without direct, just the text box is copied to (x, y), still at double size if that was
    // asked for. With direct the whole scratch surface goes over, reduced 2:1 when doubled.
    if (!direct) {
      const MsgExtentRec& e = MsgExtents[1];
      DXGLRect r{e.left * s, e.top * s, e.right * s, e.bottom * s};
      PLTsurfCopy(DXGLgetSurf(target)->surface, x * s, y * s, scratch, &r, key);
    } else if (s == 2) {
      halfAverage(dst, {x, y, x + width, y + height}, src, 0, 0, key);
    } else {
      DXGLRect r{0, 0, width, height};
      PLTsurfCopy(DXGLgetSurf(target)->surface, x, y, scratch, &r, key);
    }
  }
  PLTsurfRelease(scratch);
  // layer is a local, so the pointer to it must not outlive the call.
  LayerOverride = nullptr;
  CurTextSlot = savedSlot;
  MsgNoSmooth = savedSmooth;
  FontKindSetting[0] = savedKind;
}

void MSGforgetFonts() { OutlineCache.clear(); }

void MSGresetDraw() {
  MSGforgetFonts();
  for (int t = 0; t < TextPaletteCount; ++t) {
    const uint32_t* base = t < 3 ? Table0 : Table3;
    // Entry 12 differs between tables that otherwise share a base, so it comes from its own list.
    // paletteColour masks the 0xFF high byte off again.
    for (int i = 0; i < 256; ++i) TextPalette[t][i] = i < 18 ? (0xFF000000u | (i == 12 ? Entry12[t] : base[i])) : 0;
  }
  TextPaletteActive = 0;
  MsgExtents[0] = MsgExtents[1] = {};
  LayerOverride = nullptr;
}
