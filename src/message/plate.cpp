// Name plates: a character's name with its reading above, laid out over a face rectangle or at the pen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/dbcs.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/hooks.h"
#include "message/internal.h"
#include "message/message.h"
#include "message/textslot.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/errors.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

using namespace msgtext;

// An even i draws the name alone, an odd one adds the reading: i = 3 uses strings 2 and 3, i = 2
// just string 2. Mode bit 0 picks the profile, 0x10 places the plate by that profile's rectangle
// instead of relative to the pen, and 0x1000000 fits it to the rectangle's width. An empty name
// draws nothing, even with a reading.
void MSGdrawNamePlate(int32_t i, int32_t c, int32_t mode, int32_t x, int32_t y, int32_t font, int32_t colour) {
  if (!CurTextSlot || i < 0 || i >= MsgCharStrings) return;
  const char* name = charString(c, 2 * (i / 2));
  const char* reading = charString(c, 2 * (i / 2) + 1);
  if (!*name) return;
  // The plate's settings go into the live slot and this copy undoes them at the end, so a return
  // added below would have to restore it too.
  const TextSlot saved = *CurTextSlot;
  TextSlot& t = T();
  const int sc = MSGtextScale();
  const int p = mode & 1;
  if (mode & 0x10) {
    t[TsPenX] = t.profile(FpRectX, p) * sc;
    t[TsPenY] = t.profile(FpRectY, p) * sc;
    t[TsCurColour] = t[TsRubyCurColour] = t.profile(FpPlateColour, p);
    setFont(t, TsCurRow, t.profile(FpPlateFont, p));
    for (int k = 0; k < 4; ++k) t[TsCurGlyphW + k] = t.profile(FpPlateGlyphW + k, p);
    const uint32_t sh = static_cast<uint32_t>(t.profile(FpPlateShadow, p));
    // Each byte is signed: 0x00FF02 gives 2, -1 and 0.
    const int32_t shadow[3] = {static_cast<int8_t>(sh), static_cast<int8_t>(sh >> 8), static_cast<int8_t>(sh >> 16)};
    t[TsCurShadowCol] = t[TsRubyCurShadowCol] = shadow[0];
    t[TsCurShadowFirst] = t[TsRubyCurShadowFirst] = shadow[1];
    t[TsCurShadowLast] = t[TsRubyCurShadowLast] = shadow[2];
  } else {
    t[TsPenX] += x * sc;
    t[TsPenY] += y * sc;
    t[TsCurColour] = t[TsRubyCurColour] = colour;
    setFont(t, TsCurRow, font);
    for (int k = 0; k < 4; ++k) t[TsCurGlyphW + k] = t.profile(FpPlateGlyphW + k, 0);
  }
  const bool withReading = (i & 1) && *reading;
  int32_t a = t[TsCurAdvance], b = t[TsRubyCurAdvance];
  int32_t wn = textWidth(name, a, sc), wr = withReading ? textWidth(reading, b, sc) : 0;
  int32_t nameOff = 0, readOff = 0;
  if (mode & 0x1000000) {
    // Fixed width: the wider string is spread over the face rectangle's width.
    const int32_t W = t.profile(FpRectW, p);
    const bool nameWider = wn >= wr;
    const char* s = nameWider ? name : reading;
    int32_t& adv = nameWider ? a : b;
    const int32_t B = static_cast<int32_t>(std::strlen(s));
    int32_t L = 1;
    for (size_t k = 0; s[k];) {
      L = static_cast<int32_t>(SCRcharLen(s + k));
      k += static_cast<size_t>(L);
    }
    // Leaves the same margin, cand - adv, before the first character and after the last. Three
    // two-byte characters with adv 24 and W 200 give (24 + 200) / 8 * 2 = 56: margin 32, starts 56
    // apart, last character 24 wide, margin 32.
    const int32_t cand = ((((4 - L) * adv) / 2 + W) / (B - L + 4)) * 2;
    int32_t& width = nameWider ? wn : wr;
    int32_t& off = nameWider ? nameOff : readOff;
    if (cand > adv) {
      off += (cand - adv) * sc;
      adv = cand;
      width = W * sc;
    }
  }
  // The narrower string is laid over the wider one as ruby is.
  if (withReading) {
    const int32_t nb = static_cast<int32_t>(std::strlen(name)), nr = static_cast<int32_t>(std::strlen(reading));
    if (wn >= wr) {
      // Stretches the reading to both ends of the name: width 96, b 8 and six bytes give 88 * 2 /
      // 4 = 44, so two-byte characters start at 0, 44 and 88. One or two bytes are centred
      // instead, which also keeps the divisor above zero.
      if (nr >= 3) b = ((wn / sc - b) * 2) / (nr - 2);
      else readOff += (wn - b * sc) / 2;
    } else {
      if (nb >= 3) a = ((wr / sc - a) * 2) / (nb - 2);
      else nameOff += (wr - a * sc) / 2;
    }
  }
  if (mode & 0x1000000) {
    // Zero after a spread, since the width is then W * sc; negative when the text is wider than
    // the rectangle, so it overhangs both sides.
    const int32_t centre = (t.profile(FpRectW, p) * sc - std::max(wn, wr)) / 2;
    nameOff += centre, readOff += centre;
  }
  const int32_t x0 = t[TsPenX], y0 = t[TsPenY];
  if (withReading) {
    const int32_t plateColour = t[TsCurColour];
    // The reading is drawn through the name's own group of words, which is saved here and put back
    // before the name is drawn.
    int32_t group[TsGroupWords];
    std::memcpy(group, &t[TsCurRow], sizeof group);
    t[TsCurRow] = t[TsRubyRow];
    t[TsCurGlyphW] = t[TsRubyCurGlyphW];
    t[TsCurGlyphH] = t[TsRubyCurGlyphH];
    t[TsCurLineH] = t[TsRubyCurLineH];
    t[TsCurAdvance] = b;
    t[TsCurColour] = plateColour;
    t[TsPenX] = x0 + readOff;
    t[TsPenY] = y0 - rowHeight(t[TsRubyRow]) * sc;
    MSGdrawString(reading);
    std::memcpy(&t[TsCurRow], group, sizeof group);
  }
  t[TsCurAdvance] = a;
  t[TsPenX] = x0 + nameOff;
  t[TsPenY] = y0;
  MSGdrawString(name);
  *CurTextSlot = saved;
  layerDirty();
}
