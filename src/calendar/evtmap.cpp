// The event map screen: building its items from schedule list 2, animating them by phase, pointing and
// selecting markers, and the ranking helper of the map scripts.
#include "calendar/evtmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fix.h"
#include "calendar/planner.h"
#include "display/image.h"
#include "display/surface.h"
#include "input/state.h"
#include "scene/extprm.h"
#include "scene/scene.h"
#include "script/global.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"

// Builds the event map's items and cells, animates them and reports which marker the mouse is on.
// EVTbuildMap fills EvtMapItem from schedule list 2 and has to run first, since the other map
// functions walk that table. EVTanimateMap draws one frame and advances the phase kept in a script
// register. EVTpointMap chooses the pointed marker and sets the states of position markers A and
// B, whose flights later EVTanimateMap calls carry out. EVTrank works on registers alone and
// shares none of this.
EvtMapItemRec EvtMapItem[EVT_MAP_ITEMS];
int32_t EvtMapItemCount;

namespace {

// kUnit is a scale of 1.0 in 16.16 fixed point; the frame counts are measured in calls of
// EVTanimateMap.
enum : int32_t { kUnit = 0x10000, kAlphaMap = 3, kRiseFrames = 15, kSinkFrames = 8, kFlightFrames = 8 };
enum : uint32_t { kShowBase = 0x1, kShowEvents = 0x1000, kShowPosition = 0x4000, kDecide = 0x10 };

int32_t StartDelay[EVT_MAP_ITEMS];  // frames before each marker rises; not part of the snapshot

// Out-of-range indexes (the build stores the table count for "none") read as an empty record.
const EvtPlaceRec& placeAt(int32_t i) {
  static const EvtPlaceRec none{};
  return i >= 0 && i < EvtPlaceCount ? EvtPlace[i] : none;
}
const EvtKindRec& kindAt(int32_t i) {
  static const EvtKindRec none{};
  return i >= 0 && i < EvtKindCount ? EvtKind[i] : none;
}
bool isEventMarker(const EvtMapItemRec& it) { return it.kind >= EVT_MAP_EVENT && it.kind < EVT_MAP_EVENT + EVT_MAP_ITEMS; }

// The item count, brought back into 0..64 when a restored state holds another value.
int32_t itemCount() {
  EvtMapItemCount = std::clamp<int32_t>(EvtMapItemCount, 0, EVT_MAP_ITEMS);
  return EvtMapItemCount;
}

Cell* cellOf(const EvtMapItemRec& it) {
  return it.cell >= 0 && it.cell < SCN_CELLS ? CellTable[it.cell] : nullptr;
}

EvtMapItemRec* itemOfKind(int32_t kind) {
  for (int32_t i = 0; i < itemCount(); ++i)
    if (EvtMapItem[i].kind == kind) return &EvtMapItem[i];
  return nullptr;
}

// Takes the whole surface with the origin at its centre.
void wholeSurface(Cell* c, uint32_t surf) {
  const DXGLSurf* s = DXGLgetSurf(surf);
  const int32_t w = s ? s->width : 0, h = s ? s->height : 0;
  c->srcSurf = int32_t(surf);
  c->srcRect[0] = c->srcRect[1] = 0;
  c->srcRect[2] = w;
  c->srcRect[3] = h;
  c->origin[0] = w / 2;
  c->origin[1] = h / 2;
}

Cell* makeCell(int32_t n, uint32_t groupMask, uint32_t redrawMask, int32_t z) {
  Cell* c = CELalloc(n);
  if (!c) return nullptr;
  c->groupMask = groupMask;
  c->redrawMask = redrawMask;
  c->z = z;
  return c;
}

// Does not check for room. EVTbuildMap adds its four fixed items to an empty table, and
// addEventMarkers tests the count before each call.
void addItem(int32_t kind, int32_t cell, int32_t place) {
  EvtMapItemRec& it = EvtMapItem[EvtMapItemCount++];
  it = EvtMapItemRec{};
  it.kind = kind;
  it.cell = cell;
  it.place = place;
}

// The cell number also serves as the surface number. The hit map gets zero in both masks and is
// used through CELhitTest. The item is added even when its cell cannot be made.
void addPicture(int32_t kind, int32_t n, uint32_t masks) {
  addItem(kind, n, -1);
  if (Cell* c = makeCell(n, masks ? 0x12 : 0, masks ? 0x10 : 0, 0)) {
    c->srcSurf = n;
    c->srcRect[2] = 800;
    c->srcRect[3] = 600;
  }
}

void addPositionMarker(int32_t kind, int32_t n, uint32_t surf, int32_t z) {
  addItem(kind, n, -1);
  EVTloadPosImage(surf, 999, 0);
  if (Cell* c = makeCell(n, 0x12, 0x10, z)) wholeSurface(c, surf);
}

// Keeps the map to one marker for each place id: the event nearest the head of the list wins and
// later ones at that place are skipped.
bool markerAtPlaceId(int32_t placeId) {
  for (int32_t i = 0; i < itemCount(); ++i)
    if (isEventMarker(EvtMapItem[i]) && EVTdefValid(EvtMapItem[i].event) && EvtDef[EvtMapItem[i].event].place == placeId)
      return true;
  return false;
}

template <typename Rec>
int32_t indexById(const Rec* table, int32_t count, int32_t id) {
  for (int32_t i = 0; i < count; ++i)
    if (table[i].id == id) return i;
  return count;
}

void makeMarkerCell(const EvtMapItemRec& it) {
  Cell* c = makeCell(it.cell, 0x12, 0x10, 0);
  if (!c) return;
  const EvtPlaceRec& p = placeAt(it.place);
  c->srcSurf = EVT_SURF_SHEET;
  DXGLsetSpriteCell(it.cell, kindAt(it.kindIndex).steps[0][0].frame, EVT_SURF_SHEET);
  c->x = p.x;
  c->y = p.y;
  c->z = p.z;
  c->extSlot = CELallocExtPrm(uint32_t(it.cell));
  c->extEffect = kAlphaMap + 1;
  const int32_t params[5] = {EVT_SURF_ALPHA, 1, 0, 0, 0};
  for (int32_t i = 0; i < 5; ++i) CELopExtPrm(c->extSlot, i, params[i], 0);
}

// Skipped entries cost no budget, and n advances with each marker, so kinds and cells are numbered
// without gaps.
void addEventMarkers() {
  int32_t budget = 10, n = 0;
  for (int32_t i = 0; i < EVTlistCount(2) && budget > 0; ++i) {
    const int32_t event = EvtScheduleList.entries[2][i];
    if (!EVTdefValid(event) || markerAtPlaceId(EvtDef[event].place) || EvtMapItemCount >= EVT_MAP_ITEMS) continue;
    const EvtDefRec& d = EvtDef[event];
    addItem(EVT_MAP_EVENT + n, EVT_CELL_EVENT + n, indexById(EvtPlace, EvtPlaceCount, d.place));
    EvtMapItemRec& it = EvtMapItem[EvtMapItemCount - 1];
    it.event = event;
    it.kindIndex = indexById(EvtKind, EvtKindCount, d.category);
    // An event's budget limits how many markers may appear from itself onwards. Starting from 10,
    // a first event with budget 3 leaves 2, a second with budget 10 leaves 1, and the third marker
    // is the last.
    budget = std::min(budget, d.budget) - 1;
    // With kind index 0 no cell is made, but the item remains and can still be picked by its
    // colour in the hit map.
    if (it.kindIndex > 0) makeMarkerCell(it);
    ++n;
  }
}

// ---- animation

uint32_t visibility(int32_t phase) {
  switch (phase) {
    case 0x100: case 0x101: case 0x102: case 0x104: return kShowBase;
    // The markers stand on the map from the moment they rise; the selection phases cut the others to
    // height 0 by themselves.
    case 0x200: case 0x203: case 0x204: case 0x205:
    case 0x300: case 0x301: case 0x302: case 0x304: case 0x400: return kShowBase | kShowEvents;
    case 0x201: case 0x202: return kShowBase | kShowEvents | kShowPosition;
    default: return 0;
  }
}

// Moves from the place (x, y) towards its rest point (x2, y2) as c goes 0 to 8, growing with it.
void flight(Cell* c, const EvtPlaceRec& p, int32_t step) {
  const int64_t rest = kFlightFrames - step;
  c->x = int32_t((p.x * rest + int64_t(p.x2) * step) / kFlightFrames);
  c->y = int32_t((p.y * rest + int64_t(p.y2) * step) / kFlightFrames);
  c->scale[0] = c->scale[1] = int32_t(int64_t(step) * kUnit / kFlightFrames);
}

void setShown(Cell* c, bool on) { c->shown = on ? 1 : 0; }

void animateBase(Cell* c, int32_t phase, int32_t counter, uint32_t vis) {
  setShown(c, vis & kShowBase);
  if (phase != 0x100) {
    c->alphaMode = 0;
    c->alpha = 255;
    c->scale[0] = c->scale[1] = kUnit;
    c->z = 0;
    return;
  }
  // Phase 0x100 keeps the picture invisible for 30 frames and then fades it in over 45. The square
  // makes the start slow: t = 15 gives alpha 225 * 255 / 2025 = 28, and t = 44 gives 243.
  const int32_t t = counter - 30;
  c->z = 999999;
  if (t < 0) {
    c->alphaMode = 1;
    c->alpha = 0;
  } else if (t < 45) {
    c->alphaMode = 1;
    c->alpha = t * t * 255 / 2025;
    c->scale[0] = c->scale[1] = kUnit;
    // Origin and position are both put at the centre of the 800 by 600 picture.
    c->origin[0] = c->x = 400;
    c->origin[1] = c->y = 300;
  } else {
    c->alphaMode = 0;
    c->alpha = 255;
  }
}

void animateMarkerA(EvtMapItemRec& it, Cell* c, uint32_t vis) {
  if (it.state == EVT_ARRIVED) {
    // Once arrived, the marker stays up in any phase that shows something; in flight it needs the
    // position flag as well.
    if (c) setShown(c, vis != 0);
    return;
  }
  if (it.state != EVT_ARRIVING) {
    if (c) setShown(c, false);
    return;
  }
  const EvtPlaceRec& p = placeAt(it.place);
  // A counter of 0 marks the first frame of a flight, so EVTpointMap must reset it for the new
  // place's picture to be loaded.
  if (it.counter == 0) {
    EVTloadPosImage(EVT_SURF_POS_A, p.id, 0);
    if (c) wholeSurface(c, EVT_SURF_POS_A);
  }
  // Counted before the test for a cell, so the state reaches EVT_ARRIVED after eight ticks even
  // when there is nothing to draw.
  ++it.counter;
  if (it.counter >= kFlightFrames) it.state = EVT_ARRIVED;
  if (!c) return;
  setShown(c, vis & kShowPosition);
  flight(c, p, std::min<int32_t>(it.counter, kFlightFrames));
}

void animateMarkerB(EvtMapItemRec& it, Cell* c, uint32_t vis) {
  if (it.state == EVT_LEAVING) {
    // Runs the flight backwards at twice the speed. From 8 the marker is drawn at 6, 4 and 2 and
    // is hidden on the fourth tick.
    it.counter -= 2;
    if (it.counter < 1) it.state = 0;
  }
  if (!c) return;
  if (it.state != EVT_LEAVING) {
    setShown(c, false);
    return;
  }
  setShown(c, vis & kShowPosition);
  wholeSurface(c, EVT_SURF_POS_B);
  flight(c, placeAt(it.place), it.counter);
}

// One animation tick of the item's variant; returns the step's sprite frame.
int32_t stepAnimation(EvtMapItemRec& it) {
  // Pointing at a marker or leaving it restarts its animation from step 0.
  if (it.variant != it.previousVariant) {
    it.step = it.tick = 0;
    it.previousVariant = it.variant;
  }
  const EvtAnimStep* steps = kindAt(it.kindIndex).steps[it.variant == 1 ? 1 : 0];
  if (it.step < 0 || it.step >= EVT_STEPS) it.step = 0;
  ++it.tick;
  // Bounded: a run of zero-length jumps must not hold the frame.
  for (int32_t guard = 0; guard < 4 * EVT_STEPS; ++guard) {
    // The sign of a duration is ignored and 0 holds the step for good. Ticks beyond the duration
    // carry over to the next step, so timing does not drift.
    const int32_t d = std::abs(steps[it.step].duration);
    if (d == 0 || it.tick < d) break;
    it.tick -= d;
    int32_t next = it.step + 1;
    if (next >= EVT_STEPS) next = 0;
    // A negative frame is a jump back rather than a picture: if step 3 holds -2, the animation
    // goes on at step 1. Jumps past the start land on step 0.
    if (steps[next].frame < 0) next = std::max(0, next + steps[next].frame);
    it.step = next;
  }
  return steps[it.step].frame;
}

// The top rows of the current frame, moved down by the rows left out (all of them: height h, none: 0).
void showRows(Cell* c, int32_t y, int64_t h, int64_t rows) {
  c->srcRect[3] = int32_t(rows);
  c->y = int32_t(y + (h - rows));
}

void animateEventMarker(int32_t index, EvtMapItemRec& it, Cell* c, int32_t phase, int32_t counter,
                        int32_t selected, uint32_t vis) {
  const int32_t frame = stepAnimation(it);
  // Drawn on the first frame of the rise and before the test for a cell, so the number of random
  // draws depends on the items and not on their cells.
  if (phase == 0x200 && counter == 0) StartDelay[index] = int32_t(FIXrandom(6)) * 5;
  if (!c) return;
  setShown(c, vis & kShowEvents);
  const DXGLSurf* sheet = DXGLgetSurf(uint32_t(c->srcSurf));
  // The full frame rectangle is restored on each tick because showRows shortens its height; the
  // height read below must be the uncut one.
  if (sheet && sheet->frames && frame >= 0 && frame < sheet->frameCount) {
    const SurfFrameRect& f = sheet->frames[frame];
    c->srcRect[0] = f.sx;
    c->srcRect[1] = f.sy;
    c->srcRect[2] = f.sw;
    c->srcRect[3] = f.sh;
    c->origin[0] = f.ox;
    c->origin[1] = f.oy;
  }
  const EvtPlaceRec& p = placeAt(it.place);
  const int64_t h = c->srcRect[3];
  c->x = p.x;
  // The selected number is an item index, the same value EVTpointMap returns in its item register.
  const bool kept = index == selected;
  int64_t rows = h;
  if (phase == 0x200) {
    const int32_t t = counter - StartDelay[index];
    // Five frames after its delay a marker 60 rows high shows 60 - 10 * 60 / 15 = 20 rows.
    rows = t < 0 ? 0 : t < kRiseFrames ? h - (kRiseFrames - t) * h / kRiseFrames : h;
  } else if (phase == 0x202) {
    // The selected marker stays whole while the others sink: 60 rows are down to 30 at counter 4
    // and gone from counter 8.
    rows = kept ? h : counter < kSinkFrames ? h - h * counter / kSinkFrames : 0;
  } else if (phase == 0x203 || phase == 0x204 || (phase >= 0x300 && phase <= 0x304) || (phase >= 0x400 && phase <= 0x404)) {
    rows = kept ? h : 0;
  }
  showRows(c, p.y, h, rows);
}

// Marker B flies away from the place marker A held.
void handOver(EvtMapItemRec* a) {
  EvtMapItemRec* b = itemOfKind(EVT_MAP_MARKER_B);
  if (!a || a->place < 0 || !b) return;
  b->state = EVT_LEAVING;
  b->event = a->event;
  b->place = a->place;
  // An unfinished arrival is reversed from the point it had reached, so the picture does not jump
  // to full size first.
  b->counter = a->state == EVT_ARRIVING ? a->counter : kFlightFrames;
  EVTloadPosImage(EVT_SURF_POS_B, placeAt(a->place).id, 0);
}

// Phases without a case, such as 0x101 or 0x201, hold until the script writes another value. The
// other phases either pass on at once or wait for their frames.
void stepPhase(int32_t& phase, int32_t& counter) {
  auto next = [&](int32_t p) {
    phase = p;
    counter = 0;
  };
  auto wait = [&](int32_t p, int32_t frames) {
    // The test comes before the count, so a limit of 89 lets the counter reach 90 before the phase
    // changes, unless the player cuts it short.
    if (EVTtestAdvance() || counter > frames) next(p);
    else ++counter;
  };
  switch (phase) {
    case 0: next(1); break;
    case 2: case 4: next(3); break;
    case 0x100: wait(0x101, 89); break;
    case 0x102: case 0x104: next(0x103); break;
    case 0x200: wait(0x201, 29); break;
    case 0x202:
      // Runs once, as the phase begins and before wait can leave it. handOver must read A's state,
      // counter and place before they are cleared.
      if (counter == 0)
        for (int32_t i = 0; i < itemCount(); ++i) {
          EvtMapItemRec& a = EvtMapItem[i];
          if (a.kind != EVT_MAP_MARKER_A || a.place < 0) continue;
          handOver(&a);
          a.state = a.counter = 0;
          a.place = -1;
        }
      wait(0x203, 9);
      break;
    case 0x204: case 0x205: next(0x203); break;
    case 0x300: next(0x301); break;
    case 0x302: case 0x304: next(0x303); break;
    case 0x400: next(0x401); break;
    case 0x402: case 0x404: next(0x403); break;
    default: break;
  }
}

// ---- pointing

bool byteMatches(uint32_t byte, int32_t divisor, int32_t value) {
  // A negative value or a zero divisor switches the channel off. Otherwise a band of byte values
  // matches: divisor 10 and value 6 accept 60 to 69.
  return value >= 0 && divisor != 0 && int64_t(byte) / divisor == value;
}

// Works on the scaled rectangle around the origin, with the right and bottom edges outside. For x
// = 100, origin 20 and half scale the left edge is 90. Rows cut off by showRows are not part of
// it.
bool underMouse(const Cell* c, int32_t mx, int32_t my) {
  const int64_t left = c->x - int64_t(c->origin[0]) * c->scale[0] / kUnit;
  const int64_t top = c->y - int64_t(c->origin[1]) * c->scale[1] / kUnit;
  const int64_t w = int64_t(c->srcRect[2]) * c->scale[0] / kUnit, h = int64_t(c->srcRect[3]) * c->scale[1] / kUnit;
  return mx >= left && mx < left + w && my >= top && my < top + h;
}

// The event marker under the mouse or over its colour in the hit map: the highest score, the earlier on ties.
int32_t pointedMarker() {
  const uint32_t hit = CELhitTest(EVT_CELL_HIT);
  const uint32_t colour = hit && CellTable[EVT_CELL_HIT] ? hit + CellTable[EVT_CELL_HIT]->colourKey : 0;
  const int32_t mx = ScrHook.mouseX ? ScrHook.mouseX() : 0, my = ScrHook.mouseY ? ScrHook.mouseY() : 0;
  int32_t winner = -1;
  int64_t best = 0;
  for (int32_t i = 0; i < itemCount(); ++i) {
    const EvtMapItemRec& it = EvtMapItem[i];
    if (!isEventMarker(it)) continue;
    const Cell* c = cellOf(it);
    const EvtPlaceRec& p = placeAt(it.place);
    int64_t score = 0;
    // The added 100 puts a marker under the mouse ahead of the colour scores 3, 2 and 1 for
    // ordinary z values, and a higher z wins where markers overlap.
    if (c && underMouse(c, mx, my)) score = int64_t(c->z) + 100;
    else if (byteMatches(colour >> 16 & 0xFF, p.redDiv, p.redValue)) score = 3;
    else if (byteMatches(colour >> 8 & 0xFF, p.greenDiv, p.greenValue)) score = 2;
    else if (byteMatches(colour & 0xFF, p.blueDiv, p.blueValue)) score = 1;
    else continue;
    // The first candidate is accepted whatever its score, since a very low z can bring the score
    // to 0 or less.
    if (winner < 0 || score > best) {
      winner = i;
      best = score;
    }
  }
  return winner;
}

}  // namespace

