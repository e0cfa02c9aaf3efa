// Text-input boxes and the input-method command. The input method's capture block is shared with the
// input module: its changed flag is also the tick's ImeEventFlag, raised by every input-method event and
// cleared here once the box has taken the event in.
#include "menu/textbox.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "display/surface.h"
#include "input/dbcs.h"
#include "input/ime.h"
#include "input/state.h"
#include "message/draw.h"
#include "message/textslot.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

// Runs the script's text-input boxes: runOp stores what a command gives for a box, and TIBeditText
// takes the active box through one step. A step first takes in committed text from ImeCapture,
// then either places the display caret in a pending composition or handles the keys, and last
// redraws the boxes if a redraw was requested. Carets are kept as row and column and turned into
// byte positions using the text and the box's row width, so a box's record has to be set before
// its text. ImeCapture.changed carries over between steps and holds keys back from the box.
int32_t InputBoxRecord[TibBoxes][TibBoxWords];
int32_t InputBoxStyle[TibBoxes][TibStyles][TibStyleWords];
char InputBoxText[TibBoxes][TibTextBytes];
TibCaret InputBoxCaret[TibBoxes][2];
int32_t TibActiveBox;

namespace {

enum : uint32_t {
  kLeft = 1u << 0, kRight = 1u << 1, kUp = 1u << 2, kDown = 1u << 3,
  kDelete = 1u << 24, kBackspace = 1u << 25, kTab = 1u << 26, kEnter = 1u << 27, kEsc = 1u << 28,
};
// TIBeditText tests the request just for non-zero, and drawBoxes then redraws in full, so these
// values all lead to the same drawing here.
enum : uint32_t { kRedrawAll = 0xFFFFFFFFu, kRedrawCaret = 0x80000000u, kRedrawCommit = 0x80000080u,
                  kRedrawComposition = 0x1F };
constexpr int32_t kShownSegments = 5;  // segments 5 and 6 are never drawn

bool validBox(int32_t b) { return b >= 0 && b < TibBoxes; }

// Script arithmetic: 32-bit products that wrap.
int32_t mul32(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t{a} * b); }

// The bytes editing may fill: word 1, kept inside the buffer so the terminator always fits.
int32_t capacity(int32_t b) { return std::clamp(InputBoxRecord[b][TibMaxBytes], 0, TibTextBytes - 1); }

// Measures a text that need not be the box's own, but with the box's byte limit and row width.
TibCaret cellOf(int32_t b, const char* text, int32_t pos) {
  TibCaret c{};
  IMEposToCell(&c.column, &c.row, &c.atEnd, InputBoxRecord[b][TibMaxBytes], InputBoxRecord[b][TibRowBytes], text,
               pos);
  return c;
}
TibCaret cellOf(int32_t b, int32_t pos) { return cellOf(b, InputBoxText[b], pos); }

// Byte position of the edit caret; refreshes its at-end flag.
int32_t caretPos(int32_t b) {
  // The caret is stored as a cell, so its byte position has to be worked out again after each
  // change to the text or the row width.
  TibCaret& c = InputBoxCaret[b][TibEditCaret];
  int32_t pos = 0;
  IMEcellToPos(&pos, &c.atEnd, InputBoxRecord[b][TibMaxBytes], InputBoxRecord[b][TibRowBytes], InputBoxText[b],
               c.column, c.row);
  return pos;
}

// The at-end flag is left out, so a change in it alone does not cause a redraw.
bool sameCell(const TibCaret& a, const TibCaret& b) { return a.column == b.column && a.row == b.row; }

// Returns the position after the character at pos and puts its byte length in size; the loops here
// take a size of 0 as the end of the text.
int32_t nextPos(const char* text, int32_t pos, int* size) {
  int size2 = 0;
  return IMEnextChar(size, &size2, text, pos);
}
int32_t prevPos(const char* text, int32_t pos) {
  int size = 0, size2 = 0;
  return IMEprevChar(&size, &size2, text, pos);
}

