#pragma once
// Text slots: each ties a message layer cell to its text settings and its pen. Snapshots store the slots raw,
// so the word order is a file format.
#include <cstdint>

enum : int { TextSlotCount = 32, TextSlotWords = 137 };

// Word numbers of a TextSlot. "Cur" words are the current group, rebuilt from the defaults at each erase.
enum TextSlotWord : int {
  TsId = 0,  // the message layer's cell number; 0 = free
  TsFont = 1,
  TsGlyphW = 2, TsGlyphH = 3, TsAdvance = 4, TsLineH = 5,  // 0 or less: the font row's
  TsRubyFont = 6,
  TsRubyGlyphW = 7, TsRubyGlyphH = 8, TsRubyAdvance = 9, TsRubyLineH = 10,
  TsArgA = 11, TsArgB = 12, TsArgC = 13,
  TsColour = 14, TsBack = 15, TsShadowCol = 16, TsShadowFirst = 19, TsShadowLast = 20,  // default colours
  TsRubyColour = 21, TsRubyBack = 22, TsRubyShadowCol = 23, TsRubyShadowFirst = 26, TsRubyShadowLast = 27,
  TsWait = 28, TsWaitEff = 29,
  TsFlags = 30,
  TsCurRow = 31, TsCurGlyphW = 32, TsCurGlyphH = 33, TsCurAdvance = 34, TsCurLineH = 35,
  TsCurColour = 36, TsCurBack = 37, TsCurShadowCol = 38, TsCurShadowFirst = 41, TsCurShadowLast = 42,
  TsRubyRow = 45, TsRubyCurGlyphW = 46, TsRubyCurGlyphH = 47, TsRubyCurAdvance = 48, TsRubyCurLineH = 49,
  TsRubyCurColour = 50, TsRubyCurBack = 51, TsRubyCurShadowCol = 52, TsRubyCurShadowFirst = 55,
  TsRubyCurShadowLast = 56,
  TsOriginX = 59, TsOriginY = 60,
  TsLineStartCol = 61, TsLineStartX = 62,
  TsColumn = 63, TsLine = 64,
  TsPenX = 65, TsPenY = 66,
  TsPlateString = 67,
  TsEmphasis = 68,  // up to two bytes and a 0
  TsProfile = 69,   // field k of profile p at 69 + 2k + p
  TsNoWait = 131,
  TsLatch = 132,
  TsPageWait = 133,
  TsCursorX = 134, TsCursorY = 135, TsCursorKind = 136,
};

// The group words copied between the normal and the ruby group (R( and the ruby escapes).
enum : int { TsGroupWords = 14, TsRubyOffset = TsRubyRow - TsCurRow };

enum : int32_t { TsFlagShadow = 0x01, TsFlagSpaceMode = 0x10, TsFlagIgnoreHide = static_cast<int32_t>(0x80000000u) };

// Face-profile fields (word TsProfile + 2 * field + profile).
enum FaceField : int {
  FpOriginX = 0, FpOriginY = 1, FpFrameW = 2, FpFrameH = 3, FpPerRow = 4, FpCellX = 5, FpCellY = 6,
  FpColour = 7, FpFont = 8, FpGlyphW = 9, FpRubyColour = 13, FpRubyFont = 14, FpRubyGlyphW = 15,
  FpPlateFlags = 19, FpRectX = 20, FpRectY = 21, FpRectW = 22, FpRectH = 23, FpPlateColour = 24,
  FpPlateFont = 25, FpPlateGlyphW = 26, FpPlateShadow = 30, FaceFieldCount = 31,
};

struct TextSlot {
  int32_t w[TextSlotWords];
  int32_t& operator[](int i) { return w[i]; }
  int32_t operator[](int i) const { return w[i]; }
  int32_t& profile(int field, int p) { return w[TsProfile + 2 * field + p]; }
};
static_assert(sizeof(TextSlot) == 548);

extern TextSlot TextSlots[TextSlotCount];
extern TextSlot* CurTextSlot;
extern int32_t CurLayerCell;

// Virtual-button masks of the message keys and the enable word.
struct MsgKeyMapRec {
  uint32_t fastForward, pageAdvance, skipToggle, skipStop, autoToggle, autoStop;
  uint32_t enable;
};
extern MsgKeyMapRec MsgKeyMap;

struct MsgHideRec {
  int32_t count, hideReq, showReq, hidden, cursorHide, spare;
  int32_t list[32][2];  // {cell, mode}
};
extern MsgHideRec MsgHideState;

// [0] current smoothing-off word (MsgNoSmooth), [1] configured, [2] saved.
extern int32_t MsgSmoothWords[3];
inline int32_t& MsgNoSmooth = MsgSmoothWords[0];

// Text speed and automatic-mode wait of one set; its voice-wait and user bits live in their own words.
struct MsgSettingSet {
  int32_t speed, autoWait;
};
extern MsgSettingSet MsgSettings[2];
// The read-state selector of the page commands: which set applies (0 unread, 1 read).
extern int32_t MsgSettingSelect;

// Slot and key-map state back to start-up.
void MSGresetSlots();
