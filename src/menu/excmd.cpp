#include "menu/excmd.h"

#include <cstring>

#include "compose/compose.h"
#include "input/cursor.h"
#include "input/state.h"
#include "message/textslot.h"
#include "scene/extprm.h"
#include "scene/scene.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/global.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/movie.h"
#include "sound/snd.h"

ExCmdLayer ExCmdLayerRec[EXC_LAYERS];
ExCmdQueueRec ExCmdQueue;
int32_t ExitVoiceGroup = 0;
ExcHooks ExcHook;

namespace {

// When each layer last opened (a rising stamp), so a layer closed under later ones can hand its saved state on.
struct OpenOrderRec {
  uint32_t stamp[EXC_LAYERS];
  uint32_t last;
};
OpenOrderRec ExCmdOpenOrder;

constexpr int32_t kBlockWords = 32, kBlocks = EXC_LAYER_WORDS / kBlockWords;
constexpr uint32_t kAlphaMapEffect = 2 + 1;  // Cell.extEffect holds the effect id + 1
constexpr uint32_t kWindowKey = 0x00FF00;
constexpr uint32_t kHoldPageWaits = 0x8000;  // the cursor-hide word's page-wait byte
constexpr uint32_t kDecide = 0x10, kCancel = 0x20;
constexpr uint32_t kPrevious = 0x1 | 0x4 | 0x40000000u, kNext = 0x2 | 0x8 | 0x80000000u;
constexpr int32_t kSetOp = 0;  // the effect parameter modification that stores the value

uint32_t* Layer(int32_t n) { return ExCmdLayerRec[n].w; }
// Item i's block; the reference item may name any of the seven blocks after the header.
uint32_t* Item(uint32_t* layer, int32_t i) { return layer + kBlockWords * (i + 1); }
bool BlockOk(uint32_t i) { return i < uint32_t(kBlocks - 1); }
// The flags hold four pointed bits, so a layer has at most four items.
int32_t ItemCount(const uint32_t* layer) {
  const int32_t n = int32_t(layer[ExhCount]);
  return n < 0 ? 0 : n > EXC_ITEMS ? EXC_ITEMS : n;
}
int32_t Word(const uint32_t* block, int32_t i) { return int32_t(block[i]); }

// Layers draw on script cells only: never the main task's record.
Cell* LayerCell(uint32_t n) { return n < uint32_t(SCN_CELLS) ? CellTable[n] : nullptr; }

// A look: surface, source rectangle and origin at offsets 0 and 3 to 8 of look, its effect value at 1.
void ApplyLook(Cell* c, const uint32_t* look) {
  c->srcSurf = Word(look, ExiSurf);
  for (int k = 0; k < 4; ++k) c->srcRect[k] = Word(look, ExiRect + k);
  c->origin[0] = Word(look, ExiOrigin);
  c->origin[1] = Word(look, ExiOrigin + 1);
  CELopExtPrm(c->extSlot, 0, Word(look, ExiEffect), kSetOp);
  c->dirty = 1;
}

// The cell of a look at (x, y): an effect value of 0 or more draws it through the alpha map of that mask.
void MakeCell(const uint32_t* look, int32_t x, int32_t y) {
  const uint32_t n = look[ExiCell];
  if (n >= uint32_t(SCN_CELLS)) return;
  Cell* c = CELalloc(int32_t(n));
  if (!c) return;
  c->z = Word(look, ExiZ);
  if (Word(look, ExiEffect) >= 0) {
    c->extSlot = CELallocExtPrm(n);
    if (c->extSlot) {
      c->extEffect = kAlphaMapEffect;
      for (int32_t i = 1; i <= 4; ++i) CELopExtPrm(c->extSlot, i, i == 1 ? 1 : 0, kSetOp);  // the mask's blue, no bias
    }
  } else {
    c->colourKey = kWindowKey;
  }
  ApplyLook(c, look);
  c->x = x;
  c->y = y;
  c->shown = 1;
}

// Moves p so that [p - origin, p - origin + size) lies on the screen, its top-left corner first.
int32_t Inside(int32_t p, int32_t origin, int32_t size, int32_t screen) {
  const int32_t over = p - origin + size - screen;
  if (over > 0) p -= over;
  if (p - origin < 0) p = origin;
  return p;
}

void SetFlag(uint32_t* layer, uint32_t bit, bool on) { layer[ExhFlags] = on ? layer[ExhFlags] | bit : layer[ExhFlags] & ~bit; }

// ---- the queue

bool Selects(uint32_t entry, int32_t layer) { return layer < 0 || int32_t((entry >> 8) & 0xFF) == layer; }

// Position of the k-th entry of the layer (a negative k: the first); -1 when there is none.
int32_t Find(int32_t layer, int32_t k) {
  if (k < 0) k = 0;
  for (int32_t i = 0, seen = 0; i < ExCmdQueue.count; ++i)
    if (Selects(ExCmdQueue.code[i], layer) && seen++ == k) return i;
  return -1;
}

// Where an insertion before the k-th entry goes: there, else after the layer's last entry, else the end.
int32_t InsertPos(int32_t layer, int32_t k) {
  const int32_t at = Find(layer, k);
  if (at >= 0) return at;
  for (int32_t i = ExCmdQueue.count - 1; i >= 0; --i)
    if (Selects(ExCmdQueue.code[i], layer)) return i + 1;
  return ExCmdQueue.count;
}

void InsertAt(int32_t pos, uint32_t code) {
  ExCmdQueueRec& q = ExCmdQueue;
  if (q.count == EXC_QUEUE) --q.count;  // a full queue drops its last entry
  if (pos > q.count) pos = q.count;
  std::memmove(q.code + pos + 1, q.code + pos, sizeof(uint32_t) * size_t(q.count - pos));
  q.code[pos] = code;
  ++q.count;
}

void RemoveAt(int32_t pos) {
  ExCmdQueueRec& q = ExCmdQueue;
  std::memmove(q.code + pos, q.code + pos + 1, sizeof(uint32_t) * size_t(q.count - pos - 1));
  --q.count;
}

void RemoveLayer(int32_t layer) {
  for (int32_t i = ExCmdQueue.count - 1; i >= 0; --i)
    if (Selects(ExCmdQueue.code[i], layer)) RemoveAt(i);
}

int32_t CountLayer(int32_t layer) {
  int32_t n = 0;
  for (int32_t i = 0; i < ExCmdQueue.count; ++i) n += Selects(ExCmdQueue.code[i], layer);
  return n;
}

// Queues a chosen code before the layer's first entry.
void Answer(int32_t layer, uint32_t code) { InsertAt(InsertPos(layer, 0), code); }

// ---- opening and closing

void OpenLayer(int32_t n) {
  uint32_t* L = Layer(n);
  if (L[ExhFlags] & ExfOpen) return;
  const uint32_t* window = L + ExhSurf;  // the window's look has an item's layout
  const uint32_t ref = L[ExhRefItem];
  const uint32_t* refItem = BlockOk(ref) ? Item(L, int32_t(ref)) : nullptr;
  int32_t x = Word(L, ExhPos), y = Word(L, ExhPos + 1);
  const int32_t ox = Word(L, ExhOrigin), oy = Word(L, ExhOrigin + 1);
  if ((L[ExhFlags] & ExfPlaceAtMouse) && refItem) {
    x = DILstate.mouseX + Word(refItem, ExiOrigin) - Word(refItem, ExiRect + 2) / 2 - ox;
    y = DILstate.mouseY + Word(refItem, ExiOrigin + 1) - Word(refItem, ExiRect + 3) / 2 - oy;
  }
  x = Inside(x, ox, Word(L, ExhRect + 2), 800);
  y = Inside(y, oy, Word(L, ExhRect + 3), 600);
  MakeCell(window, x, y);
  for (int32_t i = 0; i < ItemCount(L); ++i) MakeCell(Item(L, i), x, y);
  MOVsuspendAll();
  SetFlag(L, ExfCursorShown, CursorState.shown != 0);
  CursorState.shown = 1;
  CURupdate(0);
  L[ExhCursorHide] = uint32_t(MsgHideState.cursorHide);
  MsgHideState.cursorHide |= int32_t(kHoldPageWaits);
  if ((L[ExhFlags] & ExfWarpMouse) && refItem)
    CURsetPos(x + Word(refItem, ExiRect + 2) / 2 - Word(refItem, ExiOrigin),
              y + Word(refItem, ExiRect + 3) / 2 - Word(refItem, ExiOrigin + 1));
  SetFlag(L, ExfOvlMerge, OvlMerge != 0);
  OvlMerge = 1;
  FullRedrawReq = 1;
  EXCplaySysVoice(Word(L, ExhOpenVoice));
  L[ExhFlags] |= ExfOpen;
  ExCmdOpenOrder.stamp[n] = ++ExCmdOpenOrder.last;
}

void FreeCell(uint32_t n) {
  if (n < uint32_t(SCN_CELLS)) CELfree(int32_t(n));
}

// The open layer opened next after layer n: it saved the state that n set up. -1 when n is the last opened.
int32_t OpenedAfter(int32_t n) {
  int32_t next = -1;
  for (int32_t i = 0; i < EXC_LAYERS; ++i) {
    const uint32_t s = ExCmdOpenOrder.stamp[i];
    if (i == n || !(Layer(i)[ExhFlags] & ExfOpen) || s <= ExCmdOpenOrder.stamp[n]) continue;
    if (next < 0 || s < ExCmdOpenOrder.stamp[next]) next = i;
  }
  return next;
}

// Puts back what layer n saved at opening. A layer closing under a later one hands its saved state to that
// one instead, so after the last close the state is the one before the first open, in any order of closing
// (the close-all codes close from the lowest number up; restoring there would leave page waits held).
void RestoreSaved(int32_t n) {
  const uint32_t* L = Layer(n);
  const uint32_t saved = ExfCursorShown | ExfOvlMerge;
  const int32_t heir = OpenedAfter(n);
  if (heir >= 0) {
    uint32_t* H = Layer(heir);
    H[ExhFlags] = (H[ExhFlags] & ~saved) | (L[ExhFlags] & saved);
    H[ExhCursorHide] = L[ExhCursorHide];
    return;
  }
  CursorState.shown = (L[ExhFlags] & ExfCursorShown) ? 1 : 0;
  MsgHideState.cursorHide = int32_t(L[ExhCursorHide]);
  OvlMerge = (L[ExhFlags] & ExfOvlMerge) ? 1 : 0;
}

void CloseLayer(int32_t n) {
  uint32_t* L = Layer(n);
  if (!(L[ExhFlags] & ExfOpen)) return;
  FreeCell(L[ExhCell]);
  for (int32_t i = 0; i < ItemCount(L); ++i) FreeCell(Item(L, i)[ExiCell]);
  MOVresumeAll();
  RestoreSaved(n);
  CURupdate(0);
  FullRedrawReq = 1;
  L[ExhFlags] &= ~ExfOpen;
}

// Close codes for the open layers from n up, run right after the current entry in ascending order.
void CloseFrom(int32_t n) {
  for (int32_t i = EXC_LAYERS - 1; i >= n; --i)
    if (Layer(i)[ExhFlags] & ExfOpen) InsertAt(1, uint32_t(i) << 8 | ExcClose);
}

void RunCode(uint32_t code, int32_t n) {
  const bool layer = n < EXC_LAYERS;
  switch (code) {
    case ExcClose:
      if (layer) CloseLayer(n);
      break;
    case ExcOpen:
      if (layer) OpenLayer(n);
      break;
    case ExcCloseFrom: CloseFrom(n); break;
    case ExcQuitVoice:
      ExitVoiceGroup = int32_t(Layer(EXC_LAYERS - 1)[EXC_LAYER_WORDS - 16]);  // word 0 of record 255
      RegArea[10] = 1;
      CloseFrom(n);
      break;
    case ExcThumbnail:
      if (ExcHook.makeThumbnail) ExcHook.makeThumbnail();
      ScrInterrupt |= SAV_FORCED_JUMP;
      CloseFrom(n);
      break;
    case ExcQuit:
      RegArea[10] = 1;
      CloseFrom(n);
      break;
    default: break;
  }
}

void Drain() {
  while (ExCmdQueue.count > 0) {
    const uint32_t entry = ExCmdQueue.code[0];
    const int32_t n = int32_t((entry >> 8) & 0xFF);
    RunCode(entry & 0xFF, n);
    const bool stop = n < EXC_LAYERS && (Layer(n)[ExhFlags] & ExfStopDrain);
    RemoveAt(0);  // the entry just run: its layer's first
    if (stop) break;
  }
}

// ---- the open layers each frame

bool UnderMouse(const Cell* c) {
  const int32_t x = c->x - c->origin[0], y = c->y - c->origin[1];
  const int32_t mx = DILstate.mouseX, my = DILstate.mouseY;
  return mx >= x && mx < x + c->srcRect[2] && my >= y && my < y + c->srcRect[3];
}

void Show(uint32_t n, bool shown) {
  if (Cell* c = LayerCell(n)) {
    c->shown = shown;
    c->dirty = 1;
  }
}

// The mouse onto the centre of item i's normal look.
void PointAt(uint32_t* L, int32_t i) {
  const uint32_t* item = Item(L, i);
  if (const Cell* c = LayerCell(item[ExiCell]))
    CURsetPos(c->x + Word(item, ExiRect + 2) / 2 - Word(item, ExiOrigin),
              c->y + Word(item, ExiRect + 3) / 2 - Word(item, ExiOrigin + 1));
}

int32_t FirstPointed(uint32_t flags) {
  for (int32_t i = 0; i < EXC_ITEMS; ++i)
    if (flags & (1u << i)) return i;
  return -1;
}

void Choose(int32_t n, uint32_t* L, uint32_t soundFlag, int32_t sound, int32_t voiceWord, int32_t codeWord) {
  if (L[ExhFlags] & soundFlag) SNDplayInterfaceSound(sound);
  EXCplaySysVoice(Word(L, voiceWord));
  Answer(n, L[codeWord]);
  L[ExhResult] = L[codeWord];
}

void RunLayer(int32_t n, bool hide, bool noPoint) {
  uint32_t* L = Layer(n);
  const int32_t count = ItemCount(L);
  const uint32_t before = L[ExhFlags] & ExfPointedMask;
  Show(L[ExhCell], !hide);
  for (int32_t i = 0; i < count; ++i) Show(Item(L, i)[ExiCell], !hide);
  L[ExhFlags] &= ~ExfPointedMask;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t* item = Item(L, i);
    Cell* c = LayerCell(item[ExiCell]);
    if (!c) continue;
    const bool pointed = !noPoint && UnderMouse(c);
    ApplyLook(c, pointed ? item + ExiPointed : item);
    if (pointed) L[ExhFlags] |= 1u << i;
  }
  const int32_t first = FirstPointed(L[ExhFlags]);
  if (DILstate.released & kDecide) {
    if (first >= 0) Choose(n, L, ExfSoundOk, SND_UI_OK, ExhItemVoice + 2 * first, ExhItemCode + 2 * first);
  } else if (DILstate.released & kCancel) {
    Choose(n, L, ExfSoundCancel, SND_UI_CANCEL, ExhCancelVoice, ExhCancelCode);
  } else if ((DILstate.repeat & (kPrevious | kNext)) && count > 0) {
    const int32_t step = (DILstate.repeat & kPrevious) ? count - 1 : 1;
    const int32_t target = first >= 0 ? (first + step) % count : Word(L, ExhRefItem);
    if (target >= 0 && target < count) PointAt(L, target);
  }
  const uint32_t now = L[ExhFlags] & ExfPointedMask;
  if ((L[ExhFlags] & ExfSoundMove) && now != before && now) SNDplayInterfaceSound(SND_UI_MOVE);
}

