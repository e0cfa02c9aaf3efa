// SEKWaitSet: the voice-wait bits and the channels of the four voice slots, shared with the sound module.
#include <algorithm>
#include <iterator>

#include "message/buttons.h"
#include "message/commands.h"
#include "message/hooks.h"
#include "message/textslot.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"

int32_t VoiceWaitWord = 0;
int32_t VoiceChannels[MsgVoiceSlots] = {-1, -1, -1, -1};

namespace {

// A slot number out of range reads as -1, the same as a slot without a channel.
int32_t voiceChannel(int32_t slot) { return slot >= 0 && slot < MsgVoiceSlots ? VoiceChannels[slot] : -1; }

}  // namespace

// Message and sound code get the same lookup and the same word, so a change by the command reaches
// both.
void MSGinitVoiceHooks() {
  MsgHook.voiceChannel = voiceChannel;
  MsgHook.voiceWaitWord = [] { return &VoiceWaitWord; };
  SndHook.voiceSlotChannel = voiceChannel;
  SndHook.voiceWaitOn = [] { return (VoiceWaitWord >> (MsgSettingSelect & 1)) & 1; };
}

void SCRcomSEKWaitSet(ScrArgs& a) {
  int32_t op = a.calc(0), value = a.calc(0);
  int32_t ch[MsgVoiceSlots];
  for (int32_t& c : ch) c = a.calc(-1);
  if (SCRinReplay()) return;
  // When MSGmodify reports no change, value is a register number that receives the word.
  if (!MSGmodify(&VoiceWaitWord, op, value) && value >= 0) SCRsetReg(value, VoiceWaitWord);
  // All four channels are replaced each time; an omitted one becomes -1.
  std::copy(std::begin(ch), std::end(ch), VoiceChannels);
}
