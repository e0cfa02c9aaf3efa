#pragma once
// Shared by the message processor's files: the step being processed and the helpers of its tags, escapes
// and name plates.
#include <cstddef>
#include <cstdint>

#include "display/surface.h"
#include "message/textslot.h"
#include "script/cell.h"
#include "script/interp.h"

struct FaceConvRec;

namespace msgtext {

constexpr uint32_t ResultNone = 0, ResultWait = SCR_R_WAIT;

// The step being processed.
struct Step {
  const char* base;  // the running script's text
  bool replay;
  uint32_t flags;
};
extern Step S;

inline TextSlot& T() { return *CurTextSlot; }
Cell* cellAt(int32_t n);
Cell* layerCell();
void layerDirty();

uint32_t input(int which);
bool pageKeyDown();
bool fastKeyDown();
// String s of character c ("" when none or out of range).
const char* charString(int32_t c, int32_t s);
int32_t pageAttr();
int32_t faceMode(int32_t kind);
int32_t replayKind();

// Width of a string at the given advance: half-width characters (advance + 1) / 2, full-width advance.
int32_t textWidth(const char* s, int32_t advance, int sc);
int32_t rowHeight(int32_t row);
// Sizes of a group from the given values or, where 0 or less, the font row's measured ones.
void groupSizes(TextSlot& t, int base, int32_t row, const int32_t* sizes);
void setFont(TextSlot& t, int base, int32_t font);
void collapseEmptyExtents();
void fillLayer(const DXGLRect& r);
void drawOne(const char* bytes, size_t n);

const char* skipFill(const char* p);
uint32_t at(const char* p);
// Position after the next c (stepping by characters), null at the end of the text.
const char* after(const char* p, char c);
// Stops the task at p.
uint32_t stop(const char* p);
bool matchNoCase(const char* p, const char* name);

// A tag at the backslash p: 1 and *next when p starts one.
int runTag(const char* p, uint32_t* next);
// An escape at the backslash esc (a sequence error when it is none).
uint32_t doEscape(const char* esc);

}  // namespace msgtext