// Copies src's characters from `from` on to dst at `at`, as long as each one ends within cap bytes; returns
// where the copy ended.
int32_t putChars(char* dst, int32_t at, const char* src, int32_t from, int32_t cap) {
  for (int size = 0;;) {
    const int32_t next = nextPos(src, from, &size);
    // A character that does not fit stops the copy whole: with cap 10 and at 9, a two-byte
    // character would end at 11, so nothing is written and no half character remains. The caller
    // adds the terminator.
    if (size == 0 || at + size > cap) return at;
    std::memcpy(dst + at, src + from, size_t(size));
    at += size;
    from = next;
  }
}

// The ranges overlap, hence memmove, and the extra byte brings the terminator along. With n 0 the
// text stays as it is.
void removeBytes(char* text, int32_t pos, int32_t n) {
  std::memmove(text + pos, text + pos + n, std::strlen(text + pos + n) + 1);
}

// Committed text goes in at the edit caret; the old tail follows as far as it still fits.
void takeResult(int32_t b) {
  if (ImeCapture.resultLength == 0) return;
  char* text = InputBoxText[b];
  char old[TibTextBytes];
  // The new text overwrites the buffer from the caret on, so the tail has to come from a copy.
  std::memcpy(old, text, sizeof old);
  IMEfilterSjis(ImeCapture.result, ImeCapture.result, sizeof ImeCapture.result);
  // caretPos reads the text, so it must run before the first putChars changes it.
  const int32_t cap = capacity(b), from = caretPos(b);
  const int32_t caret = putChars(text, from, ImeCapture.result, 0, cap);
  std::memset(ImeCapture.result, 0, sizeof ImeCapture.result);
  // A length of 0 makes the next step return early instead of inserting the same text again.
  ImeCapture.resultLength = 0;
  // With cap 8, "abcdef", the caret at 2 and "XYZ" committed, the caret moves to 5 and the tail is
  // copied up to byte 8, giving "abXYZcde"; the "f" is dropped.
  text[putChars(text, caret, old, from, cap)] = 0;
  InputBoxCaret[b][TibEditCaret] = cellOf(b, caret);
  ImeCapture.redrawRequest = kRedrawCommit;
  // If no composition is pending, this makes the same step clear the key state instead of running
  // handleKeys, so an Enter that confirmed the text does not also end the input.
  ImeCapture.changed = 1;
}

// Segments 5 and 6 do not count, in line with the drawing, which leaves them out.
bool compositionPending() {
  for (int32_t k = 0; k < kShownSegments; ++k)
    if (ImeCapture.segmentLength[k] >= 1) return true;
  return false;
}

void moveCaret(int32_t b, int32_t pos) {
  TibCaret& c = InputBoxCaret[b][TibEditCaret];
  const TibCaret to = cellOf(b, pos);
  if (!sameCell(c, to)) ImeCapture.redrawRequest = kRedrawCaret;
  c = to;
}

// Back a character at a time until a different row at or left of the starting column, or the start.
int32_t rowUp(int32_t b, int32_t pos) {
  const TibCaret start = cellOf(b, pos);
  while (pos > 0) {
    pos = prevPos(InputBoxText[b], pos);
    const TibCaret c = cellOf(b, pos);
    // Two-byte characters may have no cell at the starting column. From column 3, a row with cells
    // at 0, 2, 4 and 6 is entered at 2. On the first row no cell matches, so the walk ends at
    // position 0.
    if (c.row != start.row && c.column <= start.column) break;
  }
  return pos;
}

// Forward a character at a time until a different row at or right of the starting column, or the end.
int32_t rowDown(int32_t b, int32_t pos) {
  const TibCaret start = cellOf(b, pos);
  for (int size = 0;;) {
    const int32_t next = nextPos(InputBoxText[b], pos, &size);
    if (size == 0) break;
    pos = next;
    const TibCaret c = cellOf(b, pos);
    // The mirror of rowUp: from column 3, a row with cells at 0, 2 and 4 is entered at 4. A row
    // with no cell that far right is passed over.
    if ((c.row != start.row && c.column >= start.column) || c.atEnd) break;
  }
  return pos;
}

