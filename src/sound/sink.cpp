/*
 * Feeds PCM to one sound slot and keeps count of the segments it has free. Write takes a free
 * segment and copies data in; the mixing thread's callback queues a note for each segment
 * position, and notifyLoop turns the note into a release. Write, Stop and SetVolume do nothing
 * until Create has succeeded. Stop and an underrun both bump epoch_, so notes queued before them
 * are ignored.
 */
#include "sound/sink.h"

#include <algorithm>

#include "sound/dsl.h"

namespace {
enum : uint32_t { NOTE_SEGMENT = 1 };
}

StreamSink::~StreamSink() {
  Stop();
  Destroy();
}

void StreamSink::resetRing() {
  sem_.reset(SEGMENTS, SEGMENTS);
  segment_ = 0;
  writeOffset_ = 0;
  firstNote_ = 1;
}

int StreamSink::Create(int, const SinkFormat& format) {
  if (state_.load() != -1 || format.segmentBytes == 0) return 0;
  // A rate other than 11025, 22050 or 16000 takes code 2.
  uint8_t rate = format.rate == 11025 ? 0 : format.rate == 22050 ? 1 : format.rate == 16000 ? 10 : 2;
  DSLsetFormat(slot, rate, format.channels == 1 ? 0 : 1, format.bits == 8 ? 0 : 1, SEGMENTS * format.segmentBytes);
  auto fail = [&] {
    DSLsetFlag(slot, DSL_STREAMING, 0);
    DSLstop(slot);
    state_.store(-1);
    return 0;
  };
  if (!DSLcreateStream(slot)) return fail();
  state_.store(0);
  DSLsetFlag(slot, DSL_STREAMING, 1);
  {
    std::lock_guard<std::mutex> hold(m_);
    resetRing();
    ringBytes_ = SEGMENTS * format.segmentBytes;
    playing_.store(0);
  }
  notes_.open();
  notifier_ = std::thread(&StreamSink::notifyLoop, this);
  uint32_t offsets[SEGMENTS];
  for (int k = 0; k < SEGMENTS; ++k) offsets[k] = uint32_t(k) * format.segmentBytes;
  if (!DSLsetNotify(slot, offsets, SEGMENTS, &StreamSink::onNotify, this)) {
    notes_.close();
    notifier_.join();
    return fail();
  }
  return 1;
}

int StreamSink::Destroy() {
  if (state_.load() != 0) return 0;
  DSLsetNotify(slot, nullptr, 0, nullptr, nullptr);  // no callback runs after this
  DSLsetFlag(slot, DSL_STREAMING, 0);
  DSLstop(slot);
  // notifyLoop ends once its queue is closed; without this the join below would not return.
  notes_.close();
  sem_.stop();
  if (notifier_.joinable()) notifier_.join();
  playing_.store(0);
  state_.store(-1);
  return 1;
}

// Mixing thread, mixer locked: only hands the event to the notifier thread.
void StreamSink::onNotify(void* user, int index) {
  auto* sink = static_cast<StreamSink*>(user);
  sink->notes_.send(NOTE_SEGMENT | uint32_t(index) << 8, int32_t(sink->epoch_.load()));
}

void StreamSink::notifyLoop() {
  SndCommand note;
  while (notes_.take(&note, true)) {
    std::lock_guard<std::mutex> hold(m_);
    if (uint32_t(note.value) != epoch_.load()) continue;  // from before a stop
    // The first note after a start comes as the cursor enters segment 0, before anything was
    // played, so it frees nothing.
    if (!firstNote_) {
      int32_t before = sem_.release();
      // 7 free before this release means all 8 are free now.
      if (before == SEGMENTS - 1) {
        // Every segment has been played: rest at the start until the next write.
        DSLhalt(slot);
        epoch_.fetch_add(1);
        segment_ = 0;
        writeOffset_ = 0;
        playing_.store(0);
        firstNote_ = 1;
        continue;
      }
    }
    firstNote_ = 0;
  }
}

int StreamSink::Write(const void* data, uint32_t bytes) {
  if (state_.load() != 0) return 0;
  // Wait before taking the lock: notifyLoop needs m_ to release a segment, so waiting inside it
  // would deadlock.
  if (!sem_.acquire()) return 0;
  std::lock_guard<std::mutex> hold(m_);
  DSLwriteStream(slot, writeOffset_, data, bytes);
  segment_ = (segment_ + 1) % SEGMENTS;
  // With 1000-byte segments the ring holds 8000 bytes, so 7000 + 1000 wraps to 0.
  writeOffset_ = uint32_t((uint64_t(writeOffset_) + bytes) % ringBytes_);
  // The first write after Create, Stop or an underrun starts playback, once its data is in place.
  if (!playing_.load()) {
    DSLplay(slot, DSL_PLAY_LOOP);
    DSLsetFlag(slot, DSL_STREAMING, 1);
    playing_.store(1);
    applyVolume();
  }
  return 1;
}

int StreamSink::Stop() {
  if (state_.load() != 0) return 0;
  std::lock_guard<std::mutex> hold(m_);
  playing_.store(0);
  DSLsetFlag(slot, DSL_STREAMING, 0);
  DSLhalt(slot);
  epoch_.fetch_add(1);
  // An empty ring again, so the next write never waits for a segment that will not play.
  resetRing();
  return 1;
}

void StreamSink::applyVolume() {
  DSLsetVolume(slot, std::max(left_, right_));
  DSLsetPan(slot, right_ - left_);
}

int StreamSink::SetVolume(int32_t left, int32_t right) {
  if (state_.load() != 0) return 0;
  std::lock_guard<std::mutex> hold(m_);
  left_ = left;
  right_ = right;
  applyVolume();
  return 0;
}
