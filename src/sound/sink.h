#pragma once
// The streaming sink: the streaming buffer of one sound slot used as a ring of 8 segments,
// played looping. The writer (an Ogg decoder thread) waits on a counting semaphore of free
// segments; the notifier thread releases one each time the play cursor leaves a segment, and
// stops and rewinds the buffer when every segment has been played (an underrun).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sound/sync.h"

struct SinkFormat {
  uint32_t channels, bits, rate, segmentBytes;
};

class StreamSinkBase {
 public:
  virtual ~StreamSinkBase() = default;
  virtual int Create(int reserved, const SinkFormat& format) = 0;
  virtual int Destroy() = 0;
  virtual int Write(const void* data, uint32_t bytes) = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual int Resume() = 0;
  virtual int SetVolume(int32_t left, int32_t right) = 0;
  virtual int GetSegmentCount() = 0;
};

class StreamSink final : public StreamSinkBase {
 public:
  enum : int { SEGMENTS = 8 };
  StreamSink() = default;
  ~StreamSink() override;
  int Create(int reserved, const SinkFormat& format) override;
  int Destroy() override;
  int Write(const void* data, uint32_t bytes) override;
  int Stop() override;
  int Pause() override { return 0; }
  int Resume() override { return 0; }
  int SetVolume(int32_t left, int32_t right) override;
  int GetSegmentCount() override { return SEGMENTS; }

  // Writes give up instead of waiting for a free segment until the ring is reset (the owner is
  // stopping).
  void InterruptWrite() { sem_.interrupt(); }
  int playing() { return playing_.load(); }
  int created() { return state_.load() == 0; }
  int32_t freeSegments() { return sem_.count(); }

  int slot = 0;  // the sound slot (equal to the Ogg channel); set by the owner before Create

 private:
  static void onNotify(void* user, int index);
  void notifyLoop();
  void resetRing();
  void applyVolume();

  std::mutex m_;  // segment index, write offset, playing flag, volumes, first flag
  SndSemaphore sem_;
  SndCmdQueue notes_;
  std::thread notifier_;
  std::atomic<int> state_{-1};
  std::atomic<int> playing_{0};
  std::atomic<uint32_t> epoch_{0};  // bumped whenever the buffer is stopped: older notes are stale
  int firstNote_ = 1;
  int segment_ = 0;
  uint32_t writeOffset_ = 0;
  uint32_t ringBytes_ = 0;
  int32_t left_ = 0, right_ = 0;
};
