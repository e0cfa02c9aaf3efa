#pragma once
// Popup command layers: up to 16 small menus (a window picture and up to four items) that the engine runs
// by itself before the script step each frame, opened and closed through one queue of command codes.
#include <cstdint>

enum : int32_t { EXC_LAYERS = 16, EXC_LAYER_WORDS = 256, EXC_RECORDS = EXC_LAYERS * 16, EXC_QUEUE = 16, EXC_ITEMS = 4 };

// One layer: 8 blocks of 32 words, the header then the items; scripts address it as 16 records of 16 words.
struct ExCmdLayer {
  uint32_t w[EXC_LAYER_WORDS];
};
static_assert(sizeof(ExCmdLayer) == 1024);
extern ExCmdLayer ExCmdLayerRec[EXC_LAYERS];

// Header words (block 0) and item words (block 1 + item).
enum : int32_t {
  ExhFlags = 0, ExhCount = 1, ExhRefItem = 2, ExhOpenVoice = 3, ExhCancelCode = 4, ExhCancelVoice = 5,
  ExhItemCode = 6, ExhItemVoice = 7,  // + 2 * item
  ExhCursorHide = 14, ExhResult = 15, ExhSurf = 16, ExhEffect = 17, ExhCell = 18, ExhRect = 19, ExhOrigin = 23,
  ExhPos = 25, ExhZ = 27,
  ExiSurf = 0, ExiEffect = 1, ExiCell = 2, ExiRect = 3, ExiOrigin = 7, ExiZ = 11,
  ExiPointed = 16,  // the pointed look: surface, effect, rectangle and origin at the same offsets from here
};

// Header flag bits.
enum : uint32_t {
  ExfPointedMask = 0xF, ExfOvlMerge = 1u << 5, ExfCursorShown = 1u << 7, ExfPlaceAtMouse = 1u << 8,
  ExfWarpMouse = 1u << 9, ExfSoundOk = 1u << 16, ExfSoundCancel = 1u << 17, ExfSoundMove = 1u << 18,
  ExfStopDrain = 1u << 24, ExfHoldScript = 1u << 25, ExfNoPointLater = 1u << 26, ExfHideLater = 1u << 27,
  ExfOpen = 1u << 30, ExfActive = 1u << 31,
};

// Codes: byte 0 what, byte 1 the layer.
enum : uint32_t {
  ExcClose = 0, ExcOpen = 1, ExcCloseFrom = 240, ExcQuitVoice = 241, ExcThumbnail = 242, ExcQuit = 255,
};

struct ExCmdQueueRec {
  uint32_t code[EXC_QUEUE];
  int32_t count;
};
extern ExCmdQueueRec ExCmdQueue;

// Runs the queue and the open layers; bit 0 of the result holds the script step, the menus and the particles.
uint32_t ExCmdLayerTick();
// The record and queue operations (op codes of ExCmdCtrl); value points at 16 words for op 1, one otherwise.
int32_t ExCmdManager(int32_t op, int32_t layer, int32_t index, int32_t* value);

// Plays system-voice group g (0 none) on channel 7 by the voice mode of global value 43.
void EXCplaySysVoice(int32_t group);

// The system-voice group that the quit-with-voice code chose (0 none); the shell plays it at the exit.
extern int32_t ExitVoiceGroup;

// What the layers reach in higher modules, set by the shell's wiring; null entries mean "not there".
struct ExcHooks {
  // Makes the save thumbnail of the current frame (the thumbnail code).
  int (*makeThumbnail)() = nullptr;
};
extern ExcHooks ExcHook;

// The ExCmdCtrl command (in the menu module's list).
class ScrArgs;
void SCRcomExCmdCtrl(ScrArgs& a);
// Layers, queue and the exit voice back to their start-up state.
void EXCreset();
