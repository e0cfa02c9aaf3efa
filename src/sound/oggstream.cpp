/*
 * Decodes an Ogg Vorbis image held in memory, either chunk by chunk into a sink from a thread of
 * its own or, with DecodeToSlot, whole into a sound slot. Open loads the image and opens vf_ over
 * it through the callbacks; Play then starts threadMain, which fills pcm_, writes chunks to the
 * sink and polls the command queue between them. While that thread runs it owns vf_, the buffer
 * and the loop points, so the main thread posts commands; once it has stopped, the main thread
 * joins it and works on them directly. Sink, callback and an open image must be in place before
 * Play.
 */
#include "sound/oggstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "sound/dsl.h"

OggHostHooks OggHost;

namespace {

// Room for the 32 channel streams and the master stream.
OggStream* g_streams[33];
// Shared by all streams: a later SetHostWindow overwrites the text behind an earlier returned
// pointer. Captions are cut to 259 bytes.
char g_caption[260];

int32_t totalOf(OggVorbis_File* vf, bool open) {
  // A negative error code from ov_pcm_total ends up as 0, and longer totals are cut to fit 32-bit
  // sample positions.
  ogg_int64_t t = open ? ov_pcm_total(vf, -1) : 0;
  return int32_t(std::clamp<ogg_int64_t>(t, 0, INT32_MAX));
}

const ov_callbacks kCallbacks = {OggStream::readCb, OggStream::seekCb, OggStream::closeCb, OggStream::tellCb};

}  // namespace

// --- vorbisfile callbacks -------------------------------------------------------------------

size_t OggStream::readCb(void* buffer, size_t size, size_t count, void* stream) {
  auto* s = static_cast<OggStream*>(stream);
  if (!s || !s->hasImage_ || size == 0) return 0;
  // This cannot wrap, because the copy below and the clamp in seekCb keep readPos_ within the
  // image.
  size_t left = s->image_.size() - s->readPos_;
  size_t n = std::min(size * count, left);
  std::memcpy(buffer, s->image_.data() + s->readPos_, n);
  s->readPos_ += uint32_t(n);
  return n / size;
}

int OggStream::seekCb(void* stream, ogg_int64_t offset, int whence) {
  auto* s = static_cast<OggStream*>(stream);
  if (!s || !s->hasImage_) return -1;
  int64_t size = int64_t(s->image_.size()), target;
  switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = int64_t(s->readPos_) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
  }
  // A target outside the image is moved to its nearest end and still counts as success.
  s->readPos_ = uint32_t(std::clamp<int64_t>(target, 0, size));
  return 0;
}

// Nothing is released here: the image belongs to the stream and outlives ov_clear, until Close.
int OggStream::closeCb(void* stream) { return stream ? 0 : -1; }

long OggStream::tellCb(void* stream) {
  auto* s = static_cast<OggStream*>(stream);
  return s ? long(s->readPos_) : -1;
}

// --- host operations ------------------------------------------------------------------------

const char* OggStream::SetHostWindow(void* window, const char* caption) {
  std::snprintf(g_caption, sizeof g_caption, "%s", caption ? caption : "");
  if (OggHost.setHost) OggHost.setHost(window, g_caption);
  return g_caption;
}

int OggStream::FileExists(const char* name) { return OggHost.exists && name && OggHost.exists(name); }

// --- main-thread operations -----------------------------------------------------------------

OggStream::~OggStream() {
  Close();
  join();
  if (vfOpen_) ov_clear(&vf_);
  vfOpen_ = false;
}

void OggStream::join() {
  // A stopped state alone does not free the decoder's fields: stopInThread stores it before
  // threadMain clears vf_ and drains the queue. That is why the main-thread operations join before
  // they touch them.
  if (thread_.joinable()) thread_.join();
}

int OggStream::SetSink(StreamSinkBase* sink) {
  if (state_.load() != OGG_STOPPED) return 0;
  join();
  sink_ = sink;
  return 1;
}

