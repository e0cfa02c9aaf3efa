// Fonts over fontconfig and FreeType. Faces are found by their Japanese family names under ":lang=ja" (asking
// fontconfig for a Windows face name would hand back a substitute without Japanese glyphs), sized as GDI sizes
// a logical font, and rendered monochrome with one shared FT_Face per file and one FT_Size per font.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "platform/font.h"
#include "platform/text/cp932.h"

namespace {

struct InstalledFace {
  PLTFontFace pub;
  std::string path;
  int index;
  FT_Face ft;  // opened on first use
};

struct FontSystem {
  FT_Library ft = nullptr;
  std::vector<InstalledFace> faces;
  bool listed = false;
  std::vector<PLTFontFace> injected;
  bool useInjected = false;
  std::thread lister;  // the listing started ahead of its first use; it writes only `faces`

  ~FontSystem() {
    if (lister.joinable()) lister.join();
  }
};

FontSystem& fonts() {
  static FontSystem sys;
  return sys;
}

std::string japaneseFamily(FcPattern* p) {
  FcChar8* name = nullptr;
  FcChar8* lang = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<char*>(lang), "ja") == 0 &&
        FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch)
      return reinterpret_cast<char*>(name);
  }
  if (FcPatternGetString(p, FC_FAMILY, 0, &name) == FcResultMatch) return reinterpret_cast<char*>(name);
  return {};
}

// The installed faces with Japanese glyphs, one per name, sorted by name.
void scanInstalled(std::vector<InstalledFace>& faces) {
  if (!FcInit()) {
    std::fprintf(stderr, "PLTlistFontFaces : fontconfig did not start\n");
    return;
  }
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT, FC_FILE, FC_INDEX,
                                     FC_WEIGHT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::vector<InstalledFace> found;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0, spacing = FC_PROPORTIONAL, weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    if (weight > FC_WEIGHT_MEDIUM) continue;  // one face per family: the regular one, bold is synthesised
    std::string name = TXTutf8ToCp932(japaneseFamily(p));
    if (name.empty() || name.size() > 31) continue;
    InstalledFace f{};
    std::memcpy(f.pub.name, name.data(), name.size());
    f.pub.charset = 128;
    f.pub.pitchFamily = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL ? 1 : 2;
    f.pub.trueType = FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                     std::strcmp(reinterpret_cast<char*>(format), "TrueType") == 0;
    f.path = reinterpret_cast<char*>(file);
    f.index = index;
    found.push_back(std::move(f));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  FcFini();  // the list is all we need; fontconfig would otherwise keep its configuration for good
  // fontconfig lists in no fixed order: sort by name then file, keep one face per name.
  std::sort(found.begin(), found.end(), [](const InstalledFace& a, const InstalledFace& b) {
    int c = std::strcmp(a.pub.name, b.pub.name);
    return c != 0 ? c < 0 : a.path < b.path;
  });
  for (auto& f : found)
    if (faces.empty() || std::strcmp(faces.back().pub.name, f.pub.name) != 0) faces.push_back(std::move(f));
}

// Lists the installed faces once: takes the listing started ahead, or makes it now.
void listInstalled() {
  FontSystem& sys = fonts();
  if (sys.lister.joinable()) sys.lister.join();
  if (sys.listed) return;
  sys.listed = true;
  scanInstalled(sys.faces);
}

FT_Face openFace(InstalledFace& f) {
  FontSystem& sys = fonts();
  if (f.ft) return f.ft;
  if (!sys.ft && FT_Init_FreeType(&sys.ft) != 0) return nullptr;
  if (FT_New_Face(sys.ft, f.path.c_str(), f.index, &f.ft) != 0) {
    std::fprintf(stderr, "PLTcreateFont : cannot open %s\n", f.path.c_str());
    f.ft = nullptr;
  }
  return f.ft;
}

// The named face, else the first fixed-pitch one, else any: GDI's choice for a Shift-JIS font without a face.
InstalledFace* findFace(const char* name) {
  listInstalled();
  auto& faces = fonts().faces;
  if (name && *name)
    for (auto& f : faces)
      if (std::strcmp(f.pub.name, name) == 0) return &f;
  for (auto& f : faces)
    if (f.pub.pitchFamily & 1) return &f;
  return faces.empty() ? nullptr : &faces.front();
}

struct CachedGlyph {
  std::vector<uint8_t> bits;
  std::vector<PLTGlyphSpan> spans;
  PLTGlyph g;
};

void buildSpans(CachedGlyph& cg) {
  const PLTGlyph& g = cg.g;
  for (int y = 0; y < g.height; ++y) {
    const uint8_t* row = cg.bits.data() + static_cast<size_t>(y) * g.width;
    for (int x = 0; x < g.width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int x0 = x;
      while (x < g.width && row[x]) ++x;
      cg.spans.push_back({static_cast<int16_t>(y), static_cast<int16_t>(x0), static_cast<int16_t>(x)});
    }
  }
}

}  // namespace

struct PLTFont {
  FT_Face face;
  FT_Size size;
  bool bold;  // synthesised: every row smeared one pixel right, one pixel more advance
  PLTTextMetrics tm;
  std::unordered_map<uint32_t, std::unique_ptr<CachedGlyph>> cache;
};

