// The back-log screen's controls: a scroll thumb and range marker on two tracks, and the close, up, down
// and voice buttons, each a cell whose frame follows the button's state.
#include <cstdint>

#include "display/surface.h"
#include "input/state.h"
#include "message/message.h"
#include "save/handlers.h"
#include "save/history.h"
#include "save/save.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/dsl.h"
#include "sound/snd.h"

namespace {

enum : int32_t {
  RegTotal = 154, RegPos = 155, RegFirst = 156, RegLast = 157, RegVoiceSlot = 170, RegVoiceChar = 171,
  TrackSurf = 121, LayoutRecords = 15,
};
enum : uint32_t { Decide = 0x10, Cancel = 0x20, UpKeys = 0x40000004u, DownKeys = 0x80000008u };
// The values are offsets into five consecutive sprite frames: setState shows base + state, so Up
// with base 30 shows 30 when disabled and 32 when pointed at. Reordering them would show the wrong
// frames.
enum ButtonState : int32_t { Disabled = 0, Normal = 1, Pointed = 2, Active = 3, ActivePointed = 4 };

struct LayoutRecord {
  int32_t shown, cell, state, prevState;
  int32_t remembered[12];  // the registers the thumb and the marker were last placed from
};
LayoutRecord Layout[LayoutRecords];

// Indexed by record number, so the order is tied to the enum below: Thumb is cell 125, Close 134,
// Down 130. Only the first kShownRecords records are opened, shown or hidden.
constexpr int32_t kCells[LayoutRecords] = {125, 126, 134, 133, 127, 130, 128, 131, 129, 132, 123, 122, 124, 120, 121};
constexpr int kShownRecords = 11;
enum : int { Thumb = 0, Marker = 1, Close = 2, Voice = 3, Up = 4, Down = 5 };

// Can be null, which callers test for. Layout starts zeroed, so HISresetBacklog has to run before
// records point at their own cells.
Cell* cellOf(int rec) { return CellTable[Layout[rec].cell]; }

struct Track {
  int32_t x, y, w, h;
};
// Frame k of the track surface serves as the track's rectangle: 0 for the thumb, 1 for the marker.
// It fails while the surface or the frame is missing.
bool track(int k, Track* t) {
  const DXGLSurf* s = DXGLgetSurf(TrackSurf);
  if (!s || !s->frames || k >= s->frameCount) return false;
  const SurfFrameRect& f = s->frames[k];
  *t = {f.sx, f.sy, f.sw, f.sh};
  return true;
}

// Top edge of slot number at, multiplied in 64 bits before the division. With h 100 and total 3
// the edges lie at 0, 33, 66 and 100 below t.y. total must not be 0.
int32_t along(const Track& t, int64_t at, int64_t total) { return t.y + int32_t(at * t.h / total); }

// Lays a record's cell over the slots from..to of the track.
void place(int rec, int k, int32_t from, int32_t to, int32_t total) {
  Cell* c = cellOf(rec);
  Track t;
  if (!c || total <= 0 || !track(k, &t)) return;
  const int32_t top = along(t, from, total);
  c->x = t.x;
  c->y = top;
  c->srcRect[2] = t.w;
  // The height is the distance between two slot edges, not a rounded slot height times a count, so
  // neighbouring slots meet without a gap: 33, 33 and 34 pixels in the example above.
  c->srcRect[3] = along(t, int64_t(to) + 1, total) - top;
  c->dirty = 1;
  LayoutRecord& r = Layout[rec];
  r.remembered[0] = from, r.remembered[1] = to, r.remembered[2] = total;
}

void placeBoth(bool onlyChanged) {
  const int32_t total = SCRgetReg(RegTotal);
  if (total <= 0) return;
  const int32_t want[2][2] = {{SCRgetReg(RegPos), SCRgetReg(RegPos)}, {SCRgetReg(RegFirst), SCRgetReg(RegLast)}};
  // The record number is also the track number and the row of want. The thumb covers the single
  // slot RegPos, the marker the slots RegFirst to RegLast.
  for (int rec : {Thumb, Marker}) {
    const int32_t* m = Layout[rec].remembered;
    // Unchanged records are skipped so that their cells are not marked dirty at each poll. place
    // remembers the values only when it succeeds, so a record whose cell or track was missing is
    // tried again.
    if (onlyChanged && m[0] == want[rec][0] && m[1] == want[rec][1] && m[2] == total) continue;
    place(rec, rec, want[rec][0], want[rec][1], total);
  }
}

bool mouseOver(const Cell* c) {
  if (!c) return false;
  // The cell's top-left corner on screen is its position less its origin; the right and bottom
  // edges are outside.
  const int32_t x = DILstate.mouseX - (c->x - c->origin[0]), y = DILstate.mouseY - (c->y - c->origin[1]);
  return x >= 0 && y >= 0 && x < c->srcRect[2] && y < c->srcRect[3];
}

bool inTrack(const Track& t) {
  const int32_t x = DILstate.mouseX - t.x, y = DILstate.mouseY - t.y;
  return x >= 0 && y >= 0 && x < t.w && y < t.h;
}

bool voicePlays(int32_t slot) {
  const int32_t ch = SndHook.voiceSlotChannel ? SndHook.voiceSlotChannel(slot) : -1;
  uint32_t status = 0;
  return ch >= 0 && ch < 32 && DSLgetStatus(ch, &status) && (status & 1);
}

// Sets a button's state; a change shows the frame base + state.
void setState(int rec, int32_t base, bool enabled, bool active) {
  Cell* c = cellOf(rec);
  if (!c) return;
  const bool over = mouseOver(c);
  // Disabled wins over active, and the mouse only picks between the plain and the pointed variant.
  const int32_t s = !enabled ? Disabled : active ? (over ? ActivePointed : Active) : (over ? Pointed : Normal);
  LayoutRecord& r = Layout[rec];
  if (s == r.state) return;
  r.prevState = r.state;
  r.state = s;
  DXGLsetSpriteCell(r.cell, base + s, -1);
}

// The track slot under the mouse, -1 when none.
int32_t trackSlot(const Track& t, int32_t total) {
  // Only the lower edges are compared, so a mouse above the track would give slot 0; poll
  // therefore asks inTrack first. With h 100 and total 3, a mouse 40 below the top fails 33 and
  // passes 66, giving slot 1.
  for (int32_t k = 0; k < total; ++k)
    if (DILstate.mouseY < along(t, int64_t(k) + 1, total)) return k;
  return -1;
}

uint32_t poll(uint32_t status) {
  const int32_t pos = SCRgetReg(RegPos), total = SCRgetReg(RegTotal), voiceSlot = SCRgetReg(RegVoiceSlot);
  const bool upOn = pos > 0, downOn = pos < total - 1;
  const bool voiceOn = voiceSlot >= 0 && SAVtestGblFlag(SNDvoiceCharNumber(SCRgetReg(RegVoiceChar), 0));
  setState(Close, 20, true, false);
  setState(Up, 30, upOn, false);
  setState(Down, 35, downOn, false);
  setState(Voice, 25, voiceOn, voiceOn && voicePlays(voiceSlot));
  const uint32_t pressed = DILstate.pressed, repeat = DILstate.repeat;
  Track t{};
  const bool haveTrack = total > 0 && track(0, &t);
  const bool overTrack = haveTrack && inTrack(t);
  uint32_t result = status;
  // Uses held, not pressed, so the thumb follows the mouse for as long as the button stays down on
  // the track.
  const int32_t k = overTrack && (DILstate.held & Decide) ? trackSlot(t, total) : -1;
  // At most one action comes out of a poll, in this order: close, up, down, track, voice. Closing
  // sets 0x10000, a new position 0x40000000, a voice request 0x20000.
  if (((pressed & Decide) && mouseOver(cellOf(Close))) || (pressed & Cancel)) {
    result |= 0x10000;
  } else if (upOn && ((mouseOver(cellOf(Up)) && (repeat & Decide)) || (repeat & UpKeys))) {
    SCRsetReg(RegPos, pos - 1);
    result |= 0x40000000;
  } else if (downOn && ((mouseOver(cellOf(Down)) && (repeat & Decide)) || (repeat & DownKeys))) {
    SCRsetReg(RegPos, pos + 1);
    result |= 0x40000000;
  } else if (k >= 0 && k != pos) {
    SCRsetReg(RegPos, k);
    result |= 0x40000000;
  } else if (voiceOn && (pressed & Decide) && !mouseOver(cellOf(Close)) && !mouseOver(cellOf(Up)) &&
             !mouseOver(cellOf(Down)) && !overTrack) {
    result |= 0x20000;
  }
  // Runs after RegPos was changed, so the thumb moves in the same poll.
  placeBoth(true);
  return result;
}

void open() {
  for (int i = 0; i < kShownRecords; ++i) {
    LayoutRecord& r = Layout[i];
    if (!cellOf(i)) continue;
    r.state = r.prevState = Disabled;
    // The bases agree with those poll passes to setState: record 2 gives 20 for Close and record 5
    // gives 35 for Down. With state Disabled the frame shown is the base itself.
    DXGLsetSpriteCell(r.cell, 10 + 5 * i, -1);
    cellOf(i)->dirty = 1;
  }
  // Places both even if the registers are unchanged, since the cells may no longer be where the
  // last placement left them.
  placeBoth(false);
}

void showAll(uint32_t shown) {
  for (int i = 0; i < kShownRecords; ++i)
    if (Cell* c = cellOf(i)) {
      c->shown = shown;
      c->dirty = 1;
    }
}

}  // namespace

