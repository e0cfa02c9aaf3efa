// Item actions: decide, cancel, the value and hit steps, the register changes and the mouse move to a
// neighbouring item.
#include <cstring>

#include "display/surface.h"
#include "input/cursor.h"
#include "menu/menu_internal.h"
#include "script/regs.h"
#include "sound/snd.h"

namespace {

enum : int32_t {
  ActDecide = 1, ActCancel = 2, ActNothing = 15, ActRegDown = 241, ActRegUp = 242, ActRegSet = 243,
  ActMove = 255,
};

// Parameters an action takes (what a binding's counter is raised by).
int32_t paramCount(int32_t action) {
  const int32_t n = action >> 4, kind = action & 0xF;
  if (n >= 1 && n <= 4 && kind >= 1 && kind <= 4) return 1;
  if (action >= ActRegDown && action <= ActRegSet) return 2;
  return action == ActMove ? 1 : 0;
}

// Steps w by one toward bound (down: while above it, up: while below); 1 when it moved.
int stepWord(int32_t& w, int32_t bound, bool down) {
  if (down ? w > bound : w < bound) {
    w += down ? -1 : 1;
    return 1;
  }
  return 0;
}

// The move keys of item words 76 (group), 77, 78, 79 (a, b, c) for a mode; the 32-bit wrap is intended.
int32_t moveKey(const int32_t* w, uint32_t mode) {
  const uint32_t g = uint32_t(w[ItemGroup]), a = uint32_t(w[ItemKeys]), b = uint32_t(w[ItemKeys + 1]),
                 c = uint32_t(w[ItemKeys + 2]);
  switch (mode) {
    case 1: return int32_t(a);
    case 2: return int32_t(b);
    case 3: return int32_t(c);
    case 4: return int32_t(a * 65536 + b);
    case 5: return int32_t(b * 65536 + a);
    case 6: return int32_t(g * 65536 + a);
    case 7: return int32_t(g * 65536 + b);
    default: return int32_t(((g * 256 + c) * 256 + b) * 256 + a);
  }
}

bool isCandidate(const int32_t* w) {
  const uint32_t f = uint32_t(w[ItemFlags]);
  const uint32_t need = ITM_F_CREATED | ITM_F_INPUT | ITM_F_DISPLAY, refuse = ITM_F_HELD | ITM_F_DISPLAY0;
  return (f & need) == need && !(f & refuse) && w[ItemType] != kGroupType && w[ItemCell] >= 0;
}

struct MoveEntry {
  int32_t key, item;
};

// The draw list's Shell sort, so that equal keys come out in the same order.
void shellSort(MoveEntry* v, int32_t count) {
  int32_t h = 1;
  if (count / 3 > 1)
    while (h < count / 3) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (int32_t i = h; i < count; ++i) {
      const MoveEntry e = v[i];
      int32_t j = i;
      for (; j >= h && v[j - h].key > e.key; j -= h) v[j] = v[j - h];
      v[j] = e;
    }
  }
}

// The target of one move byte, or -1.
int32_t moveTarget(MenuRecord& m, int32_t from, uint32_t byte) {
  const uint32_t mode = byte & 0xF;
  if (mode > 8) return -1;
  const bool reverse = byte & 0x10, wrap = byte & 0x20;
  const int32_t* a = m.item(from);
  const auto key = [&](const int32_t* w) {
    const int32_t k = moveKey(w, mode);
    return reverse ? int32_t(0u - uint32_t(k)) : k;
  };
  const int32_t own = key(a);
  const bool sameGroup = mode >= 1 && mode <= 5, otherGroups = mode == 8;
  MoveEntry list[MNU_ITEMS];
  int32_t groups[MNU_ITEMS];
  int32_t count = 0;
  for (int32_t i = 0; i < MNU_ITEMS; ++i) {
    const int32_t* w = m.item(i);
    if (i == from || !isCandidate(w)) continue;
    if (sameGroup && w[ItemGroup] != a[ItemGroup]) continue;
    if (otherGroups && w[ItemGroup] == a[ItemGroup]) continue;
    int32_t k = key(w);
    if (k <= own) {
      if (!wrap) continue;
      k = int32_t(uint32_t(k) + 0x40000000u);
    }
    int32_t slot = count;
    if (otherGroups)
      for (int32_t e = 0; e < count; ++e)
        if (groups[e] == w[ItemGroup]) slot = e;
    if (slot < count) {
      if (k < list[slot].key) list[slot] = {k, i};
      continue;
    }
    groups[count] = w[ItemGroup];
    list[count++] = {k, i};
  }
  if (!count) return -1;
  shellSort(list, count);
  return list[0].item;
}

