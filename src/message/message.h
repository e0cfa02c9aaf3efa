#pragma once
// The message-text processor: runs a message block "{slot ... }" of the running task character by character,
// with inline tags and escapes, per-character waits, page waits, faces and name plates.
#include <cstdint>

// {plate x, plate y, plate string index, plate colour, text shift x, text shift y}; row 1 for normal text,
// row 0 for the back-log replay.
struct FaceConvRec {
  int32_t plateX, plateY, plateString, plateColour, shiftX, shiftY;
};
extern FaceConvRec FaceConvRow[2];

enum : int { PageKindCount = 16 };
extern int32_t FaceModeTable[PageKindCount];
extern int32_t CurPageKind;

// Bits 0x20 (a Face( ran on this page, set with 0x02) and 0x40 (this page's name plate is drawn).
extern int32_t PageFaceState;

struct LastFaceRec {
  int32_t n, frame;
  int32_t loaded;  // face file in surface 64, -1 none
};
extern LastFaceRec LastFace;

struct PlateOffsetRec {
  int32_t x, y;
};
extern PlateOffsetRec PlateOffsets;

struct ReplayVoiceRec {
  int32_t slot, character, number, volume;
  int32_t taken;
};
extern ReplayVoiceRec ReplayVoice;

// While non-zero characters are drawn without their wait and a page wait passes at once.
extern int32_t MsgNoWaitOverride;

enum : int32_t { FaceCell = 64, FaceSurf = 64, MsgCharCount = 128, MsgCharStrings = 8 };

// One step of message text from offset pc of the running task's script; flags get 0x002 at the block's
// end, 0x201 to wait for the next frame, 0x080 to stop. Returns the offset to go on from.
uint32_t MSGstepText(uint32_t pc, uint32_t* flags);
int MSGinReplayStep();
void MSGdrawNamePlate(int32_t stringIndex, int32_t c, int32_t mode, int32_t x, int32_t y, int32_t font,
                      int32_t colour);

// Applies a pending hide or show request of the message window: 1 shown, 2 hidden, 0 nothing.
int MSGapplyHide();

// Installs the processor and the font table into the interpreter's hooks, and SPrintf's text output.
void MSGinit();
// Every message table back to start-up state.
void MSGreset();
