#pragma once
// Voice settings of the message text and the row of message-window buttons.
#include <cstdint>

class ScrArgs;

enum : int32_t { MsgButtonCount = 32, MsgVoiceSlots = 4 };
// The state registers of the buttons (bit i = button i).
enum : int32_t {
  MwbtRegEnabled = 220,
  MwbtRegPointed = 224,
  MwbtRegPointedBefore = 225,
  MwbtRegRemoved = 226,
  MwbtRegPressed = 227,
  MwbtRegLocked = 228,
};
// MWBTUpdate's flag that plays the move sound when the mouse arrives on a button.
enum : uint32_t { MwbtMoveSound = 0x40000 };

// Bit 0: automatic reading waits for the voice under settings set 0; bit 1 the same for set 1.
extern int32_t VoiceWaitWord;
// The sound channel of voice slots 0..3, -1 none.
extern int32_t VoiceChannels[MsgVoiceSlots];

struct MsgWinButton {
  int32_t cell;       // display cell
  int32_t baseFrame;  // frame of the cell's source surface for state 0, not pointed
  int32_t hitCell;    // hit-map cell
};
extern MsgWinButton MsgWinButtonState[MsgButtonCount];

// Voice settings and buttons back to start-up; the hooks that give the sound module the voice settings.
void MSGresetButtons();
void MSGinitVoiceHooks();

void SCRcomSEKWaitSet(ScrArgs& a);
void SCRcomMWBTSet(ScrArgs& a);
void SCRcomMWBTUpdate(ScrArgs& a);
