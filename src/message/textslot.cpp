/*
 * Holds the text slots, key map, hide list and message settings that the text steps share, and
 * puts them back to start values, with all slots free and none current.
 */
#include "message/textslot.h"

#include <algorithm>
#include <iterator>

TextSlot TextSlots[TextSlotCount];
TextSlot* CurTextSlot;
int32_t CurLayerCell;
MsgKeyMapRec MsgKeyMap;
MsgHideRec MsgHideState;
int32_t MsgSmoothWords[3];
MsgSettingSet MsgSettings[2];
int32_t MsgSettingSelect;

void MSGresetSlots() {
  std::fill(std::begin(TextSlots), std::end(TextSlots), TextSlot{});
  CurTextSlot = nullptr;
  CurLayerCell = 0;
  MsgKeyMap = {0xA010, 0xA010, 0x8000, 0xA03F, 0x2000, 0xA03F, 0xCF};
  MsgHideState = {};
  MsgSmoothWords[0] = MsgSmoothWords[1] = MsgSmoothWords[2] = 0;
  MsgSettings[0] = MsgSettings[1] = {2, 0};
  MsgSettingSelect = 0;
}
