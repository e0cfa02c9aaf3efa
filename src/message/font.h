#pragma once
// The font table: nine sizes times three face kinds (gothic, mincho, brush), each row with a normal font and
// a double-size one for smoothed message layers. Built at script-system start-up, used by all text drawing.
#include <cstddef>
#include <cstdint>

struct PLTFont;

enum : int { FontRowCount = 27, FontKindCount = 3, FaceListMax = 512 };

// In the order of the font-creation arguments. height and width hold the measured cell height and maximum
// character width after creation; reqWidth and reqHeight the table's nominal half-width cell.
struct FontRow {
  int32_t height, width, escapement, orientation, weight, italic, underline, strikeout, charset, outPrecision,
      clipPrecision, quality, pitchFamily;
  const char* face;  // into FaceList, null until a face is chosen
  int32_t reqWidth, reqHeight;
};

// One enumerated face as a logical-font record.
struct FontLogRecord {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(FontLogRecord) == 60);
static_assert(offsetof(FontLogRecord, charSet) == 23 && offsetof(FontLogRecord, pitchAndFamily) == 27 &&
              offsetof(FontLogRecord, faceName) == 28);

struct FaceListTable {
  int count;
  FontLogRecord* faces;
};

extern FontRow FontTable[FontRowCount];
extern PLTFont* FontHandles[2][FontRowCount];  // [0] normal, [1] double size
extern FaceListTable FaceList;
extern int32_t FontChosenFace[FontKindCount];  // wanted-name index, -1/-2 a fallback, -3 none
extern int32_t FontKindSetting[2];             // [0] current kind, [1] configured kind

int FNTbuildFaceList();
// wanted and excluded: null-ended lists of CP932 names. Returns the wanted index or -1.
int FNTpickFace(int row, const char* const* wanted, const char* const* excluded);
void FNTsetRowFace(FontRow* row, const FontLogRecord* face);
void FNTcreateRowFonts(FontRow* row, int index);
void FNTfreeFaceList();
// Plain byte-wise substring test; an empty face never matches.
bool FNTcontains(const char* face, const char* wanted);

// Font number to row: n >= 0 a row, negative n the size -n / 3 of the current kind; out of range clamps.
int FNTresolveRow(int32_t fontNumber);
// The font of a row (double: the double-size one), null when missing.
PLTFont* FNTfont(int row, int doubleSize);

// Script-system start-up and shut-down of the table.
void FNTstartup();
void FNTshutdown();
// Back to the start-up state: fonts deleted, list freed, rows and settings as at boot.
void FNTreset();
