#pragma once
// What the message window reaches in modules above or beside it (voices, characters, pages, history, input,
// face pictures), set at start-up by those modules. A null hook does nothing and reads as 0 or empty.
#include <cstdint>

enum MsgInputWord : int { MsgInHeld, MsgInPressed, MsgInReleased, MsgInRepeat, MsgInSlowRepeat, MsgInCount };

struct MsgHooks {
  // The virtual-button words of this frame (held, pressed, released, repeat, slow repeat).
  uint32_t* (*inputWord)(int which) = nullptr;
  // String s of character c's record (name, reading, ...), "" when none; its name-plate word.
  const char* (*charString)(int32_t c, int32_t s) = nullptr;
  int32_t (*charPlateWord)(int32_t c) = nullptr;
  // The sound channel of voice slot 0..3 (-1 none), whether global flag f is set (null: set), and the
  // page's voice flag being raised when a voice played.
  int32_t (*voiceChannel)(int32_t slot) = nullptr;
  int (*globalFlag)(int32_t f) = nullptr;
  void (*voicePlayed)() = nullptr;
  // The PageAttr word of the current page.
  int32_t (*pageAttr)() = nullptr;
  // Back-log replay: the replay target step and the history step (-1 or more), and the layer and page kind
  // the replay draws into.
  int32_t (*replayTargetStep)() = nullptr;
  int32_t (*historyStep)() = nullptr;
  int32_t (*replayLayer)() = nullptr;
  int32_t (*replayPageKind)() = nullptr;
  // Loads a picture into a surface (kind "Graph"); 1 on success.
  int (*loadSurf)(uint32_t surf, const char* name) = nullptr;
  // Asks the frame composition to redraw the whole frame.
  void (*requestRedraw)() = nullptr;
  // Global value 9 (smoothing) written by MsgSmooth.
  void (*setGlobalValue)(int32_t index, int32_t value) = nullptr;
  // Per-step back-log records addressed by MsgRect and MsgVoice (type 1 objects): four words, null when none.
  int32_t* (*stepExtents)(int32_t record) = nullptr;
  int32_t* (*stepVoice)(int32_t record) = nullptr;
  // The voice-wait bits word (bit 0 set 0, bit 1 set 1), exchanged by MsgConfig.
  int32_t* (*voiceWaitWord)() = nullptr;
};
extern MsgHooks MsgHook;
