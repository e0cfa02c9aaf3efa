#pragma once
// The general menu system: 64 data-driven menus of 64 items each. Every item is a cell with an animated
// picture, a hit test on its picture or on a hit-map surface, and key bindings that fire item actions.
// Scripts build and read the records word by word through MenuCtrl; the game tick updates them once per
// logic frame after the script step, so a script reads the results of the previous frame.
#include <cstdint>

#include "script/command.h"

enum : int32_t {
  MNU_MENUS = 64,
  MNU_ITEMS = 64,
  MNU_HEAD_WORDS = 285,
  MNU_ITEM_WORDS = 499,
  MNU_RECORD_WORDS = MNU_HEAD_WORDS + MNU_ITEMS * MNU_ITEM_WORDS,
  MNU_BINDINGS = 32,
  MNU_STAGE_VALUES = 16,
  MNU_STAGE_TEXT = 256,
};

// Header word numbers of a MenuRecord (scripts address them by number).
enum : int32_t {
  MenuNumber = 0, MenuKind = 1, MenuTextA = 2, MenuTextB = 10, MenuFlags = 75, MenuValues = 77,
  MenuState = 81, MenuWindowCell = 92, MenuScriptNames = 93, MenuLabels = 157,
};
// Word numbers of a MenuItemRecord, counted from the item's first word.
enum : int32_t {
  ItemNumber = 0, ItemType = 1, ItemTextA = 2, ItemTextB = 10, ItemFlags = 74, ItemRef = 75, ItemGroup = 76,
  ItemKeys = 77, ItemValues = 80, ItemState = 84, ItemHit = 85, ItemHitValue = 88, ItemPrevHit = 89,
  ItemCell = 109, ItemSurf = 110, ItemAnim = 111, ItemAnimEntry = 367, ItemAnimTimer = 368, ItemHitMap = 369,
  ItemHitMapFrame = 370, ItemBindings = 371,
};

// Menu flag (header word 75) and state (word 81) bits.
enum : uint32_t {
  MNU_F_CREATED = 1u << 0, MNU_F_INPUT = 1u << 1, MNU_F_HELD = 1u << 5, MNU_F_SHOW = 1u << 21,
  MNU_F_HIDE = 1u << 22, MNU_F_CALL = 1u << 23, MNU_F_DISPLAY = 1u << 24, MNU_F_DISPLAY0 = 1u << 28,
  MNU_S_HIDDEN = 1u << 22,
};
// Item flag (word 74) and state (word 84) bits.
enum : uint32_t {
  ITM_F_CREATED = 1u << 0, ITM_F_INPUT = 1u << 1, ITM_F_HELD = 1u << 5, ITM_F_HIT_BLUE = 1u << 8,
  ITM_F_SE_OK = 1u << 16, ITM_F_SE_CANCEL = 1u << 17, ITM_F_SE_MOVE = 1u << 18, ITM_F_DISPLAY = 1u << 24,
  ITM_F_DISPLAY2 = 1u << 25, ITM_F_DISPLAY3 = 1u << 26, ITM_F_REF = 1u << 27, ITM_F_DISPLAY0 = 1u << 28,
  ITM_F_FOLLOW = 1u << 31,
  ITM_S_DECIDED = 1u << 0, ITM_S_CANCELLED = 1u << 1, ITM_S_HIT_STEPPED = 1u << 2,
  ITM_S_VALUE_STEPPED = 1u << 3, ITM_S_HIDDEN = 1u << 22, ITM_S_POINTED = 1u << 28,
};

// One menu as the scripts address it: the header, then item i from word 285 + 499 i (its MenuItemRecord).
struct MenuRecord {
  int32_t w[MNU_RECORD_WORDS];
  int32_t* item(int32_t i) { return w + MNU_HEAD_WORDS + MNU_ITEM_WORDS * i; }
};
static_assert(sizeof(MenuRecord) == 32221 * 4);

extern MenuRecord MenuSystem[MNU_MENUS];

// MenuCtrl's staging area, reused by every call: an argument left out keeps the previous call's value.
struct MenuStage {
  int32_t v[MNU_STAGE_VALUES];
  char text[MNU_STAGE_TEXT];
};
extern MenuStage MnuStage;

// The MenuCtrl operation on menu with the staged values and text; its result.
int32_t MNUeditMenu(int32_t menu, int32_t op, const int32_t* values, const char* text);
// Runs one item action; params holds the action's parameters (count of them readable, the rest read 0).
// counter, when given, is raised by the parameters the action takes. 1 when the action acted.
int MNUdoItemAction(int32_t menu, int32_t item, int32_t action, const int32_t* params, int32_t count,
                    int32_t* counter);
// The per-frame update of every menu.
void MNUtickMenus();
// Every record, the staging area and the simple menus back to the start-up state.
void MNUreset();
// The menu module's command words (simple menus, MenuCtrl, ExCmdCtrl, IMMCtrl) and their binding.
ScrBindingList MNUcommandList();
void MNUbindCommands();