// Editing keys follow the repeat word, ending keys the pressed word. The keys are tested one after
// another, and each asks caretPos again because an earlier one may have moved the caret or changed
// the text.
uint32_t handleKeys(int32_t b, uint32_t flags) {
  char* text = InputBoxText[b];
  const uint32_t repeat = DILstate.repeat;
  if (repeat & kLeft) moveCaret(b, prevPos(text, caretPos(b)));
  if (repeat & kRight) {
    int size = 0;
    moveCaret(b, nextPos(text, caretPos(b), &size));
  }
  if (repeat & kUp) moveCaret(b, rowUp(b, caretPos(b)));
  if (repeat & kDown) moveCaret(b, rowDown(b, caretPos(b)));
  if (repeat & kDelete) {
    const int32_t pos = caretPos(b);
    int size = 0;
    nextPos(text, pos, &size);
    // At the end of the text size is 0 and nothing is removed; the caret's cell does not change
    // either way.
    removeBytes(text, pos, size);
    ImeCapture.redrawRequest = kRedrawCaret;
  }
  if (repeat & kBackspace) {
    const int32_t pos = caretPos(b), prev = prevPos(text, pos);
    removeBytes(text, prev, pos - prev);
    // The text before prev is untouched, so its cell can be worked out after the removal.
    InputBoxCaret[b][TibEditCaret] = cellOf(b, prev);
    ImeCapture.redrawRequest = kRedrawCaret;
  }
  static constexpr uint32_t kEnds[][2] = {{kTab, TibEndOnTab}, {kEnter, TibEndOnEnter}, {kEsc, TibEndOnEsc}};
  uint32_t result = 0;
  for (const auto& e : kEnds) {
    // An ending key counts when the caller's flags ask for it. If several are pressed at once the
    // last in the table wins, so Esc goes before Enter and Enter before Tab. The box stays active;
    // ending the input is left to the script.
    if ((DILstate.pressed & e[0]) && (flags & e[1])) {
      result = e[1];
      ImeCapture.redrawRequest = kRedrawAll;
    }
  }
  return result;
}

void showCaret(int32_t b) {
  const TibCaret& edit = InputBoxCaret[b][TibEditCaret];
  TibCaret& shown = InputBoxCaret[b][TibShownCaret];
  // Going from cell to byte position and back gives the cell of a real character position, which
  // can differ from the stored edit cell.
  shown = cellOf(b, caretPos(b));
  if (!sameCell(shown, edit)) ImeCapture.redrawRequest = kRedrawAll;
}

// The caret at the composition's own caret, in the text up to the edit caret followed by the composition.
void showComposition(int32_t b) {
  const int32_t pos = caretPos(b);
  char line[TibTextBytes * 2];
  size_t n = size_t(pos);
  std::memcpy(line, InputBoxText[b], n);
  for (int32_t k = 0; k < kShownSegments; ++k) {
    // The segments share what is left of the line, with one byte kept for the terminator; what
    // does not fit is cut off.
    const size_t len = std::min(size_t(ImeCapture.segmentLength[k]), sizeof line - 1 - n);
    std::memcpy(line + n, ImeCapture.segment[k], len);
    n += len;
  }
  line[n] = 0;
  // The line can be longer than the box's own limit, so the limit used here is the text length
  // plus the permitted composition length.
  const int64_t limit = int64_t(std::strlen(InputBoxText[b])) + ImePolicy[ImePolicyMaxLength];
  // With the edit caret at byte 6 and the composition's caret at 4, the shown caret belongs at
  // byte 10 of the joined line.
  const int64_t at = int64_t(pos) + ImeCapture.caret;
  TibCaret c{};
  IMEposToCell(&c.column, &c.row, &c.atEnd, static_cast<int>(std::clamp<int64_t>(limit, INT_MIN, INT_MAX)),
               InputBoxRecord[b][TibRowBytes], line, static_cast<int>(std::clamp<int64_t>(at, INT_MIN, INT_MAX)));
  TibCaret& shown = InputBoxCaret[b][TibShownCaret];
  if (!sameCell(c, shown)) ImeCapture.redrawRequest = kRedrawComposition;
  shown = c;
  // Keeps the flag up while a composition is pending, so the first step after it ends clears the
  // key state before keys are handled again.
  ImeCapture.changed = 1;
}