int EVTloadPosImage(uint32_t surface, int32_t number, int32_t) {
  char name[32];
  // The number is padded to three digits, so place 7 loads mppos007.
  std::snprintf(name, sizeof name, "mppos%03d", number);
  DXGLloadSurf(surface, name, 0);
  return 1;
}

int EVTtestAdvance() {
  return (EngineMode & ENG_SKIP) || SAVgetGblValue(5) < 1 || DILstate.pressed != 0;
}

void EVTbuildMap() {
  // The cells are freed before EVTclearMap, which resets the items and with them the only record
  // of their cell numbers here.
  for (int32_t i = 0; i < itemCount(); ++i) CELfree(EvtMapItem[i].cell);
  EVTclearMap();
  addPicture(EVT_MAP_BASE, EVT_CELL_BASE, 1);
  addPicture(EVT_MAP_HIT, EVT_CELL_HIT, 0);
  addPositionMarker(EVT_MAP_MARKER_A, EVT_CELL_POS_A, EVT_SURF_POS_A, 951);
  addPositionMarker(EVT_MAP_MARKER_B, EVT_CELL_POS_B, EVT_SURF_POS_B, 950);
  addEventMarkers();
}

void EVTanimateMap(int32_t regPhase, int32_t selected) {
  // The phase sits in the high half and the frame counter in the low half: 0x0200000A is phase
  // 0x200 at frame 10. Without a valid register the phase is 0 and everything is hidden.
  const uint32_t word = SCRregValid(regPhase) ? uint32_t(RegArea[regPhase]) : 0u;
  int32_t phase = int32_t(word >> 16), counter = int32_t(word & 0xFFFF);
  const uint32_t vis = visibility(phase);
  const int32_t count = itemCount();
  for (int32_t i = 0; i < count; ++i) {
    EvtMapItemRec& it = EvtMapItem[i];
    Cell* c = cellOf(it);
    const Cell before = c ? *c : Cell{};
    if (it.kind == EVT_MAP_BASE) {
      if (c) animateBase(c, phase, counter, vis);
    } else if (it.kind == EVT_MAP_MARKER_A) {
      animateMarkerA(it, c, vis);
    } else if (it.kind == EVT_MAP_MARKER_B) {
      animateMarkerB(it, c, vis);
    } else if (isEventMarker(it)) {
      animateEventMarker(i, it, c, phase, counter, selected, vis);
    } else if (c) {
      setShown(c, false);
    }
    // Comparing with the copy taken before marks just the cells that changed in this frame.
    if (c && std::memcmp(&before, c, sizeof before) != 0) c->dirty = 1;
  }
  // Comes after the loop, so all items are drawn for the same phase and counter; the new values
  // take effect on the next call.
  stepPhase(phase, counter);
  SCRsetReg(regPhase, int32_t(uint32_t(phase) << 16 | uint32_t(counter)));
}