int OggStream::SetCallback(OggStreamNotifyFn fn, uintptr_t user) {
  if (state_.load() != OGG_STOPPED) return 0;
  join();
  fn_ = fn;
  user_ = user;
  return 1;
}

int OggStream::Open(const char* name, int) {
  if (hasImage_) return 0;
  join();
  image_.clear();
  if (!name || !OggHost.load || !OggHost.load(name, image_) || image_.empty()) {
    image_.clear();
    return 0;
  }
  // Set before ov_open_callbacks, since readCb and seekCb refuse to work without an image.
  hasImage_ = true;
  start_ = readPos_ = 0;
  end_ = uint32_t(image_.size());
  decoded_ = 0;
  pcm_.assign(PCM_CAPACITY, 0);
  buffered_ = 0;
  chunk_ = CHUNK;
  if (ov_open_callbacks(this, &vf_, nullptr, 0, kCallbacks) < 0) {
    std::memset(&vf_, 0, sizeof vf_);
    Close();
    return 0;
  }
  vfOpen_ = true;
  return 1;
}

int OggStream::Close() {
  if (!hasImage_) return 0;
  Stop();
  join();  // the thread may have ended by itself: it owns the record until it is joined
  image_.clear();
  image_.shrink_to_fit();
  hasImage_ = false;
  if (vfOpen_) ov_clear(&vf_);
  std::memset(&vf_, 0, sizeof vf_);
  vfOpen_ = false;
  return 1;
}

int OggStream::Play() {
  join();
  // One Open serves one run: threadMain clears the decoder when it ends, so another Play returns 0
  // until Close and Open have been called.
  if (state_.load() != OGG_STOPPED || !sink_ || !fn_ || !vfOpen_) return 0;
  readPos_ = start_;
  decoded_ = 0;
  pcm_.assign(PCM_CAPACITY, 0);
  buffered_ = 0;
  sinkCreated_ = 0;
  ended_ = false;
  // The queue exists and the state reads "playing" before Play returns: a Stop at once is seen.
  queue_.open();
  state_.store(OGG_PLAYING);
  // Set before the thread exists, so a caller polling threadRunning() does not take a thread that
  // has not begun for one that has ended.
  running_.store(true);
  try {
    thread_ = std::thread(&OggStream::threadMain, this);
  } catch (const std::system_error&) {
    running_.store(false);
    state_.store(OGG_STOPPED);
    queue_.close();
    return 0;
  }
  return 1;
}

int OggStream::Stop() {
  if (state_.load() != OGG_STOPPED) {
    if (auto* sink = dynamic_cast<StreamSink*>(sink_)) sink->InterruptWrite();
    // The thread takes commands between writes, so the join below lasts at least until the current
    // Write returns.
    queue_.post(OGG_CMD_STOP, 0);
  }
  join();
  return 1;
}

int OggStream::Pause() {
  if (state_.load() == OGG_PLAYING) queue_.post(OGG_CMD_PAUSE, 0);
  return 1;
}

int OggStream::Resume() {
  if (state_.load() == OGG_PAUSED) queue_.post(OGG_CMD_RESUME, 0);
  return 1;
}

int32_t OggStream::GetPosition() {
  int32_t s = state_.load();
  return s == OGG_PLAYING || s == OGG_PAUSED ? position_.load() : -1;
}

int OggStream::Seek(int32_t sample) {
  int32_t s = state_.load();
  if (s != OGG_PLAYING && s != OGG_PAUSED) return 0;
  return queue_.post(OGG_CMD_SEEK, sample);
}

int OggStream::SetVolume(int32_t left, int32_t right) { return sink_ ? sink_->SetVolume(left, right) : 0; }