void SCRcomHistoryCtrl(ScrArgs& a) {
  const int32_t op = a.calc(0), reg = a.calc(-1);
  int32_t offset[2] = {0, 0};
  if (op == 128) {
    offset[0] = a.calc(0);
    offset[1] = a.calc(0);
    a.calc(0);  // read, no effect
  }
  if (SCRinReplay()) return;
  // Only the low half of the status survives a call, so the action bits of one poll are gone at
  // the next.
  const uint32_t status = uint32_t(SCRgetReg(reg)) & 0xFFFF;
  uint32_t out = status;
  // In the status, bit 0 is set by op 0 and cleared by 48, bit 1 is set by 16 and cleared by 32;
  // these four ops also raise bit 31.
  switch (op) {
    case 0:
      open();
      out = 0x80000001u;
      break;
    case 16:
      showAll(1);
      out = status | 0x80000002u;
      break;
    case 32:
      showAll(0);
      out = (status & ~2u) | 0x80000000u;
      break;
    case 48: out = (status & ~1u) | 0x80000000u; break;
    case 64: out = poll(status); break;
    case 128: PlateOffsets = {offset[0], offset[1]}; break;
    default: break;
  }
  SCRsetReg(reg, int32_t(out));
}

void HISresetBacklog() {
  // The remembered total becomes 0, which no valid total equals, so the next placement cannot be
  // skipped as unchanged.
  for (int i = 0; i < LayoutRecords; ++i) Layout[i] = {i < kShownRecords ? 1 : 0, kCells[i], 0, 0, {}};
}
