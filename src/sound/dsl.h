#pragma once
// The sound device layer: one mixer device and 32 sound slots (one per sound channel), each
// holding at most one buffer, static (a whole WAV or WSD file) or streaming (filled by the Ogg
// players). All functions lock the slot table, so the decoder and notifier threads may call them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.h"

enum : int { DSL_SLOTS = 32 };
enum : uint32_t { DSL_PLAYING = 0x1, DSL_STREAMING = 0x10 };
enum : uint32_t { DSL_PLAY_LOOP = 2 };
enum : uint8_t { DSL_SRC_WAV = 1, DSL_SRC_WSD = 2 };

struct SoundSlot {
  char name[260];
  int buffer;            // mixer buffer id, -1 none
  uint32_t dataLength;   // PCM bytes (static) or buffer size (streaming)
  uint8_t rateCode;      // 0 11025, 1 22050, 2 44100, 10 16000 Hz
  uint8_t channelsM1;
  uint8_t bytesM1;
  uint8_t sourceKind;
  uint32_t dataOffset;   // start of the PCM data in the image
  uint32_t flags;
  std::vector<uint8_t> image;  // the file while a static buffer is being filled
};

// The primary format of DSLcreate's selector (format tag, channels, rate, bytes/s, align, bits).
struct DslWaveFormat {
  uint16_t formatTag, channels;
  uint32_t samplesPerSec, avgBytesPerSec;
  uint16_t blockAlign, bitsPerSample;
};

extern SoundSlot DSLSlotTable[DSL_SLOTS];
extern DslWaveFormat DSLPrimaryFormat;

// Reads a whole resource (packs, then loose file): the file layer unless a test replaces it.
using DslLoader = int (*)(const char* name, std::vector<uint8_t>& out);
extern DslLoader DSLload;

uint32_t DSLrateFromCode(uint8_t code);
// -1 for a rate without a code.
int DSLcodeFromRate(uint32_t rate);

int DSLcreate(void* window, uint32_t format);
void DSLrelease();
int DSLisReady();
int DSLloadFile(int slot);
int DSLloadTable(int slot, const char* name);
int DSLcreateStream(int slot);
int DSLstopAll();
int DSLreleaseAll();
uint32_t DSLwriteStream(int slot, uint32_t offset, const void* src, uint32_t bytes);
int DSLplay(int slot, uint32_t flags);
int DSLstop(int slot);
int DSLgetStatus(int slot, uint32_t* out);
int DSLsetVolume(int slot, int32_t volume);
int DSLsetPan(int slot, int32_t pan);
int32_t DSLgetPosition(int slot);
int DSLcompareBytes(const void* a, const void* b, size_t n);

// Streaming support for the sink: position notifications on the slot's buffer and its flags.
int DSLsetNotify(int slot, const uint32_t* offsets, int count, PLTAudioNotifyFn fn, void* user);
void DSLsetFlag(int slot, uint32_t bit, int on);
uint32_t DSLflags(int slot);
void DSLsetName(int slot, const char* name);
// Stops and rewinds whatever the playing bit says.
int DSLhalt(int slot);
// Sets the format fields and the data length that DSLcreateStream uses.
int DSLsetFormat(int slot, uint8_t rateCode, uint8_t channelsM1, uint8_t bytesM1, uint32_t dataLength);

// Parses a WAV or WSD image by the name's extension into the slot's format fields. 1/0.
int DSLparseSound(const char* name, const uint8_t* image, size_t size, SoundSlot* slot);

// Back to the start-up state (device closed, slots empty).
void DSLreset();
