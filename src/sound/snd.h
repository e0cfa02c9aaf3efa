#pragma once
// The script-facing sound layer: 32 PCM channels, the current background music, the format
// levels and master volumes, the per-character voice records and the system voices. Main
// thread only.
#include <cstddef>
#include <cstdint>

#include "files/fileio.h"
#include "script/command.h"

enum : int32_t { SND_FMT_NONE = 0, SND_FMT_DA = 1, SND_FMT_MID = 2, SND_FMT_WAV = 3, SND_FMT_OGG = 4 };
enum : int32_t { SND_LEVEL_VOICE = 0, SND_LEVEL_SE = 1, SND_LEVEL_BGM = 2 };
// Master volume pairs (left, right) from these indexes.
enum : int32_t { SND_MASTER_VOICE = 0, SND_MASTER_SE = 2, SND_MASTER_BGM = 4 };
enum : uint32_t { SND_ERR_SE = 0x1000000, SND_ERR_BGM = 0x2000000, SND_ERR_VOICE = 0x4000000 };

struct PcmArgRecord {
  int32_t ch, loop, loopEnd, left, right;
};

struct PcmChannel {
  char name[260];
  int32_t format;
  PcmArgRecord args[5];  // by format code
};

struct SndBgmState {
  char name[260];
  int32_t format;
  PcmArgRecord args[5];
};

struct SndPageBgm {
  uint32_t id;
  int32_t format, ch, loopStart, loopEnd, left, right;
};

struct SysVoiceEntry {
  int32_t group, index, last, weight;
  uint32_t flags;
  char file[260];
};

struct SndVoiceConfig {
  char text[2][256];
  int32_t cells[4];
};

struct VoiceCharRec {
  char strings[8][32];
  int32_t numbers[2];
};

extern PcmChannel PcmChannels[32];
extern SndBgmState BgmState;
extern SndPageBgm PageBgmRecord;
extern int32_t SoundFormatLevel[3];
extern int32_t SoundMasterVolume[6];
extern SysVoiceEntry SysVoiceTable[256][16];
extern SndVoiceConfig VoiceConfig;
extern VoiceCharRec VoiceCharTable[128];

// What the sound layer reaches outside itself, set at start-up. Null: nothing found / none.
struct SndHooks {
  int (*exists)(const char* name) = FILresourceExists;  // resource lookup: packs, then the loose file
  void* (*mainWindow)() = nullptr;
  void (*movieReset)() = nullptr;
  int (*movieInit)() = nullptr;
  // File-registry id of the first entry whose name matches the first n bytes (no case), 0 none.
  uint32_t (*pageBgmFind)(const char* name, size_t n) = nullptr;
  // The voice-wait bit of the active message-settings set.
  int (*voiceWaitOn)() = nullptr;
  // The channel of voice slot 0..3 (-1 none).
  int32_t (*voiceSlotChannel)(int32_t slot) = nullptr;
};
extern SndHooks SndHook;

int32_t SNDpcmPlay(const char* name, int32_t ch, int32_t loop, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDpcmLoad(const char* name, int32_t ch);
int32_t SNDpcmReplay(const char* name, int32_t ch, int32_t loop, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDpcmStop(int32_t ch);
int SNDpcmSetVolume(int32_t ch, int32_t left, int32_t right, uint32_t mode);
int32_t SNDbgmPlay(const char* name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDbgmLoad(const char* name, int32_t ch);
int32_t SNDbgmReplay(const char* name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int32_t SNDbgmStop(int32_t ch);
int SNDbgmSetVolume(int32_t ch, int32_t left, int32_t right, uint32_t mode);
int SNDsetSeMasterVolume(int32_t left, int32_t right);
int SNDsetVoiceMasterVolume(int32_t left, int32_t right);
int SNDsetBgmMasterVolume(int32_t left, int32_t right);
void SNDsetFormatLevels(int32_t mode, int32_t* ignored, int32_t* voice, int32_t* se, int32_t* bgm);
int SNDvoiceIsPlaying(int32_t slot);
void SNDsysVoiceClear();
void SNDsysVoiceDefine(int32_t group, int32_t index, int32_t weight, uint32_t flags, const char* file);
int32_t SNDsysVoicePlay(int32_t ch, int32_t group, int32_t index);
int SNDsysVoiceIsPlaying();

// Bounds-checked reads of the character voice records (for the message window and the history):
// string s (0..7) of character c, "" when there is none; number n (0..1), 0 when there is none.
const char* SNDvoiceCharString(int32_t c, int32_t s);
int32_t SNDvoiceCharNumber(int32_t c, int32_t n);

// The interface sounds: "SEok" and "SEcancel" on channel 30, "SEcmove" (loaded at start-up) on 31.
enum : int32_t { SND_UI_OK, SND_UI_CANCEL, SND_UI_MOVE };
int32_t SNDplayInterfaceSound(int32_t which);

// Resolves a sound name for a level (see the cascade in snd.cpp); writes the name found into out.
// Returns its format code, 0 when nothing was found (reported unless the name is empty), or -1
// when the name exists as written with an extension that is no sound format.
int32_t SNDresolve(const char* name, int32_t level, uint32_t category, char* out, size_t cap);
// The level index, master index and error category of a PCM name (by its "SE" prefix).
int SNDisSeName(const char* name);

// Back to the start-up state (tables empty, levels 4, masters 100).
void SNDreset();
// The sound, voice, music and movie command words, and their binding.
ScrBindingList SNDcommandList();
void SNDbindCommands();
