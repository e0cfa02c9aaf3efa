#pragma once
// Text-input boxes: up to four Shift-JIS texts, each drawn onto a cell's source surface and edited at a
// caret with the cursor keys, Delete and Backspace, fed with committed text by the input method, whose
// pending composition is drawn at the caret. The script drives it all through IMMCtrl. Main thread only.
#include <cstdint>

class ScrArgs;

enum : int32_t { TibBoxes = 4, TibBoxWords = 11, TibStyles = 8, TibStyleWords = 5, TibTextBytes = 1024 };

// InputBoxRecord words.
enum : int32_t {
  TibCell,         // the cell whose source surface the box is drawn on (0 or less: not drawn)
  TibMaxBytes,     // text limit in bytes
  TibRowBytes,     // row width in bytes (the text wraps there)
  TibFont,         // font number
  TibPixPerByte,   // the drawing area is this times TibRowBytes wide
  TibAreaHeight,
  TibCharAdvance,  // advance of a two-byte character: byte column c starts at x = advance * c / 2
  TibLineHeight,
  TibShadowFirst,
  TibShadowLast,
};
// InputBoxStyle words; style 7 draws the box text, styles 0..4 the composition segments 0..4.
enum : int32_t { TibStyleText, TibStyleBack, TibStyleShadow };
enum : int32_t { TibStyleOwnText = 7 };

// TIBeditText flags and results.
enum : uint32_t {
  TibEndOnTab = 0x1,
  TibEndOnEnter = 0x10,
  TibEndOnEsc = 0x10000000,
  TibNoKeys = 0x80000000,
};

struct TibCaret {
  int32_t column, row, atEnd;
};
// [0] the edit caret (where typed text goes), [1] the display caret (after a pending composition).
enum : int32_t { TibEditCaret, TibShownCaret };

extern int32_t InputBoxRecord[TibBoxes][TibBoxWords];
extern int32_t InputBoxStyle[TibBoxes][TibStyles][TibStyleWords];
extern char InputBoxText[TibBoxes][TibTextBytes];
extern TibCaret InputBoxCaret[TibBoxes][2];
extern int32_t TibActiveBox;

// One edit step of the active box, then the redraw of every box when one is requested. x and y (either
// may be null) receive the display caret in pixels. Returns 0, or the ending key's flag bit.
uint32_t TIBeditText(uint32_t flags, int32_t* x, int32_t* y);

void SCRcomIMMCtrl(ScrArgs& a);
// Boxes, styles, texts and carets back to the start-up state.
void TIBreset();
