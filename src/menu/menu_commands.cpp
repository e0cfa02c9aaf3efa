// The menu script commands: the simple menus' words and MenuCtrl.
#include "menu/excmd.h"
#include "menu/menu_system.h"
#include "menu/smenu.h"
#include "menu/textbox.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

// Item numbers come straight from script arguments and index fixed arrays, so both ends are
// tested: -1 and SMN_ITEMS are refused. Callers test after reading their arguments and then do
// nothing, not even write a register.
bool itemIndex(int32_t i) { return i >= 0 && i < SMN_ITEMS; }

// Zeroing param is what takes an item out of play, since the poll skips items whose param is 0.
// The selection, the polling mark and the area are left as they were.
void simpleInit(int32_t which, ScrArgs&) {
  if (SCRinReplay()) return;
  SimpleMenuTable& t = SimpleMenus[which];
  for (int32_t i = 0; i < SMN_ITEMS; ++i) {
    t.cell[i] = t.param[i] = 0;
    t.flags[i] = 0;
  }
  t.companionCount = 0;
}

void simpleSet(int32_t which, ScrArgs& a) {
  // Each declarator is a full expression, so the arguments are read left to right; as arguments of
  // one function call their order would be open. The reads also come before the replay test.
  const int32_t i = a.calc(0), cell = a.calc(0), param = a.calc(0);
  if (SCRinReplay() || !itemIndex(i)) return;
  SimpleMenuTable& t = SimpleMenus[which];
  t.cell[i] = cell;
  t.param[i] = param;
  // ORed in, so status bits set earlier, such as SMN_DISABLED, survive a second definition of the
  // same item.
  t.flags[i] |= SMN_DEFINED;
}

void simplePoll(int32_t which, ScrArgs& a) {
  const int32_t count = a.calc(0), reg = a.calc(-1), flags = a.calc(0);
  if (SCRinReplay()) return;
  MNUpollSimple(which, count, reg, uint32_t(flags));
}

void simpleCompanionSet(int32_t which, ScrArgs& a) {
  const int32_t cell = a.calc(0);
  if (SCRinReplay()) return;
  SimpleMenuTable& t = SimpleMenus[which];
  const int32_t n = MNUcompanionCount(t);
  // The list holds each cell once: a repeated cell returns here, and a new one is dropped without
  // notice when the list is full.
  for (int32_t k = 0; k < n; ++k)
    if (t.companion[k] == cell) return;
  if (n < SMN_COMPANIONS) {
    t.companion[n] = cell;
    t.companionCount = n + 1;
  }
}

void simpleCompanionReset(int32_t which, ScrArgs& a) {
  const int32_t cell = a.calc(0);
  if (SCRinReplay()) return;
  SimpleMenuTable& t = SimpleMenus[which];
  // -1 empties the whole list by its count alone, so it cannot be used to take out a single entry.
  if (cell == -1) {
    t.companionCount = 0;
    return;
  }
  // Compacts in place: kept never passes k, so no entry is overwritten before it is read. Removing
  // 7 from 5, 7, 9 leaves 5, 9 and count 2. The count is stored after the loop because the loop
  // condition reads it again on each pass.
  int32_t kept = 0;
  for (int32_t k = 0; k < MNUcompanionCount(t); ++k)
    if (t.companion[k] != cell) t.companion[kept++] = t.companion[k];
  t.companionCount = kept;
}

void simpleStatusGet(int32_t which, ScrArgs& a) {
  const int32_t i = a.calc(0), reg = a.calc(-1);
  if (SCRinReplay() || !itemIndex(i)) return;
  SCRsetReg(reg, int32_t(SimpleMenus[which].flags[i]));
}

void simpleStatusSet(int32_t which, ScrArgs& a) {
  const int32_t i = a.calc(0), value = a.calc(0), op = a.calc(0);
  if (SCRinReplay() || !itemIndex(i)) return;
  uint32_t& f = SimpleMenus[which].flags[i];
  // With flags 6 and value 3, op 1 gives 7, op 2 gives 4, and any other op, including one left
  // out, gives 3. That last form replaces the whole word, SMN_DEFINED included.
  if (op == 1) f |= uint32_t(value);
  else if (op == 2) f &= ~uint32_t(value);
  else f = uint32_t(value);
}