int OggStream::SetLoopStart(int32_t sample) {
  // A running decoder thread owns vf_ and the loop points, so the change is queued for it.
  if (state_.load() != OGG_STOPPED) return queue_.post(OGG_CMD_LOOP_START, sample);
  join();
  applyLoopStart(sample);
  return 1;
}

int OggStream::SetLoopEnd(int32_t sample) {
  if (state_.load() != OGG_STOPPED) return queue_.post(OGG_CMD_LOOP_END, sample);
  join();
  applyLoopEnd(sample);
  return 1;
}

int OggStream::DecodeToSlot(int slot) {
  join();
  if (state_.load() != OGG_STOPPED || !vfOpen_) return 0;
  vorbis_info* vi = ov_info(&vf_, -1);
  int code = vi ? DSLcodeFromRate(uint32_t(vi->rate)) : -1;
  if (code < 0) return 0;
  const uint32_t channels = uint32_t(vi->channels);
  // Samples times channels times two bytes, in 64 bits so that the limit below can be tested:
  // 441000 stereo samples give 1764000 bytes.
  const uint64_t length = uint64_t(totalOf(&vf_, true)) * channels * 2;
  if (length == 0 || length > 0x7FFFFFFF) return 0;
  DSLsetFormat(slot, uint8_t(code), channels == 1 ? 0 : 1, 1, uint32_t(length));
  if (!DSLcreateStream(slot)) {
    DSLsetFlag(slot, DSL_STREAMING, 0);
    return 0;
  }
  DSLsetFlag(slot, DSL_STREAMING, 1);
  readPos_ = start_;
  ov_pcm_seek_page(&vf_, 0);
  uint64_t done = 0;
  int bitstream = 0;
  long got;
  while (done < length &&
         (got = ov_read(&vf_, reinterpret_cast<char*>(pcm_.data()), READ, 0, 2, 1, &bitstream)) > 0) {
    uint32_t n = uint32_t(std::min<uint64_t>(uint64_t(got), length - done));  // never wrap over the start
    DSLwriteStream(slot, uint32_t(done), pcm_.data(), n);
    done += n;
  }
  // Decoding may stop short of the stated length, at the end of the data or on an error; the rest
  // of the slot is filled with silence.
  std::fill(pcm_.begin(), pcm_.end(), 0);
  while (done < length) {
    uint32_t n = uint32_t(std::min<uint64_t>(PCM_CAPACITY, length - done));
    DSLwriteStream(slot, uint32_t(done), pcm_.data(), n);
    done += n;
  }
  return 1;
}

// --- loop rules (main thread while stopped, else the decoder thread) ------------------------

void OggStream::applyLoopStart(int32_t v) {
  // A negative start turns looping off, while a start past the end of the file is cut to the
  // total.
  loopStart_ = v >= 0 ? std::min(v, totalOf(&vf_, vfOpen_)) : -1;
  // Keeps start <= end by raising the end: start 5000 with end 3000 gives 5000..5000, an empty
  // loop, at which threadMain ends the stream.
  if (loopStart_ >= 0 && loopEnd_ >= 0 && loopStart_ > loopEnd_) loopEnd_ = loopStart_;
}

void OggStream::applyLoopEnd(int32_t v) {
  int32_t total = totalOf(&vf_, vfOpen_);
  // A negative end means the end of the file.
  loopEnd_ = v >= 0 ? std::min(v, total) : total;
  if (loopStart_ >= 0 && loopEnd_ >= 0 && loopStart_ > loopEnd_) loopEnd_ = loopStart_;
}

// --- decoder thread -------------------------------------------------------------------------

void OggStream::notify(int code, int32_t param) {
  // Runs on the decoder thread, so the callback must not call Stop, Close or another operation
  // that joins: a thread cannot join itself.
  if (fn_) fn_(code, param, user_);
}

void OggStream::stopInThread(bool stopSink) {
  if (sink_) {
    if (stopSink) sink_->Stop();
    sink_->Destroy();
  }
  // Stored before the notice, so the callback already finds the stream stopped.
  state_.store(OGG_STOPPED);
  notify(2, 0);
}

