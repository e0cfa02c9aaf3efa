/*
 * Runs the Ogg channels as pairs of a stream and a sink that OGGopen makes together and
 * dropChannel removes together. OGGinit fills the factory record and makes the master stream;
 * while the record's result is 0 the channel calls have no effect. A sound goes through OGGopen,
 * then OGGplay, then OGGclose or the next OGGopen. Volume goes straight to the sink, while loop
 * points, position and stopping go through the stream and its decoder thread.
 */
#include "sound/oggchan.h"

#include <new>

#include <chrono>
#include <thread>

#include "sound/dsl.h"
#include "sound/oggstream.h"
#include "sound/sink.h"

OggFactoryRecord OggFactory;
OggStream* OggMaster = nullptr;
OggStream* OggChannelStream[32];
StreamSink* OggChannelSink[32];
OggHostValues OggHostInfo;

namespace {

// How long OGGplay waits for the first chunk to play before it sets the volume anyway.
enum : uint32_t { FIRST_CHUNK_WAIT_MS = 2000, WAIT_STEP_MS = 16 };

// Play refuses a stream without a callback, so one is set even though it ignores what it is told.
int OGGchannelCallback(int, int32_t, uintptr_t) { return 0; }

bool ready() { return OggFactory.result != 0; }
bool valid(int ch) { return ch >= 0 && ch < 32; }
bool both(int ch) { return ready() && valid(ch) && OggChannelStream[ch] && OggChannelSink[ch]; }

void dropChannel(int ch) {
  // The stream goes first: its destructor stops and joins the decoder thread, which would
  // otherwise write to a deleted sink.
  if (OggChannelStream[ch]) OggFactory.destroy(OggChannelStream[ch]);
  OggChannelStream[ch] = nullptr;
  delete OggChannelSink[ch];
  OggChannelSink[ch] = nullptr;
}

void hostCalls() {
  OggMaster->SetHostWindow(OggHostInfo.window, OggHostInfo.title);
  OggMaster->SetHostPaths(OggHostInfo.baseFolder, OggHostInfo.altFolder, 1);
}

}  // namespace

int OGGinit() {
  if (!OggFactory.result) OggFactory.result = OGGfactoryInit();
  OggFactory.destroyAll = OGGfactoryDestroyAll;
  OggFactory.create = OGGfactoryCreate;
  OggFactory.destroy = OGGfactoryDestroy;
  if (!ready()) {
    OggFactory = OggFactoryRecord{};
    return 0;
  }
  OggMaster = OggFactory.create();
  if (!OggMaster) {
    OggFactory.destroyAll();
    // Clearing the record puts result back to 0, which makes ready() refuse the later calls.
    OggFactory = OggFactoryRecord{};
    return 0;
  }
  for (int ch = 0; ch < 32; ++ch) {
    OggChannelStream[ch] = nullptr;
    OggChannelSink[ch] = nullptr;
  }
  hostCalls();
  OggMaster->SetPackScrambleMode(0);
  OggMaster->SetPackScrambleKey(0);
  OggMaster->SetSaveScrambleMode(2);
  return 1;
}

int OGGshutdown() {
  if (ready()) {
    // Channels are dropped before destroyAll, which deletes the streams but cannot reset the
    // pointers kept here.
    for (int ch = 0; ch < 32; ++ch) dropChannel(ch);
    if (OggMaster) OggFactory.destroy(OggMaster);
    OggFactory.destroyAll();
  }
  OggMaster = nullptr;
  OggFactory = OggFactoryRecord{};
  return 1;
}

int OGGrefreshHost() {
  if (!ready() || !OggMaster) return 0;
  hostCalls();
  return 1;
}

int OGGfileExists(const char* name) { return ready() && OggMaster && OggMaster->FileExists(name); }

int OGGopen(int ch, const char* name) {
  if (!DSLisReady() || !ready() || !valid(ch)) return 0;
  dropChannel(ch);
  auto* sink = new (std::nothrow) StreamSink;
  OggStream* stream = sink ? OggFactory.create() : nullptr;
  if (!stream) {
    delete sink;
    return 0;
  }
  OggChannelSink[ch] = sink;
  OggChannelStream[ch] = stream;
  sink->slot = ch;
  stream->SetSink(sink);
  stream->SetCallback(OGGchannelCallback, 0);
  // When this fails the pair stays in place, but Play then returns 0 because no decoder is open.
  return stream->Open(name, 0);
}

int OGGclose(int ch) {
  if (!both(ch)) return 0;
  dropChannel(ch);
  return 1;
}

int OGGplay(int ch, const char* name, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  if (!both(ch)) return 0;
  OggStream* stream = OggChannelStream[ch];
  StreamSink* sink = OggChannelSink[ch];
  // With the stream stopped, the loop points below are applied at once instead of being queued.
  OGGstop(ch);
  sink->SetVolume(0, 0);
  // The start must be set before the end. With an old start of 5000 and a new loop 1000..3000,
  // setting the end first would raise it to 5000, and it would stay there.
  stream->SetLoopStart(loopStart);
  stream->SetLoopEnd(loopEnd);
  if (!stream->Play()) return 0;
  // Silent until the first chunk plays, so the start is not heard at a stale volume; bounded.
  for (uint32_t waited = 0; !sink->playing() && stream->threadRunning() && waited < FIRST_CHUNK_WAIT_MS;
       waited += WAIT_STEP_MS)
    std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_STEP_MS));  // real time, not the frame clock
  // Reached when the sink plays, when the decoder thread has ended, or after 125 waits of 16 ms.
  sink->SetVolume(left, right);
  DSLsetName(ch, name);
  return 1;
}

int OGGstop(int ch) { return both(ch) && OggChannelStream[ch]->Stop(); }

int OGGsetLoop(int ch, int32_t loopStart, int32_t loopEnd) {
  if (!both(ch)) return 0;
  OggChannelStream[ch]->SetLoopStart(loopStart);
  OggChannelStream[ch]->SetLoopEnd(loopEnd);
  return 1;
}

int OGGsetVolume(int ch, int32_t left, int32_t right) {
  if (both(ch)) OggChannelSink[ch]->SetVolume(left, right);
  return 1;
}

int32_t OGGgetPosition(int ch) { return both(ch) ? OggChannelStream[ch]->GetPosition() : -1; }

int OGGdecodeToSlot(int ch) {
  // No sink is needed here, as the stream writes to the slot itself. -1 means there is no stream,
  // 0 that decoding failed.
  if (!ready() || !valid(ch) || !OggChannelStream[ch]) return -1;
  return OggChannelStream[ch]->DecodeToSlot(ch);
}

int OGGisStreaming(int ch) { return both(ch) && OggChannelStream[ch]->GetState() != 0; }