void SCRcomMenuInit(ScrArgs& a) { simpleInit(SMN_MENU, a); }
void SCRcomSetMenu(ScrArgs& a) { simpleSet(SMN_MENU, a); }
void SCRcomMenu(ScrArgs& a) { simplePoll(SMN_MENU, a); }
void SCRcomMenuCSet(ScrArgs& a) { simpleCompanionSet(SMN_MENU, a); }
void SCRcomMenuCReset(ScrArgs& a) { simpleCompanionReset(SMN_MENU, a); }
void SCRcomMenuStsGet(ScrArgs& a) { simpleStatusGet(SMN_MENU, a); }
void SCRcomMenuStsSet(ScrArgs& a) { simpleStatusSet(SMN_MENU, a); }
void SCRcomSMenuInit(ScrArgs& a) { simpleInit(SMN_SMENU, a); }
void SCRcomSetSMenu(ScrArgs& a) { simpleSet(SMN_SMENU, a); }
void SCRcomSMenu(ScrArgs& a) { simplePoll(SMN_SMENU, a); }
void SCRcomSMenuCSet(ScrArgs& a) { simpleCompanionSet(SMN_SMENU, a); }
void SCRcomSMenuCReset(ScrArgs& a) { simpleCompanionReset(SMN_SMENU, a); }
void SCRcomSMenuStsGet(ScrArgs& a) { simpleStatusGet(SMN_SMENU, a); }
void SCRcomSMenuStsSet(ScrArgs& a) { simpleStatusSet(SMN_SMENU, a); }

void SCRcomSetMenuRect(ScrArgs& a) {
  const int32_t x = a.calc(0), y = a.calc(0), w = a.calc(0), h = a.calc(0);
  if (SCRinReplay()) return;
  int32_t* r = SimpleMenus[SMN_MENU].area;
  // Stored as edges, with right and bottom exclusive as the poll compares them: 10, 20, 100, 50
  // becomes 10, 20, 110, 70.
  r[0] = x, r[1] = y, r[2] = x + w, r[3] = y + h;
}

// Further arguments of each MenuCtrl op: values read into the staging area, then a text.
struct CtrlOpArgs {
  int32_t op, values;
  bool text;
};
// The value counts must not exceed MNU_STAGE_VALUES, because the reading loop has no bound of its
// own. An op without a row reads nothing more but is still carried out, so clearing every menu
// needs no row.
constexpr CtrlOpArgs kCtrlOps[] = {
    {0, 7, false},       {1, 0, true},         {2, 0, true},         {3, 1, true},
    {0x10, 3, false},    {0x11, 16, false},    {0x1000, 8, false},   {0x1001, 1, true},
    {0x1002, 1, true},   {0x1010, 4, false},   {0x1011, 16, false},  {0x1100, 16, false},
};

void SCRcomMenuCtrl(ScrArgs& a) {
  const int32_t var = a.calc(-1), menu = a.calc(0), op = a.calc(0);
  if (SCRinReplay()) return;
  for (const CtrlOpArgs& o : kCtrlOps) {
    if (o.op != op) continue;
    // The stage is shared by all menus and ops, so the value kept for an omitted argument may have
    // been staged for a different op.
    for (int32_t i = 0; i < o.values; ++i) MnuStage.v[i] = a.calc(MnuStage.v[i]);
    if (o.text) a.str(MnuStage.text, sizeof MnuStage.text);
  }
  SCRsetReg(var, MNUeditMenu(menu, op, MnuStage.v, MnuStage.text));
}

}  // namespace

namespace {
const ScrBinding kCommands[] = {
    MIVO_SCR_BIND(MenuInit), MIVO_SCR_BIND(SetMenu), MIVO_SCR_BIND(Menu), MIVO_SCR_BIND(MenuCSet),
    MIVO_SCR_BIND(MenuCReset), MIVO_SCR_BIND(MenuStsGet), MIVO_SCR_BIND(MenuStsSet), MIVO_SCR_BIND(SetMenuRect),
    MIVO_SCR_BIND(SMenuInit), MIVO_SCR_BIND(SetSMenu), MIVO_SCR_BIND(SMenu), MIVO_SCR_BIND(SMenuCSet),
    MIVO_SCR_BIND(SMenuCReset), MIVO_SCR_BIND(SMenuStsGet), MIVO_SCR_BIND(SMenuStsSet), MIVO_SCR_BIND(MenuCtrl),
    MIVO_SCR_BIND(ExCmdCtrl), MIVO_SCR_BIND(IMMCtrl),
};
}  // namespace

ScrBindingList MNUcommandList() { return SCRlist(kCommands); }
void MNUbindCommands() { SCRbindList(MNUcommandList()); }
