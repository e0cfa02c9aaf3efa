/*
 * Points each row of a font table at a suitable installed face and creates a normal and a
 * double-size font for it. FNTstartup lists the faces, chooses one per row, then creates the fonts
 * at shrinking widths and writes the measured sizes back into the row. Rows borrow their face
 * names from the heap-allocated face list, so it has to outlive their use. FNTresolveRow turns a
 * font number into a row, and FNTfont fetches that row's handle.
 */
#include "message/font.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "message/draw.h"
#include "platform/font.h"

FontRow FontTable[FontRowCount];
PLTFont* FontHandles[2][FontRowCount];
FaceListTable FaceList;
int32_t FontChosenFace[FontKindCount];
int32_t FontKindSetting[2];

namespace {

struct FontSize {
  int32_t height, width, weight;
};
constexpr FontSize FontSizes[9] = {{8, 4, 600},   {10, 5, 600},  {16, 8, 600},  {20, 10, 600}, {24, 12, 600},
                                   {30, 15, 600}, {44, 22, 900}, {60, 30, 900}, {90, 45, 900}};

// CP932 bytes of the wanted face names.
const char* const GothicNames[] = {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",  // ＭＳ ゴシック
                                   "\x83\x53\x83\x56\x83\x62\x83\x4e", nullptr};             // ゴシック
const char* const MinchoNames[] = {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9",  // ＭＳ 明朝
                                   "\x96\xbe\x92\xa9", nullptr};            // 明朝
const char* const BrushNames[] = {"\x82\x63\x82\x65\x8d\x73\x8f\x91\x91\xcc",  // ＤＦ行書体
                                  "HG\x8d\x73\x8f\x91\x91\xcc",                // HG行書体
                                  "\x8d\x73\x8f\x91", nullptr};                // 行書
const char* const Excluded[] = {"@", "DC", "\x82\x63\x82\x62", nullptr};       // ＤＣ

struct FaceKindLists {
  const char* const* wanted[3];  // own list, then the two fallbacks
};
const FaceKindLists FontFaceLists[FontKindCount] = {
    {{GothicNames, MinchoNames, BrushNames}},
    {{MinchoNames, BrushNames, GothicNames}},
    {{BrushNames, MinchoNames, GothicNames}},
};

bool startsWithNoCase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}

bool excluded(const char* face, const char* const* prefixes) {
  for (; prefixes && *prefixes; ++prefixes)
    if (startsWithNoCase(face, *prefixes)) return true;
  return false;
}

void initRows() {
  for (int r = 0; r < FontRowCount; ++r) {
    // Three consecutive rows share a size, and r % 3 is the face kind: row 13 gets size 4 (24 by
    // 12) and kind 1, mincho.
    const FontSize& s = FontSizes[r / 3];
    FontTable[r] = FontRow{s.height, s.width, 0, 0, s.weight, 0, 0, 0, 128, 7, 32, 2, 0, nullptr, 0, 0};
  }
}

void deleteRowFonts(int r) {
  MSGforgetFonts();
  for (auto& table : FontHandles) {
    PLTdeleteFont(table[r]);
    table[r] = nullptr;
  }
}

// Creates fonts with a shrinking trial width until the measured maximum character width fits limit.
PLTFont* fitFont(FontRow* row, int32_t trial, int32_t step, int32_t limit, int32_t measured) {
  PLTFont* font = nullptr;
  if (limit >= measured) return font;
  // Each pass replaces the previous font, so the caller receives one handle at most. The measured
  // height feeds the next trial, and once trial falls below 1 the last font is returned even if it
  // is still too wide.
  while (measured > limit && trial >= 1) {
    PLTdeleteFont(font);
    font = PLTcreateFont(row->height, trial, row->weight, row->face);
    PLTTextMetrics tm;
    if (!PLTfontMetrics(font, &tm)) break;
    row->height = tm.height;
    row->width = measured = tm.maxCharWidth;
    trial -= step;
  }
  return font;
}

}  // namespace

bool FNTcontains(const char* face, const char* wanted) {
  return face && *face && wanted && std::strstr(face, wanted) != nullptr;
}