void OggStream::seekInThread(int32_t sample) {
  if (sample < 0) sample = 0;
  if (sink_) sink_->Stop();
  readPos_ = start_;
  decoded_ = 0;
  buffered_ = 0;  // what was decoded before the seek must not play after it
  // The data may have run out while chunks still wait in pcm_; clearing this lets decoding go on
  // from the new place.
  ended_ = false;
  ov_pcm_seek(&vf_, sample);
  position_.store(int32_t(ov_pcm_tell(&vf_)));
  notify(2, sample);
}

bool OggStream::handle(const SndCommand& cmd) {
  switch (cmd.id) {
    case OGG_CMD_STOP:
      if (state_.load() != OGG_STOPPED) stopInThread(true);
      break;
    case OGG_CMD_PAUSE:
      if (sink_) sink_->Pause();
      state_.store(OGG_PAUSED);
      break;
    case OGG_CMD_RESUME:
      if (sink_) sink_->Resume();
      state_.store(OGG_PLAYING);
      break;
    case OGG_CMD_SEEK: seekInThread(cmd.value); break;
    case OGG_CMD_LOOP_START: applyLoopStart(cmd.value); break;
    case OGG_CMD_LOOP_END: applyLoopEnd(cmd.value); break;
    default: break;
  }
  queue_.done(cmd);
  return state_.load() != OGG_STOPPED;
}

bool OggStream::pollCommands() {
  SndCommand cmd;
  // While playing, at most one command is taken per call, so decoding is not held up. Once paused,
  // the thread stays in the loop below and decodes nothing until a command changes the state.
  if (queue_.take(&cmd, false)) handle(cmd);
  while (state_.load() == OGG_PAUSED && queue_.take(&cmd, true)) handle(cmd);
  return state_.load() != OGG_STOPPED;
}

// Silence after the last chunk, one segment more than the ring holds, so that every real
// segment is heard; a stop ends it at once.
bool OggStream::flushSilence() {
  // The front of pcm_ can be overwritten, because the main loop leaves on ended_ only when
  // buffered_ is 0.
  std::memset(pcm_.data(), 0, chunk_);
  int n = sink_->GetSegmentCount() + 1;
  for (int i = 0; i < n; ++i) {
    sink_->Write(pcm_.data(), chunk_);
    if (!pollCommands()) return false;
  }
  return true;
}