uint32_t RunLayers() {
  bool hide = false, noPoint = false;
  uint32_t result = 0;
  for (int32_t n = 1; n < EXC_LAYERS; ++n) {  // layer 0 only opens and closes
    const uint32_t flags = Layer(n)[ExhFlags];
    if ((flags & (ExfActive | ExfOpen)) != (ExfActive | ExfOpen)) continue;
    RunLayer(n, hide, noPoint);
    noPoint = noPoint || (flags & ExfNoPointLater);
    hide = hide || (flags & ExfHideLater);
    if (flags & ExfHoldScript) result |= 1;
  }
  return result;
}

void Clear() {
  std::memset(ExCmdLayerRec, 0, sizeof ExCmdLayerRec);
  ExCmdQueue = ExCmdQueueRec{};
  ExCmdOpenOrder = OpenOrderRec{};
}

}  // namespace

void SCRcomExCmdCtrl(ScrArgs& a) {
  const int32_t var = a.calc(-1), op = a.calc(0);
  int32_t layer = 0, index = 0, values[16] = {};
  switch (op) {
    case 1:
    case 2:
    case 18:
    case 19:
    case 20:
    case 21:
      layer = a.calc(0);
      index = a.calc(0);
      break;
    case 16:
    case 17: layer = a.calc(0); break;
    default: break;
  }
  const int valueCount = op == 1 ? 16 : op == 2 || op == 19 || op == 20 ? 1 : 0;
  for (int i = 0; i < valueCount; ++i) values[i] = a.calc(0);
  if (SCRinReplay()) return;
  SCRsetReg(var, ExCmdManager(op, layer, index, values));
}