int FNTbuildFaceList() {
  FNTfreeFaceList();
  static PLTFontFace found[FaceListMax];
  int n = PLTlistFontFaces(found, FaceListMax);
  FaceList.faces = new FontLogRecord[static_cast<size_t>(n > 0 ? n : 1)];
  for (int i = 0; i < n; ++i) {
    const PLTFontFace& f = found[i];
    if (!f.trueType || f.charset < 128 || f.name[0] == '@' || !(f.pitchFamily & 1)) continue;
    FontLogRecord rec{};
    rec.charSet = f.charset;
    rec.pitchAndFamily = f.pitchFamily;
    std::memcpy(rec.faceName, f.name, sizeof rec.faceName);
    rec.faceName[31] = 0;
    FaceList.faces[FaceList.count++] = rec;
  }
  return 0;
}

void FNTsetRowFace(FontRow* row, const FontLogRecord* face) {
  row->charset = face->charSet;
  row->pitchFamily = face->pitchAndFamily;
  row->face = face->faceName;
}

int FNTpickFace(int row, const char* const* wanted, const char* const* excludedList) {
  // Names form the outer loop, so an earlier name beats a later one wherever its face stands in
  // the list. Without a match the row is left as it was.
  for (int w = 0; wanted && wanted[w]; ++w)
    for (int i = 0; i < FaceList.count; ++i) {
      const FontLogRecord& f = FaceList.faces[i];
      if (!FNTcontains(f.faceName, wanted[w]) || excluded(f.faceName, excludedList)) continue;
      FNTsetRowFace(&FontTable[row], &f);
      return w;
    }
  return -1;
}

void FNTcreateRowFonts(FontRow* row, int index) {
  const int32_t h = row->height, w = row->width;
  // The nominal size is read from the row itself, so it must still hold the initRows values here;
  // fitFont overwrites them with measurements.
  row->reqWidth = w;
  row->reqHeight = h;
  deleteRowFonts(index);
  // The double-size font comes first so that the row ends up with the normal font's measurements.
  // For nominal width 4 its trials run 20, 18, 16 and so on against a limit of 16, the normal ones
  // 10, 9, 8 against 8. The starting 2048 and 1024 exceed every limit in the size table and so
  // force a first trial.
  row->height = 2 * h;
  FontHandles[1][index] = fitFont(row, 2 * w + 12, 2, 4 * w, 2048);
  row->height = h;
  row->width = w;
  FontHandles[0][index] = fitFont(row, w + 6, 1, 2 * w, 1024);
}

void FNTfreeFaceList() {
  // The rows point into the array, so they are cleared before it is deleted.
  for (auto& row : FontTable) row.face = nullptr;
  delete[] FaceList.faces;
  FaceList = {};
}

int FNTresolveRow(int32_t n) {
  if (n >= 0) return n < FontRowCount ? n : FontRowCount - 1;
  if (n < -(FontRowCount - 1)) n = -(FontRowCount - 1);
  int kind = FontKindSetting[0];
  if (kind < 0 || kind >= FontKindCount) kind = 0;
  // Division truncates toward zero, so -1 and -2 give the first size and -3 the second; with kind
  // 2, -4 gives 2 + 3 = row 5.
  return kind - 3 * (n / 3);
}

PLTFont* FNTfont(int row, int doubleSize) {
  if (row < 0 || row >= FontRowCount) return nullptr;
  return FontHandles[doubleSize ? 1 : 0][row];
}

void FNTstartup() {
  FNTbuildFaceList();
  for (int r = 0; r < FontRowCount; ++r) {
    int kind = r % 3;
    const FaceKindLists& lists = FontFaceLists[kind];
    int chosen = FNTpickFace(r, lists.wanted[0], Excluded);
    // chosen drops by one per failed fallback: it stays -1 when the first one matches, is -2 for
    // the second and -3 when neither does.
    for (int f = 1; chosen < 0 && f < 3; ++f, --chosen)
      if (FNTpickFace(r, lists.wanted[f], Excluded) >= 0) break;
    FontChosenFace[kind] = chosen;
  }
  for (int r = 0; r < FontRowCount; ++r) deleteRowFonts(r);
  for (int r = 0; r < FontRowCount; ++r) FNTcreateRowFonts(&FontTable[r], r);
}

void FNTshutdown() {
  for (int r = 0; r < FontRowCount; ++r) deleteRowFonts(r);
  FNTfreeFaceList();
}

void FNTreset() {
  FNTshutdown();
  initRows();
  for (auto& c : FontChosenFace) c = -1;
  FontKindSetting[0] = FontKindSetting[1] = 2;
}

namespace {
// The table holds its boot contents before any start-up runs.
const bool FontTableReady = (FNTreset(), true);
}  // namespace