// The column counts bytes, so a two-byte character moves the pen by 2.
struct Pen {
  int32_t column, row;
};

// Draws one row piece. The message text reads "#" as a prefix and the format "%" as a conversion, so both
// are doubled to come out as themselves.
void drawLine(int32_t b, SurfId surf, int32_t style, const char* line, int32_t column, int32_t row) {
  if (!*line) return;
  char escaped[TibTextBytes * 2];
  IMEescapeHash(escaped, line, sizeof escaped);
  char format[TibTextBytes * 4];
  size_t n = 0;
  for (const char* p = escaped; *p; ++p) {
    // A byte loop is enough here: "%" is below the range of Shift-JIS second bytes, so it can't be
    // half of a character.
    if (*p == '%') format[n++] = '%';
    format[n++] = *p;
  }
  format[n] = 0;
  const int32_t* w = InputBoxRecord[b];
  const int32_t* s = InputBoxStyle[b][style];
  // The advance belongs to a two-byte character and the column counts bytes, hence the half:
  // advance 24 and column 5 give x = 60.
  MSGprintToSurface(surf, 0, 0, mul32(w[TibCharAdvance], column) / 2, mul32(w[TibLineHeight], row),
                    mul32(w[TibPixPerByte], w[TibRowBytes]), w[TibAreaHeight], 0, w[TibFont], w[TibCharAdvance],
                    w[TibLineHeight], MsgNoSmooth == 0, s[TibStyleText], w[TibShadowFirst], w[TibShadowLast],
                    s[TibStyleShadow], s[TibStyleBack], format, nullptr, 0);
}

// Draws a piece from the pen on, wrapping before a character that would pass the row width.
void drawPiece(int32_t b, SurfId surf, const char* text, int32_t style, Pen& pen) {
  const int32_t width = InputBoxRecord[b][TibRowBytes];
  char line[TibTextBytes];
  size_t n = 0;
  int32_t start = pen.column;
  for (int32_t pos = 0, size = 0;;) {
    const int32_t next = nextPos(text, pos, &size);
    if (size == 0) break;
    // With width 8, a two-byte character at column 6 still fits, while one at column 7 would end
    // at 9 and starts the next row. Each character wraps at most once, so the loop ends even when
    // the width is smaller than a character.
    if (pen.column + size > width) {
      line[n] = 0;
      drawLine(b, surf, style, line, start, pen.row);
      n = 0;
      start = pen.column = 0;
      ++pen.row;
    }
    if (n + size_t(size) < sizeof line) {
      std::memcpy(line + n, text + pos, size_t(size));
      n += size_t(size);
    }
    // The pen moves even for bytes the line buffer had no room for. It is the caller's own, so the
    // next composition segment goes on where this one stopped.
    pen.column += size;
    pos = next;
  }
  line[n] = 0;
  drawLine(b, surf, style, line, start, pen.row);
}

// The request does not say which box changed, so each box with a live cell and surface is cleared
// and drawn again.
void drawBoxes() {
  for (int32_t b = 0; b < TibBoxes; ++b) {
    const int32_t cell = InputBoxRecord[b][TibCell];
    const Cell* c = cell > 0 && cell < SCR_CELL_COUNT ? CellTable[cell] : nullptr;
    if (!c || !DXGLgetSurf(SurfId(c->srcSurf))) continue;
    const SurfId surf = SurfId(c->srcSurf);
    DXGLfillRect(surf, nullptr, 0x00FF00);
    Pen pen{0, 0};
    drawPiece(b, surf, InputBoxText[b], TibStyleOwnText, pen);
    if (b != TibActiveBox) continue;
    // The composition starts at the edit caret and is drawn over the text that follows it; the
    // box's text is not changed until the result is committed.
    pen = {InputBoxCaret[b][TibEditCaret].column, InputBoxCaret[b][TibEditCaret].row};
    for (int32_t k = 0; k < kShownSegments; ++k) drawPiece(b, surf, ImeCapture.segment[k], k, pen);
  }
  ImeCapture.redrawRequest = 0;
}