uint32_t ExCmdLayerTick() {
  Drain();
  return RunLayers();
}

int32_t ExCmdManager(int32_t op, int32_t layer, int32_t index, int32_t* value) {
  const int64_t record = int64_t(layer) * 16 + index;
  const bool recordOk = record >= 0 && record < EXC_RECORDS;
  switch (op) {
    case 0: Clear(); return 0;
    case 1:
      if (recordOk && value) std::memcpy(Layer(int32_t(record / 16)) + (record % 16) * 16, value, 16 * sizeof(int32_t));
      return 0;
    case 2: {
      if (!value) return 0;
      const int64_t word = record * 16 + *value;  // a word index past 15 reads on into the next records
      if (word < 0 || word >= int64_t(EXC_RECORDS) * 16) return 0;
      return int32_t(ExCmdLayerRec[word / EXC_LAYER_WORDS].w[word % EXC_LAYER_WORDS]);
    }
    case 16: RemoveLayer(layer); return 0;
    case 17: return CountLayer(layer);
    case 18: {
      const int32_t at = Find(layer, index);
      return at >= 0 ? int32_t(ExCmdQueue.code[at]) : 0;
    }
    case 19:
      if (value) InsertAt(InsertPos(layer, index), uint32_t(*value));
      return index;
    case 20:
    case 21: {
      const int32_t at = Find(layer, index);
      if (at >= 0 && op == 21) RemoveAt(at);
      if (at >= 0 && op == 20 && value) ExCmdQueue.code[at] = uint32_t(*value);
      return index;
    }
    default: return 0;
  }
}

void EXCplaySysVoice(int32_t group) {
  if (!group) return;
  const int32_t mode = SAVgetGblValue(43);
  if (mode != 1)
    SNDsysVoicePlay(7, group, mode);
  else if (group > 0)
    SNDsysVoicePlay(7, group, -1);  // a random entry of the group
  else
    SNDsysVoicePlay(7, -group, -3);  // the entry of the group played last
}

void EXCreset() {
  Clear();
  ExitVoiceGroup = 0;
}
