#pragma once
// The script command table and the handler conventions.
//
// Writing a handler (every module does it the same way):
//
//   void SCRcomFoo(ScrArgs& a) {
//     int32_t reg = a.calc(-1);            // arguments in the command's order; an omitted
//     int32_t n = a.calc(1);               //   argument keeps the default you pass in
//     char name[256]; a.str(name, sizeof name);
//     if (SCRinReplay()) return;           // the replay guard, unless the command has none
//     ... act ...
//     SCRsetReg(reg, result);              // result registers: the checked store (0..4049)
//     ScrResult |= SCR_R_WAIT;             // flags: only ever add with |=, never assign
//   }
//
// - `a` reads the rest of the statement after the command word. Each reader skips the blanks after
//   its argument and at most one ','. calc() is an integer expression, str() a text (a quoted literal,
//   or an expression naming the register of a packed text), word() a bare word or file name, term()
//   a single term. str() and word() always write a terminated text of at most cap - 1 bytes.
// - A jump stores its target (an offset in the running script's text, see script/cache.h) in
//   ScrNextPc and sets SCR_R_JUMP. A wait sets SCR_R_WAIT (the statement runs again next frame).
//   SCR_R_STOP ends the program after the statement (after an error box).
// - The running task is ScrCurTaskId / ScrCurTask / ScrCurSlot (script/interp.h); registers are
//   RegArea through script/regs.h; cells are CellTable (script/cell.h).
// - Each module lists its words once, in one list of word and handler, MIVO_SCR_BIND(Foo) for
//   {"Foo", SCRcomFoo}, returned by <PREFIX>commandList(); its <PREFIX>bindCommands() binds the list and
//   the shell's APPbindCommands() calls those at start-up. A word is bound once; a second bind of the
//   same word, or a word not in the table, fails (returns 0) and says so on stderr.
#include <cstddef>
#include <cstdint>

class ScrArgs;
struct ScrTape;
struct ScrTapeItem;
using ScrCmdHandler = void (*)(ScrArgs& args);

enum : int32_t { SCR_CMD_COUNT = 286, SCR_CMD_NONE = 65535 };

// The command words in table order, followed by a null end record.
struct ScrCmdEntry {
  const char* name;
};
extern const ScrCmdEntry ScrCmdTable[SCR_CMD_COUNT + 1];

// The argument cursor over a statement (or any 0-terminated argument text). The statement loop gives it
// the statement's decoded arguments (script/decode.h), which read exactly as the text does.
class ScrArgs {
 public:
  explicit ScrArgs(const char* text, ScrTape* tape = nullptr) : p_(text), tape_(tape) {}
  int32_t calc(int32_t dflt = 0);             // integer expression; empty -> dflt
  size_t str(char* buf, size_t cap);          // text argument; returns its length
  size_t word(char* buf, size_t cap);         // bare word or quoted text; returns its length
  int32_t term();                             // one term (number, variable, system register, constant)
  const char* pos() const { return p_; }      // the text not read yet
  void seek(const char* p) { p_ = p; }
  bool atEnd() const;                         // nothing left but blanks, ';' or a comment
  // SCRfindLabel (script/cache.h) of a label just read by str() into name.
  int findLabel(const char* name, uint32_t* target, int required);

 private:
  void passed(const ScrTapeItem* item);  // moves on after an argument its tape gave

  const char* p_;
  ScrTape* tape_;
  uint32_t next_ = 0;               // the reader's place on the tape
  uint32_t lastStr_ = 0;            // 1 + the tape item the last str() read, 0 for none; into which buffer
  const char* lastBuf_ = nullptr;
};

// The shared handler of the words that do nothing.
void SCRcomNop(ScrArgs& args);

// Binds a handler to a command word (case-insensitive). 1 bound, 0 unknown word or bound already.
int SCRbind(const char* word, ScrCmdHandler handler);

// One module's command words with their handlers.
struct ScrBinding {
  const char* word;
  ScrCmdHandler handler;
};
struct ScrBindingList {
  const ScrBinding* entries;
  size_t count;
};
// The entry of a word whose handler is named after it: MIVO_SCR_BIND(Foo) is {"Foo", SCRcomFoo}.
#define MIVO_SCR_BIND(name) ScrBinding{#name, SCRcom##name}
// The list over a whole array of entries.
template <size_t N>
constexpr ScrBindingList SCRlist(const ScrBinding (&entries)[N]) {
  return {entries, N};
}
// Binds every word of a list; 1 when each was bound.
int SCRbindList(ScrBindingList list);
// Clears every binding (before the modules bind again).
void SCRunbindAll();
// The handler of entry i (the do-nothing handler while unbound) and how often it was bound.
ScrCmdHandler SCRcmdHandler(int32_t i);
int SCRcmdBindCount(int32_t i);
// Index of the command whose name matches the identifier at the start of text, or SCR_CMD_NONE.
int32_t SCRfindCommand(const char* text);

// The interpreter's own words (flow control, registers, application information, no-ops).
ScrBindingList SCRcommandList();
void SCRbindCommands();