int PLTlistFontFaces(PLTFontFace* out, int max) {
  FontSystem& sys = fonts();
  if (sys.useInjected) {
    int n = std::min(max, static_cast<int>(sys.injected.size()));
    std::copy_n(sys.injected.begin(), n, out);
    return n;
  }
  listInstalled();
  int n = std::min(max, static_cast<int>(sys.faces.size()));
  for (int i = 0; i < n; ++i) out[i] = sys.faces[static_cast<size_t>(i)].pub;
  return n;
}

void PLTprefetchFontFaces() {
  FontSystem& sys = fonts();
  if (sys.listed || sys.lister.joinable()) return;
  try {
    sys.lister = std::thread([&sys] { scanInstalled(sys.faces); });
    sys.listed = true;
  } catch (const std::system_error&) {
    // No thread to spare: the first use lists the faces itself.
  }
}

void PLTinjectFontFaces(const PLTFontFace* faces, int count) {
  FontSystem& sys = fonts();
  sys.useInjected = count >= 0;
  sys.injected.assign(faces, count > 0 ? faces + count : faces);
}

PLTFont* PLTcreateFont(int32_t height, int32_t width, int32_t weight, const char* faceName) {
  InstalledFace* f = findFace(faceName);
  FT_Face face = f ? openFace(*f) : nullptr;
  if (!face || !FT_IS_SCALABLE(face)) return nullptr;
  auto font = std::make_unique<PLTFont>();
  font->face = face;
  if (FT_New_Size(face, &font->size) != 0) return nullptr;
  FT_Activate_Size(font->size);

  const double em = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  double asc = os2 ? os2->usWinAscent : face->ascender;
  double desc = os2 ? os2->usWinDescent : -face->descender;
  if (asc + desc <= 0) asc = em, desc = 0;
  // Japanese faces often average over their full-width glyphs; the half-width cell is what GDI averages.
  double avg = os2 && os2->xAvgCharWidth > 0 && os2->xAvgCharWidth <= 0.6 * em ? os2->xAvgCharWidth : em / 2;
  double maxAdv = hhea ? hhea->advance_Width_Max : face->max_advance_width;

  int32_t h = height > 0 ? height : height < 0 ? static_cast<int32_t>(std::lround(-height * (asc + desc) / em)) : 16;
  double yScale = h / (asc + desc);
  double xScale = width > 0 ? width / avg : yScale;
  FT_Set_Char_Size(face, std::lround(xScale * em * 64), std::lround(yScale * em * 64), 72, 72);

  font->bold = weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  int32_t extra = font->bold ? 1 : 0;
  font->tm.ascent = static_cast<int32_t>(std::lround(asc * yScale));
  font->tm.descent = h - font->tm.ascent;
  font->tm.height = h;
  font->tm.aveCharWidth = static_cast<int32_t>(std::lround(avg * xScale)) + extra;
  font->tm.maxCharWidth = static_cast<int32_t>(std::lround(maxAdv * xScale)) + extra;
  font->tm.weight = weight;
  return font.release();
}

void PLTdeleteFont(PLTFont* font) {
  if (!font) return;
  FT_Done_Size(font->size);
  delete font;
}

int PLTfontMetrics(const PLTFont* font, PLTTextMetrics* out) {
  if (!font || !out) return 0;
  *out = font->tm;
  return 1;
}

int PLTfontGlyph(PLTFont* font, uint32_t code, PLTGlyph* out) {
  if (!font || !out) return 0;
  auto& slot = font->cache[code];
  if (slot) {
    *out = slot->g;
    return 1;
  }
  slot = std::make_unique<CachedGlyph>();
  PLTGlyph& g = slot->g;
  g = {nullptr, nullptr, 0, 0, 0, 0, 0, font->tm.aveCharWidth * (code > 0xFF ? 2 : 1)};
  uint32_t u = PLTcp932ToUnicode(code);
  FT_Activate_Size(font->size);
  FT_Face face = font->face;
  if (u != 0 && FT_Get_Char_Index(face, u) != 0 &&
      FT_Load_Char(face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_NO_BITMAP) == 0) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    int extra = font->bold ? 1 : 0;
    g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6) + extra;
    g.left = face->glyph->bitmap_left;
    g.top = font->tm.ascent - face->glyph->bitmap_top;
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      g.width = static_cast<int32_t>(bm.width) + extra;
      g.height = static_cast<int32_t>(bm.rows);
      slot->bits.assign(static_cast<size_t>(g.width) * g.height, 0);
      for (int y = 0; y < g.height; ++y) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        uint8_t* dst = slot->bits.data() + static_cast<size_t>(y) * g.width;
        for (int x = 0; x < static_cast<int>(bm.width); ++x) {
          if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) continue;
          dst[x] = 1;
          if (extra) dst[x + 1] = 1;
        }
      }
      buildSpans(*slot);
      g.bits = slot->spans.empty() ? nullptr : slot->bits.data();
      g.spans = slot->spans.data();
      g.spanCount = static_cast<int32_t>(slot->spans.size());
    }
  }
  *out = g;
  return 1;
}