void EVTpointMap(int32_t regMode, int32_t regItemKind, int32_t regEvent, int32_t regItem, int32_t regX,
                 int32_t regY) {
  const int32_t mode = SCRregValid(regMode) ? RegArea[regMode] : -1;
  // A mode with any bit in its top byte turns pointing off, and so does a missing register, which
  // reads as -1. Every marker then returns to variant 0 and A leaves its place.
  const int32_t winner = (uint32_t(mode) & 0xFF000000u) == 0 ? pointedMarker() : -1;
  EvtMapItemRec* a = itemOfKind(EVT_MAP_MARKER_A);
  const int32_t count = itemCount();
  for (int32_t i = 0; i < count; ++i) {
    EvtMapItemRec& it = EvtMapItem[i];
    if (!isEventMarker(it)) continue;
    it.variant = i == winner ? 1 : 0;
    if (!a) continue;
    // The place is compared so that the flight and the sound start once on each change, not on
    // every call while the mouse rests there.
    if (i == winner && a->place != it.place) {
      handOver(a);
      a->state = EVT_ARRIVING;
      a->counter = 0;
      a->event = it.event;
      a->place = it.place;
      SNDplayInterfaceSound(SND_UI_MOVE);
    } else if (i != winner && a->place == it.place) {
      handOver(a);
      a->state = 0;
      a->place = -1;
    }
  }
  // The results stay -1 unless the mode is exactly 0x100 and the decide button was released, so
  // the script can test one register for a choice.
  int32_t out[5] = {-1, -1, -1, -1, -1};
  if (mode == 0x100 && (DILstate.released & kDecide))
    for (int32_t i = 0; i < count; ++i) {
      const EvtMapItemRec& it = EvtMapItem[i];
      if (!isEventMarker(it) || it.variant != 1) continue;
      const Cell* c = cellOf(it);
      const EvtPlaceRec& p = placeAt(it.place);
      out[0] = it.kind;
      out[1] = it.event;
      out[2] = i;
      out[3] = c ? c->x : p.x;
      out[4] = c ? c->y : p.y;
      break;
    }
  const int32_t regs[5] = {regItemKind, regEvent, regItem, regX, regY};
  for (int32_t k = 0; k < 5; ++k) SCRsetReg(regs[k], out[k]);
  SCRsetReg(regMode, mode);
}

// Writes the positions of the n largest values, best first. Values 5, 9, 9 give 1, 2, 0, as ties
// go to the lower position. Bit 1 of each four-bit group in the mask bars a position: with mask
// 0x20 the result is 2, 0, -1. A 32-bit mask has eight such groups, hence the limit.
void EVTrank(int32_t dst, int32_t src, int32_t n, uint32_t mask) {
  if (dst < 0 || src < 0) return;
  n = std::min(n, 8);
  for (int32_t i = 0; i < n; ++i) {
    int32_t best = -1, bestValue = 0;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t v = SCRgetReg(src + k);
      // Values of -999999 and below never take part.
      if ((mask & (2u << (4 * k))) || v <= -999999) continue;
      if (best < 0 || v > bestValue) {
        best = k;
        bestValue = v;
      }
    }
    // Results are written while later rounds still read the source, so the two register ranges
    // must not overlap.
    SCRsetReg(dst + i, best);
    if (best >= 0) mask |= 2u << (4 * best);
  }
}

// Forgets the items without freeing their cells.
void EVTclearMap() {
  for (EvtMapItemRec& it : EvtMapItem) it = EvtMapItemRec{};
  EvtMapItemCount = 0;
  for (int32_t& d : StartDelay) d = 0;
}