// The words ops 0x10 to 0x61 read and write, by the op's high nibble.
int32_t* policyWord(int32_t group) {
  switch (group) {
    case 1: return &ImePolicy[ImePolicyEnable];
    case 2: return &ImePolicy[ImePolicyOpen];
    case 3: return &ImePolicy[ImePolicySystemUI];
    case 6: return &ImePolicy[ImePolicyMaxLength];
    default: return nullptr;
  }
}
uint32_t* requestWord(int32_t group) {
  return group == 4 ? &ImeCapture.conversionRequest : group == 5 ? &ImeCapture.sentenceRequest : nullptr;
}

void wordOp(ScrArgs& a, int32_t op) {
  const int32_t arg = a.calc(0), group = op >> 4;
  int32_t* policy = policyWord(group);
  uint32_t* request = requestWord(group);
  // An odd op stores the argument, an even one reads the word into the register the argument
  // names: 0x61 sets the maximum length, 0x60 fetches it. runOp lets just groups 1 to 6 through,
  // so one of the two pointers is set.
  if (op & 1) {
    if (policy) *policy = arg;
    else *request = static_cast<uint32_t>(arg);
  } else {
    SCRsetReg(arg, policy ? *policy : static_cast<int32_t>(*request));
  }
}

void defaultPolicy() {
  ImePolicy[ImePolicyEnable] = ImePolicy[ImePolicyOpen] = ImePolicy[ImePolicySystemUI] = 0;
  ImeCapture.conversionRequest = ImeCapture.sentenceRequest = 0;
  ImePolicy[ImePolicyMaxLength] = 200;
}

void setText(int32_t b, const char* text) {
  std::memset(InputBoxText[b], 0, TibTextBytes);
  // The terminator comes from the memset, so the text must be shorter than TibTextBytes.
  std::memcpy(InputBoxText[b], text, std::strlen(text));
  InputBoxCaret[b][TibEditCaret] = InputBoxCaret[b][TibShownCaret] =
      cellOf(b, static_cast<int32_t>(std::strlen(text)));
  ImeCapture.redrawRequest = kRedrawAll;
}

void startInput(int32_t b) {
  TibActiveBox = b;
  ImePolicy[ImePolicyOpen] = 1;
  ImeCapture.redrawRequest = kRedrawAll;
  // Makes the first step clear the key state, so the key press that opened the box is not typed
  // into it.
  ImeCapture.changed = 1;
}

void endInput() {
  // One last step takes in text already committed, without handling keys. It must run before the
  // input method is asked to close. The active box stays set, so op 0x94 can still read its text
  // afterwards.
  TIBeditText(TibNoKeys, nullptr, nullptr);
  ImePolicy[ImePolicyOpen] = 0;
  ImeCapture.redrawRequest = kRedrawAll;
  ImeCapture.changed = 1;
}

void copyOut(int32_t reg, int32_t source) {
  // Sources 1 to 5 are the composition segments 0 to 4; other values mean the active box's text.
  const char* text = source >= 1 && source <= kShownSegments ? ImeCapture.segment[source - 1]
                     : validBox(TibActiveBox)                  ? InputBoxText[TibActiveBox]
                                                               : "";
  const size_t len = std::strlen(text);
  // The size counts four-byte registers with room for the terminator: 7 bytes take 2 registers, 8
  // bytes take 3.
  SCRputRegText(reg, static_cast<int32_t>(len / 4 + 1), text, len);
}

// The text and the carets stay. A cell number of 0 takes the box out of the drawing.
void clearBox(int32_t b) {
  std::memset(InputBoxRecord[b], 0, sizeof InputBoxRecord[b]);
  std::memset(InputBoxStyle[b], 0, sizeof InputBoxStyle[b]);
}

