#pragma once
// The Ogg channel manager: one stream and one sink per sound channel 0..31 (the sink writes into
// the sound slot of the same number), and a master stream that carries the host operations.
#include <cstdint>

class OggStream;
class StreamSink;

struct OggFactoryRecord {
  int result;  // 0: not initialised
  void (*destroyAll)();
  OggStream* (*create)();
  void (*destroy)(class OggStreamBase*);
};

extern OggFactoryRecord OggFactory;
extern OggStream* OggMaster;
extern OggStream* OggChannelStream[32];
extern StreamSink* OggChannelSink[32];

// Host values handed to the master stream (set by start-up).
struct OggHostValues {
  void* window = nullptr;
  const char* title = "Mivo";
  const char* baseFolder = "";
  const char* altFolder = "";
};
extern OggHostValues OggHostInfo;

int OGGinit();
int OGGshutdown();
int OGGrefreshHost();
int OGGfileExists(const char* name);
int OGGopen(int ch, const char* name);
int OGGclose(int ch);
int OGGplay(int ch, const char* name, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int OGGstop(int ch);
int OGGsetLoop(int ch, int32_t loopStart, int32_t loopEnd);
int OGGsetVolume(int ch, int32_t left, int32_t right);
int32_t OGGgetPosition(int ch);
int OGGdecodeToSlot(int ch);
// 1 while the channel's decoder thread plays (used before a static load replaces the buffer).
int OGGisStreaming(int ch);
