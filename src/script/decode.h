#pragma once
// The decoded-statement cache. What the statement loop learns from a script's text is kept per (slot,
// load generation, text offset): the statement as scanned, its kind, the offset after it, the command
// index, a compiled form of '@' statements and of the arguments the handlers read. The text stays the
// one source of truth and every position stays an offset into it; whatever the cache cannot say exactly
// is read from the text, so nothing a script, a save or a test sees depends on whether it is on.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/cache.h"
#include "script/expr.h"
#include "script/interp.h"

enum : uint8_t { SCR_TAPE_CALC, SCR_TAPE_STR };                      // readers
enum : uint8_t { SCR_TAPE_CODE, SCR_TAPE_LITERAL, SCR_TAPE_TEXT };   // forms

// One argument read at a position of a statement.
struct ScrTapeItem {
  uint32_t at = 0;          // offset in the statement where the reader started
  uint32_t end = 0;         // offset where it stopped
  uint8_t reader = 0;
  uint8_t form = 0;
  bool more = false;        // sets ScrMoreArgs
  bool consts = false;      // holds only for the define table of defineGen (and the slot's load)
  uint32_t defineGen = 0;
  uint32_t litAt = 0, litLen = 0;  // a literal text argument
  bool plain = false;              //   without double-byte characters
  uint32_t labelGen = 0;           // the literal named a label of the slot in this generation:
  uint32_t labelTarget = 0;        //   its target
  ScrExpr expr;
};

// The arguments of one statement, compiled as the handler first reads them.
struct ScrTape {
  const char* base = nullptr;  // the statement text
  uint32_t size = 0;
  int32_t slot = -1;
  uint32_t generation = 0;     // of the slot
  std::vector<ScrTapeItem> items;
};

struct ScrDecoded;

// A statement ready to run: from the cache, or scanned into the caller's buffer.
struct ScrLine {
  uint32_t pc = 0;               // where it was fetched (within the text)
  int kind = 0;
  uint32_t start = 0, next = 0;  // offsets of its first character and after it
  const char* text = nullptr;    // the statement as scanned
  int32_t cmd = 0;               // command lines: the command index, or SCR_CMD_NONE
  const char* args = nullptr;    // command lines: after the command word and its blanks
  ScrTape* tape = nullptr;       // null: the handler reads the text
  ScrDecoded* decoded = nullptr; // null: scanned, not cached
  // A cached line: its slot and load, and the lines that ran after it last (the one after it, and
  // where its jump went).
  int32_t slot = -1;
  uint32_t generation = 0;
  const ScrLine* after = nullptr;
  uint32_t jumpPc = UINT32_MAX;
  const ScrLine* jump = nullptr;
};

// The statement at offset pc of slot's text (an offset beyond it means its end): the cache's entry, or
// with the cache off the statement scanned into buf and described in scratch. Null when the slot holds
// no text. prev is the line that ran before (or null): the new one is linked to it.
const ScrLine* SCRfetchLine(const ScrLine* prev, int32_t slot, uint32_t pc, char* buf, size_t cap,
                            ScrLine* scratch);
// The same, first following the links of prev.
inline const ScrLine* SCRnextLine(const ScrLine* prev, int32_t slot, uint32_t pc, char* buf, size_t cap,
                                  ScrLine* scratch) {
  if (prev && prev->slot == slot && prev->generation == SCRslotGeneration(slot)) {
    if (prev->next == pc && prev->after) return prev->after;
    if (prev->jumpPc == pc && prev->jump) return prev->jump;
  }
  return SCRfetchLine(prev, slot, pc, buf, cap, scratch);
}
// Runs a '@' statement.
void SCRrunAssignLine(const ScrLine& line);

// The tape's item for a reader starting at p, compiled on first use; null when the text must be read.
// next is the reader's place on the tape: a handler reads its arguments in the same order each time,
// so the item at next is the one, unless it depends on the constants.
ScrTapeItem* SCRtapeFind(ScrTape* tape, uint32_t* next, const char* p, uint8_t reader);
inline ScrTapeItem* SCRtapeItem(ScrTape* tape, uint32_t* next, const char* p, uint8_t reader) {
  if (!tape) return nullptr;
  if (*next < tape->items.size()) {
    ScrTapeItem& it = tape->items[*next];
    if (reinterpret_cast<uintptr_t>(tape->base) + it.at == reinterpret_cast<uintptr_t>(p) && it.reader == reader &&
        !it.consts && ScrCurSlot == tape->slot) {
      ++*next;
      return it.form == SCR_TAPE_TEXT ? nullptr : &it;
    }
  }
  return SCRtapeFind(tape, next, p, reader);
}
// A text argument from its item, as SCRreadStr copies it into buf; its length.
size_t SCRtapeText(const ScrTapeItem* item, const ScrTape* tape, char* buf, size_t cap);
// SCRfindLabel for the text that the tape's item (1 + its index, 0 for none) gave: a literal's label is
// looked up once per load of the slot.
int SCRtapeLabel(ScrTape* tape, uint32_t item, const char* name, uint32_t* target, int required);

// While one is alive, no entry handed out is freed (a slot dropped meanwhile keeps them until then).
struct ScrDecodeHold {
  ScrDecodeHold();
  ~ScrDecodeHold();
  ScrDecodeHold(const ScrDecodeHold&) = delete;
  ScrDecodeHold& operator=(const ScrDecodeHold&) = delete;
};

// The switch, for tests: the environment variable MIVO_SCRIPT_CACHE=0 starts with it off.
void SCRsetDecodeCache(int on);
int SCRdecodeCacheOn();