// Reads op's arguments and runs it; the result is 0 for every op but the edit step.
int32_t runOp(ScrArgs& a, int32_t op) {
  if (op >= 0x10 && op <= 0x61 && (op & 0xF) <= 1) {
    wordOp(a, op);
    return 0;
  }
  switch (op) {
    case 0:
      defaultPolicy();
      return 0;
    case 0x80: {
      const int32_t b = a.calc(0);
      int32_t v[TibBoxWords];
      // The arguments are read in full before the box number is checked, so a bad box number does
      // not change how many are consumed.
      for (int32_t& x : v) x = a.calc(0);
      if (validBox(b)) std::memcpy(InputBoxRecord[b], v, sizeof v);
      return 0;
    }
    case 0x81: {
      const int32_t b = a.calc(0), style = a.calc(0);
      int32_t v[TibStyleWords];
      for (int32_t& x : v) x = a.calc(0);
      if (validBox(b) && style >= 0 && style < TibStyles)
        std::memcpy(InputBoxStyle[b][style], v, sizeof v);
      return 0;
    }
    case 0x90: {
      const int32_t b = a.calc(0);
      char text[TibTextBytes];
      a.str(text, sizeof text);
      if (validBox(b)) setText(b, text);
      return 0;
    }
    case 0x91: {
      const int32_t b = a.calc(0);
      if (validBox(b)) startInput(b);
      return 0;
    }
    case 0x92: {
      const uint32_t flags = static_cast<uint32_t>(a.calc(0));
      const int32_t xreg = a.calc(-1), yreg = a.calc(-1);
      int32_t x = 0, y = 0;
      const uint32_t result = TIBeditText(flags, &x, &y);
      if (xreg >= 0) SCRsetReg(xreg, x);
      if (yreg >= 0) SCRsetReg(yreg, y);
      return static_cast<int32_t>(result);
    }
    case 0x93:
      endInput();
      return 0;
    case 0x94: {
      const int32_t reg = a.calc(-1), source = a.calc(0);
      copyOut(reg, source);
      return 0;
    }
    case 0xFF: {
      const int32_t b = a.calc(-1);
      if (b < 0)
        for (int32_t k = 0; k < TibBoxes; ++k) clearBox(k);
      else if (validBox(b))
        clearBox(b);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

uint32_t TIBeditText(uint32_t flags, int32_t* x, int32_t* y) {
  const int32_t b = TibActiveBox;
  if (!validBox(b)) return 0;
  uint32_t result = 0;
  // Committed text goes in first, so that a composition begun after it is placed behind it.
  takeResult(b);
  if (compositionPending()) {
    showComposition(b);
  } else {
    if (ImeCapture.changed) {
      // Keys typed into the input method must not act in the game as well.
      DILclearStateGroups(1, 1, 0, 0);
      ImeCapture.changed = 0;
    } else if (IMEgetOpenStatus() && !(flags & TibNoKeys)) {
      result = handleKeys(b, flags);
    }
    // Runs after the keys so that the display caret shows where they left the edit caret.
    showCaret(b);
  }
  if (ImeCapture.redrawRequest) drawBoxes();
  const TibCaret& shown = InputBoxCaret[b][TibShownCaret];
  if (x) *x = mul32(InputBoxRecord[b][TibCharAdvance], shown.column) / 2;
  if (y) *y = mul32(InputBoxRecord[b][TibLineHeight], shown.row);
  return result;
}

void SCRcomIMMCtrl(ScrArgs& a) {
  const int32_t var = a.calc(-1), op = a.calc(-1);
  if (SCRinReplay()) return;
  const int32_t result = runOp(a, op);
  if (var >= 0) SCRsetReg(var, result);
}

void TIBreset() {
  std::memset(InputBoxRecord, 0, sizeof InputBoxRecord);
  std::memset(InputBoxStyle, 0, sizeof InputBoxStyle);
  std::memset(InputBoxText, 0, sizeof InputBoxText);
  std::memset(InputBoxCaret, 0, sizeof InputBoxCaret);
  // Box 0 is a valid box, so an edit step after a reset works on it, but with its cell number 0
  // nothing is drawn.
  TibActiveBox = 0;
}