void OggStream::threadMain() {
  vorbis_info* vi = ov_info(&vf_, -1);
  const uint32_t channels = vi ? uint32_t(vi->channels) : 2, rate = vi ? uint32_t(vi->rate) : 44100;
  const uint32_t frameBytes = channels * 2;
  const int64_t bytesPerSecond = int64_t(rate) * frameBytes;
  const int32_t total = totalOf(&vf_, true);
  notify(2, 0);
  if (readPos_ >= image_.size()) readPos_ = start_;
  ov_pcm_seek_page(&vf_, 0);
  position_.store(0);
  int64_t lastSecond = 0;
  bool sinkFailed = false;
  // The end of the data is not the end of the work: chunks still in pcm_ are written first.
  while (!(ended_ && buffered_ == 0)) {
    // Decodes only when a whole READ fits behind the waiting bytes, so ov_read cannot run past the
    // buffer.
    if (!ended_ && buffered_ + READ <= pcm_.size()) {
      int32_t prev = int32_t(ov_pcm_tell(&vf_));
      int bitstream = 0;
      long got = ov_read(&vf_, reinterpret_cast<char*>(pcm_.data() + buffered_), READ, 0, 2, 1, &bitstream);
      uint32_t samples = got > 0 ? uint32_t(got) / frameBytes : 0;
      int32_t end = loopEnd_ >= 0 ? loopEnd_ : total;
      int32_t pos = int32_t(ov_pcm_tell(&vf_));
      if (got == 0) pos = std::max(pos, end);  // the file ends before its stated length
      if (pos >= end) {
        if (loopStart_ >= 0) {
          // Cuts off what was decoded past the loop end. With end 10000, prev 9800 and 1024
          // samples read, 200 are kept, and the next read overwrites the rest.
          samples = uint32_t(std::clamp<int64_t>(int64_t(end) - prev, 0, samples));
          // An empty loop cannot repeat: the stream ends there instead of spinning.
          if (end - loopStart_ < 1 || ov_pcm_seek(&vf_, loopStart_) < 0) ended_ = true;
          pos = int32_t(ov_pcm_tell(&vf_));
        } else {
          ended_ = true;
        }
      }
      position_.store(pos);
      buffered_ += samples * frameBytes;
      decoded_ += samples * frameBytes;
    }
    // Waits for a full chunk, except at the end of the stream, where the shorter remainder goes
    // out as it is.
    if (ended_ || buffered_ >= chunk_) {
      uint32_t n = std::min(buffered_, chunk_);
      if (n > 0) {
        if (!sinkCreated_) {
          if (!sink_->Create(0, SinkFormat{channels, 16, rate, chunk_})) {
            sinkFailed = true;
            break;
          }
          sinkCreated_ = 1;
        }
        // The bytes leave pcm_ only after a successful write; otherwise the same chunk is tried
        // again after the commands are polled.
        if (sink_->Write(pcm_.data(), n)) {
          std::memmove(pcm_.data(), pcm_.data() + n, buffered_ - n);
          buffered_ -= n;
        }
      }
    }
    // Counts decoded sound, not heard sound, and keeps growing across loops. At 44100 Hz stereo a
    // notice falls due every 176400 bytes.
    int64_t second = bytesPerSecond ? decoded_ / bytesPerSecond : 0;
    if (second != lastSecond) {
      notify(2, 0);
      lastSecond = second;
    }
    if (!pollCommands()) break;
  }
  // Still not stopped here means the sound ran out or the sink could not be created; a stop
  // command has already gone through stopInThread.
  if (state_.load() != OGG_STOPPED) {
    bool stopped = false;
    if (ended_ && !sinkFailed) stopped = !flushSilence();
    if (!stopped) {
      stopInThread(false);
      // Code 1 is sent only when the run ended without a stop command.
      notify(1, 0);
    }
  }
  ov_clear(&vf_);
  std::memset(&vf_, 0, sizeof vf_);
  vfOpen_ = false;
  // Closed before the last drain, so that commands posted after the final poll are still taken and
  // marked done.
  queue_.close();
  SndCommand cmd;
  while (queue_.take(&cmd, false)) handle(cmd);
  state_.store(OGG_STOPPED);  // a pause left in the queue has no thread to hold it
  running_.store(false);
}

// --- factory --------------------------------------------------------------------------------

int OGGfactoryInit() {
  // Forgets the entries without deleting them, so the table must hold no live streams; OGGinit
  // calls this only while its result is 0.
  std::memset(g_streams, 0, sizeof g_streams);
  return 1;
}

OggStream* OGGfactoryCreate() {
  for (int i = 0; i < 33; ++i) {
    if (g_streams[i]) continue;
    g_streams[i] = new (std::nothrow) OggStream(i);
    return g_streams[i];
  }
  return nullptr;
}

void OGGfactoryDestroy(OggStreamBase* stream) {
  if (!stream) return;
  // Only a stream found in the table is deleted; another pointer is ignored.
  for (OggStream*& s : g_streams) {
    if (s != stream) continue;
    delete s;
    s = nullptr;
    return;
  }
}

void OGGfactoryDestroyAll() {
  for (OggStream*& s : g_streams) {
    // Pointers held elsewhere are left dangling, so their holders must clear them.
    delete s;
    s = nullptr;
  }
}
