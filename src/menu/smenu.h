#pragma once
// The two simple menus, MENU and SMENU: up to 32 items that are cells already on screen, each shown while
// the mouse is over it, polled by one script line until the player decides or cancels.
#include <cstddef>
#include <cstdint>

class ScrArgs;

enum : int32_t { SMN_MENU = 0, SMN_SMENU = 1, SMN_ITEMS = 32, SMN_COMPANIONS = 16, SMN_COMPANION_WORDS = 32 };

// Item flag word bits; byte 1 is the visual state the poll writes.
enum : uint32_t {
  SMN_DEFINED = 1u << 31, SMN_DISABLED = 1u << 30, SMN_ALWAYS_LIT = 1u << 27, SMN_NEVER_LIT = 1u << 26,
  SMN_VIS_NORMAL = 0x04u << 8, SMN_VIS_LIT = 0x08u << 8, SMN_VIS_POINTED = 0x20u << 8, SMN_VIS_SPARE = 0x80u << 8,
};
// Poll flags (third argument of Menu and SMenu).
enum : uint32_t {
  SMN_P_SE_MOVE = 0x01, SMN_P_SE_OK = 0x02, SMN_P_CANCEL = 0x04, SMN_P_SE_CANCEL = 0x08, SMN_P_AREA = 0x10,
  SMN_P_SE_AREA = 0x20, SMN_P_RELEASE_AWAY = 0x40, SMN_P_SE_RELEASE = 0x80, SMN_P_NO_REPEAT = 0x8000,
};

// The words up to the area are stored raw in the page snapshot, in this order.
struct SimpleMenuTable {
  int32_t cell[SMN_ITEMS];
  int32_t param[SMN_ITEMS];  // an item takes part only when its parameter is not 0
  uint32_t flags[SMN_ITEMS];
  int32_t companionCount;
  int32_t companion[SMN_COMPANION_WORDS];  // at most 16 are listed
  int32_t area[4];                         // left, top, right, bottom (MENU only)
  int32_t polling;                         // a run's first poll has marked the companions
  int32_t selected;                        // -1 none; 255 a decide pressed away from every item
};
static_assert(offsetof(SimpleMenuTable, param) == 0x80 && offsetof(SimpleMenuTable, flags) == 0x100);
static_assert(offsetof(SimpleMenuTable, companionCount) == 0x180 && offsetof(SimpleMenuTable, companion) == 0x184);
static_assert(offsetof(SimpleMenuTable, area) == 0x204 && offsetof(SimpleMenuTable, polling) == 0x214);
// Bytes of a table that the page snapshot keeps (MENU's, up to and with the area).
constexpr size_t SMN_SNAPSHOT_BYTES = offsetof(SimpleMenuTable, polling);

extern SimpleMenuTable SimpleMenus[2];

// The listed companions; a count restored from elsewhere never reaches past the list.
inline int32_t MNUcompanionCount(const SimpleMenuTable& t) {
  return t.companionCount < 0 ? 0 : t.companionCount > SMN_COMPANIONS ? SMN_COMPANIONS : t.companionCount;
}

// One poll of menu which (SMN_MENU or SMN_SMENU) over items 0..count-1: result register reg, poll flags.
void MNUpollSimple(int32_t which, int32_t count, int32_t reg, uint32_t pollFlags);
void MNUresetSimple();