// Moves the mouse to the centre of item's cell, measured on its hit-map frame when it has one.
void moveToItem(const int32_t* w) {
  const int32_t n = w[ItemCell];
  Cell* c = MNUcell(n);
  if (!c) return;
  const Cell saved = *c;
  if (w[ItemHitMap] > 0) {
    c->srcSurf = w[ItemHitMap];
    DXGLsetSpriteCell(n, w[ItemHitMapFrame], -1);
  }
  const int32_t x = c->x + c->srcRect[2] / 2 - c->origin[0];
  const int32_t y = c->y + c->srcRect[3] / 2 - c->origin[1];
  *c = saved;
  CURsetPos(x, y);
}

void moveToNeighbour(MenuRecord& m, int32_t item, uint32_t moves) {
  for (; moves; moves >>= 8) {
    const int32_t target = moveTarget(m, item, moves & 0xFF);
    if (target >= 0) moveToItem(m.item(target));
  }
}

}  // namespace

int32_t MNUreference(MenuRecord& m, int32_t item) {
  const int32_t* w = m.item(item);
  if (!(uint32_t(w[ItemFlags]) & ITM_F_REF)) return item;
  const int32_t r = w[ItemRef];
  return r >= 0 && r < MNU_ITEMS ? r : item;  // a reference outside the menu names the item itself
}

Cell* MNUcell(int32_t n) { return n > 0 && n < SCR_CELL_COUNT ? CellTable[n] : nullptr; }

int MNUdoItemAction(int32_t menu, int32_t item, int32_t action, const int32_t* params, int32_t count,
                    int32_t* counter) {
  if (menu < 0 || menu >= MNU_MENUS || item < 0 || item >= MNU_ITEMS) return 0;
  MnuAtRest[menu] = 0;
  MenuRecord& m = MenuSystem[menu];
  int32_t* w = m.item(item);
  const uint32_t refFlags = uint32_t(m.item(MNUreference(m, item))[ItemFlags]);
  const int32_t p0 = count > 0 ? params[0] : 0, p1 = count > 1 ? params[1] : 0;
  if (counter) *counter += paramCount(action);
  const int32_t n = action >> 4, kind = action & 0xF;
  if (n >= 1 && n <= 4 && kind >= 1 && kind <= 4) {
    const bool hit = kind <= 2;
    if (stepWord(w[(hit ? ItemState : ItemValues - 1) + n], p0, kind % 2 == 1))
      w[ItemState] |= int32_t(hit ? ITM_S_HIT_STEPPED : ITM_S_VALUE_STEPPED);
    return 1;
  }
  switch (action) {
    case ActDecide:
      w[ItemState] |= int32_t(ITM_S_DECIDED);
      if (refFlags & ITM_F_SE_OK) SNDplayInterfaceSound(SND_UI_OK);
      return 1;
    case ActCancel:
      w[ItemState] |= int32_t(ITM_S_CANCELLED);
      if (refFlags & ITM_F_SE_CANCEL) SNDplayInterfaceSound(SND_UI_CANCEL);
      return 1;
    case ActNothing: return 1;
    case ActRegDown:
    case ActRegUp: {
      int32_t r = SCRgetReg(p0);
      if (stepWord(r, p1, action == ActRegDown)) SCRsetReg(p0, r);
      return 1;
    }
    case ActRegSet: SCRsetReg(p0, p1); return 1;
    case ActMove: moveToNeighbour(m, item, uint32_t(p0)); return 1;
    default: return 0;
  }
}
