// MenuCtrl's record operations: creating menus and items, their texts and labels, word operations.
#include <cstring>

#include "menu/menu_internal.h"
#include "menu/smenu.h"
#include "script/clear.h"
#include "script/interp.h"
#include "script/text.h"

MenuRecord MenuSystem[MNU_MENUS];
MenuStage MnuStage;

namespace {

enum : int32_t {
  OpCreate = 0, OpTextA = 1, OpTextB = 2, OpLabel = 3, OpWord = 0x10, OpBlock = 0x11, OpItemCreate = 0x1000,
  OpItemTextA = 0x1001, OpItemTextB = 0x1002, OpItemWord = 0x1010, OpItemBlock = 0x1011, OpItemAction = 0x1100,
  OpClearAll = 0xFFFF,
};
constexpr int32_t kTextBytes = 32, kLabelBytes = 64, kLabelPairs = 8;
constexpr int32_t kBlockValues = 14, kItemBlockValues = 13;

bool inRange(int32_t v, int32_t n) { return v >= 0 && v < n; }

// A zero-terminated text into a field of whole words, never cutting a character in two.
void putText(int32_t* words, int32_t bytes, const char* text) {
  char field[kLabelBytes] = {};
  SCRcopyText(field, size_t(bytes), text, std::strlen(text));
  std::memcpy(words, field, size_t(bytes));
}

// The RegCalc codes without the register flag; other codes leave the word as it is. A division by zero
// leaves it too, and the one signed quotient that overflows wraps.
int32_t wordOp(int32_t w, int32_t v, int32_t code) {
  const uint32_t a = uint32_t(w), b = uint32_t(v);
  switch (code) {
    case 0: return v;
    case 1: return int32_t(a | b);
    case 2: return int32_t(a & ~b);
    case 3: return int32_t(a & b);
    case 4: return int32_t(a ^ b);
    case 16: return int32_t(a + b);
    case 17: return int32_t(a - b);
    case 18:
    case 34: return int32_t(a * b);
    case 19: return v ? int32_t(int64_t(w) / v) : w;
    case 20: return v ? int32_t(int64_t(w) % v) : w;
    case 35: return v ? int32_t(a / b) : w;
    default: return w;
  }
}

// Word op on words[n] of a span of size words; a number outside it reads and changes nothing.
int32_t spanWordOp(int32_t* words, int32_t size, int32_t n, int32_t value, int32_t code) {
  if (!inRange(n, size)) return 0;
  words[n] = wordOp(words[n], value, code);
  return words[n];
}

void spanBlock(int32_t* words, int32_t size, int32_t start, int32_t count, int32_t most, const int32_t* v) {
  if (count > most) count = most;
  for (int32_t i = 0; i < count; ++i)
    if (inRange(start + i, size)) words[start + i] = v[i];
}

int32_t editItem(MenuRecord& m, int32_t op, const int32_t* v, const char* text) {
  const int32_t item = v[0];
  if (!inRange(item, MNU_ITEMS)) return 0;
  int32_t* w = m.item(item);
  // Item word numbers run on from the item's first word to the end of its menu.
  const int32_t span = MNU_RECORD_WORDS - int32_t(w - m.w);
  switch (op) {
    case OpItemCreate:
      w[ItemNumber] = item;
      w[ItemType] = v[1];
      w[ItemFlags] = int32_t(uint32_t(v[2]) | ITM_F_CREATED);
      w[ItemState] = 0;
      w[ItemCell] = v[3];
      for (int k = 0; k < 4; ++k) w[ItemValues + k] = v[4 + k];
      return 0;
    case OpItemTextA: putText(w + ItemTextA, kTextBytes, text); return 0;
    case OpItemTextB: putText(w + ItemTextB, kTextBytes, text); return 0;
    case OpItemWord: return spanWordOp(w, span, v[1], v[2], v[3]);
    case OpItemBlock: spanBlock(w, span, v[1], v[2], kItemBlockValues, v + 3); return 0;
    default: return MNUdoItemAction(int32_t(&m - MenuSystem), item, v[1], v + 2, MNU_STAGE_VALUES - 2, nullptr);
  }
}

}  // namespace

int32_t MNUeditMenu(int32_t menu, int32_t op, const int32_t* v, const char* text) {
  if (op == OpClearAll) {
    std::memset(MenuSystem, 0, sizeof MenuSystem);
    std::memset(MnuAtRest, 0, sizeof MnuAtRest);
    return op;
  }
  if (!inRange(menu, MNU_MENUS)) return 0;
  MnuAtRest[menu] = 0;
  MenuRecord& m = MenuSystem[menu];
  switch (op) {
    case OpCreate:
      m.w[MenuNumber] = menu;
      m.w[MenuKind] = v[0];
      m.w[MenuFlags] = int32_t(uint32_t(v[1]) | MNU_F_CREATED);
      m.w[MenuWindowCell] = v[2];
      for (int k = 0; k < 4; ++k) m.w[MenuValues + k] = v[3 + k];
      m.w[MenuState] = 0;
      return 0;
    case OpTextA: putText(m.w + MenuTextA, kTextBytes, text); return 0;
    case OpTextB: putText(m.w + MenuTextB, kTextBytes, text); return 0;
    case OpLabel:
      if (inRange(v[0], kLabelPairs)) {
        putText(m.w + MenuScriptNames + v[0] * (kTextBytes / 4), kTextBytes, ScrCurScriptName);
        putText(m.w + MenuLabels + v[0] * (kLabelBytes / 4), kLabelBytes, text);
      }
      return 0;
    case OpWord: return spanWordOp(m.w, MNU_RECORD_WORDS, v[0], v[1], v[2]);
    case OpBlock: spanBlock(m.w, MNU_RECORD_WORDS, v[0], v[1], kBlockValues, v + 2); return 0;
    case OpItemCreate:
    case OpItemTextA:
    case OpItemTextB:
    case OpItemWord:
    case OpItemBlock:
    case OpItemAction: return editItem(m, op, v, text);
    default: return op;
  }
}

void MNUreset() {
  SCRclearTable(MenuSystem);
  std::memset(MnuAtRest, 0, sizeof MnuAtRest);
  MnuStage = MenuStage{};
  MNUresetSimple();
}
