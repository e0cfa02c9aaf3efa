#pragma once
// One Ogg Vorbis file played from memory: streamed in real time by a decoder thread of its own
// into a StreamSink, or decoded whole into a sound slot. Streams come from a factory of 33.
//
// The main thread controls a running stream only by posting commands to its thread and waiting
// until each is handled; it joins the thread before it touches the vorbisfile record again.
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "files/fileio.h"
#include "sound/sink.h"
#include "sound/sync.h"

using OggStreamNotifyFn = int (*)(int code, int32_t param, uintptr_t user);

enum : uint32_t {
  OGG_CMD_STOP = 0x8000, OGG_CMD_PAUSE = 0x8001, OGG_CMD_RESUME = 0x8002, OGG_CMD_SEEK = 0x8003,
  OGG_CMD_LOOP_START = 0x8004, OGG_CMD_LOOP_END = 0x8005,
};
enum : int32_t { OGG_STOPPED = 0, OGG_PLAYING = 1, OGG_PAUSED = 2 };

class OggStreamBase {
 public:
  virtual ~OggStreamBase() = default;
  // Host operations (the object is not used).
  virtual const char* SetHostWindow(void* window, const char* caption) = 0;
  virtual void SetHostPaths(const char* base, const char* alternate, int flag) = 0;
  virtual int SetPackScrambleMode(int mode) = 0;
  virtual uint32_t SetPackScrambleKey(uint32_t key) = 0;
  virtual int SetSaveScrambleMode(int mode) = 0;
  virtual uint32_t SetSaveScrambleKey(uint32_t key) = 0;
  virtual int HostReserved7(int a, int b) = 0;
  virtual void HostReserved8(int a) = 0;
  virtual int FileExists(const char* name) = 0;
  // The stream.
  virtual int SetSink(StreamSinkBase* sink) = 0;
  virtual int SetCallback(OggStreamNotifyFn fn, uintptr_t user) = 0;
  virtual int Open(const char* name, int reserved) = 0;
  virtual int Close() = 0;
  virtual int GetState() = 0;
  virtual int Play() = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual int Resume() = 0;
  virtual int32_t GetPosition() = 0;
  virtual int Seek(int32_t sample) = 0;
  virtual int SetVolume(int32_t left, int32_t right) = 0;
  virtual int SetLoopStart(int32_t sample) = 0;
  virtual int SetLoopEnd(int32_t sample) = 0;
  virtual int DecodeToSlot(int slot) = 0;
};

// Host services the streams reach (the file layer by default; tests replace them).
struct OggHostHooks {
  void (*setHost)(void* window, const char* caption) = nullptr;
  int (*exists)(const char* name) = FILresourceExists;
  int (*load)(const char* name, std::vector<uint8_t>& out) = FILloadWhole;
};
extern OggHostHooks OggHost;

class OggStream final : public OggStreamBase {
 public:
  enum : uint32_t { PCM_CAPACITY = 0x40000, CHUNK = 0x10000, READ = 8192 };
  explicit OggStream(int index) : factoryIndex_(index) {}
  ~OggStream() override;

  const char* SetHostWindow(void* window, const char* caption) override;
  void SetHostPaths(const char*, const char*, int) override {}
  int SetPackScrambleMode(int mode) override { return mode; }
  uint32_t SetPackScrambleKey(uint32_t key) override { return key; }
  int SetSaveScrambleMode(int mode) override { return mode; }
  uint32_t SetSaveScrambleKey(uint32_t key) override { return key; }
  int HostReserved7(int, int) override { return 0; }
  void HostReserved8(int) override {}
  int FileExists(const char* name) override;

  int SetSink(StreamSinkBase* sink) override;
  int SetCallback(OggStreamNotifyFn fn, uintptr_t user) override;
  int Open(const char* name, int reserved) override;
  int Close() override;
  int GetState() override { return state_.load(); }
  int Play() override;
  int Stop() override;
  int Pause() override;
  int Resume() override;
  int32_t GetPosition() override;
  int Seek(int32_t sample) override;
  int SetVolume(int32_t left, int32_t right) override;
  int SetLoopStart(int32_t sample) override;
  int SetLoopEnd(int32_t sample) override;
  int DecodeToSlot(int slot) override;

  int factoryIndex() const { return factoryIndex_; }
  // The decoder thread is still running (it may have ended by itself and wait to be joined).
  bool threadRunning() const { return running_.load(); }
  int32_t loopStart() const { return loopStart_; }
  int32_t loopEnd() const { return loopEnd_; }

  // vorbisfile callbacks over the memory image.
  static size_t readCb(void* buffer, size_t size, size_t count, void* stream);
  static int seekCb(void* stream, ogg_int64_t offset, int whence);
  static int closeCb(void* stream);
  static long tellCb(void* stream);

 private:
  void threadMain();
  bool handle(const SndCommand& cmd);  // false when the stream stopped
  bool pollCommands();                  // non-blocking check, then wait while paused
  void stopInThread(bool stopSink);
  void seekInThread(int32_t sample);
  void applyLoopStart(int32_t v);
  void applyLoopEnd(int32_t v);
  void notify(int code, int32_t param);
  void join();
  bool flushSilence();

  int factoryIndex_;
  std::vector<uint8_t> image_;
  bool hasImage_ = false;
  uint32_t readPos_ = 0;
  uint32_t start_ = 0, end_ = 0;
  int64_t decoded_ = 0;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<int32_t> state_{OGG_STOPPED};
  std::atomic<int32_t> position_{-1};
  OggStreamNotifyFn fn_ = nullptr;
  uintptr_t user_ = 0;
  StreamSinkBase* sink_ = nullptr;
  int sinkCreated_ = 0;
  std::vector<uint8_t> pcm_;
  uint32_t buffered_ = 0;
  uint32_t chunk_ = CHUNK;
  int32_t loopStart_ = -1, loopEnd_ = -1;
  SndCmdQueue queue_;
  OggVorbis_File vf_{};
  bool vfOpen_ = false;
  bool ended_ = false;
};

int OGGfactoryInit();
OggStream* OGGfactoryCreate();
void OGGfactoryDestroy(OggStreamBase* stream);
void OGGfactoryDestroyAll();
