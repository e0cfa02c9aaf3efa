#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>

#include "platform/audio.h"
#include "platform/backend.h"

namespace {

struct Notify {
  uint32_t frame;
  int index;
};

struct Buffer {
  bool used = false;
  bool playing = false;
  bool looping = false;
  bool started = false;  // play began and the start position was not announced yet
  PLTAudioFormat fmt{};
  uint32_t block = 0;    // bytes per frame
  uint32_t frames = 0;
  std::vector<uint8_t> data;
  uint64_t pos = 0;      // 32.32 frame position
  uint64_t step = 0;     // 32.32 frames per output frame
  int32_t volume = 0, pan = 0;
  uint32_t gainL = 65536, gainR = 65536;
  Notify notes[PLT_AUDIO_NOTIFY_MAX];
  int noteCount = 0;
  PLTAudioNotifyFn fn = nullptr;
  void* user = nullptr;
};

std::mutex g_lock;
Buffer g_buf[PLT_AUDIO_BUFFERS];
bool g_open = false;
bool g_headless = false;
bool g_sdl = false;  // the open device is SDL's
uint32_t g_headlessRate = 44100;
uint32_t g_rate = 44100;
std::vector<int32_t> g_acc;
uint64_t g_framesOut = 0;
bool g_closing = false;  // the device is being closed: a waiting mixing thread must return

// Signalled, under g_lock, whenever a buffer starts playing or the device closes. Never destroyed: a
// mixing thread may still wait on it when the process exits.
std::condition_variable& playOrClose() {
  static auto* cv = new std::condition_variable;
  return *cv;
}

bool anyPlaying() {
  return std::any_of(std::begin(g_buf), std::end(g_buf), [](const Buffer& b) { return b.used && b.playing; });
}

Buffer* lookup(int id) {
  if (id < 0 || id >= PLT_AUDIO_BUFFERS || !g_buf[id].used) return nullptr;
  return &g_buf[id];
}

void applyGains(Buffer& b) { PLTaudioGains(b.volume, b.pan, &b.gainL, &b.gainR); }

// Announces every position in (from, to] (frames, without wrap).
void fireBetween(Buffer& b, uint32_t from, uint32_t to) {
  for (int i = 0; i < b.noteCount; ++i)
    if (b.notes[i].frame > from && b.notes[i].frame <= to) b.fn(b.user, b.notes[i].index);
}

void fireAt(Buffer& b, uint32_t frame) {
  for (int i = 0; i < b.noteCount; ++i)
    if (b.notes[i].frame == frame) b.fn(b.user, b.notes[i].index);
}

template <int CH, int BITS>
inline void sampleAt(const uint8_t* data, uint32_t f, int32_t* l, int32_t* r) {
  const uint8_t* p = data + size_t(f) * (CH * BITS / 8);
  if constexpr (BITS == 8) {
    *l = (int32_t(p[0]) - 128) << 8;
    *r = CH == 2 ? (int32_t(p[1]) - 128) << 8 : *l;
  } else {
    *l = int16_t(uint16_t(p[0] | p[1] << 8));
    *r = CH == 2 ? int16_t(uint16_t(p[2] | p[3] << 8)) : *l;
  }
}

// Mixes n output frames with linear interpolation; frame f + 1 is read as well. While it lies inside
// the buffer the loop runs without checks; the last frame takes `next` as its neighbour.
template <int CH, int BITS, bool LAST>
inline uint64_t mixLoop(const uint8_t* data, int32_t* __restrict acc, uint32_t n, uint64_t pos, uint64_t step,
                        int64_t gl, int64_t gr, uint32_t frames, uint32_t next) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t f = uint32_t(pos >> 32);
    uint32_t f1 = f + 1;
    if constexpr (LAST) f1 = f1 < frames ? f1 : next;
    int32_t t = int32_t((pos >> 16) & 0xFFFF);
    int32_t l0, r0, l1, r1;
    sampleAt<CH, BITS>(data, f, &l0, &r0);
    sampleAt<CH, BITS>(data, f1, &l1, &r1);
    l0 += ((l1 - l0) * t) >> 16;
    r0 += ((r1 - r0) * t) >> 16;
    acc[2 * i] += int32_t((l0 * gl) >> 16);
    acc[2 * i + 1] += int32_t((r0 * gr) >> 16);
    pos += step;
  }
  return pos;
}

// A buffer at the device rate on a whole frame: plain copies at the gains, no interpolation.
template <int CH, int BITS>
void mixSameRate(const uint8_t* data, int32_t* __restrict acc, uint32_t n, uint32_t first, int32_t gl, int32_t gr) {
  for (uint32_t i = 0; i < n; ++i) {
    int32_t l, r;
    sampleAt<CH, BITS>(data, first + i, &l, &r);
    acc[2 * i] += (l * gl) >> 16;
    acc[2 * i + 1] += (r * gr) >> 16;
  }
}

template <int CH, int BITS>
void mixRun(Buffer& b, int32_t* acc, uint32_t n, uint32_t next) {
  if (b.step == (uint64_t(1) << 32) && uint32_t(b.pos) == 0 && b.gainL < 65536 + 1 && b.gainR < 65536 + 1) {
    // n never runs past the end of the buffer (the caller stops there).
    mixSameRate<CH, BITS>(b.data.data(), acc, n, uint32_t(b.pos >> 32), int32_t(b.gainL), int32_t(b.gainR));
    b.pos += uint64_t(n) << 32;
    return;
  }
  const uint64_t lastSafe = b.frames >= 2 ? (uint64_t(b.frames - 1) << 32) - 1 : 0;
  uint32_t safe = 0;
  if (b.frames >= 2 && b.pos <= lastSafe) safe = uint32_t(std::min<uint64_t>(n, (lastSafe - b.pos) / b.step + 1));
  b.pos = mixLoop<CH, BITS, false>(b.data.data(), acc, safe, b.pos, b.step, b.gainL, b.gainR, b.frames, next);
  b.pos = mixLoop<CH, BITS, true>(b.data.data(), acc + 2 * safe, n - safe, b.pos, b.step, b.gainL, b.gainR, b.frames,
                                  next);
}

using RunFn = void (*)(Buffer&, int32_t*, uint32_t, uint32_t);
RunFn runFor(const Buffer& b) {
  static const RunFn table[2][2] = {{mixRun<1, 8>, mixRun<1, 16>}, {mixRun<2, 8>, mixRun<2, 16>}};
  return table[b.fmt.channels - 1][b.fmt.bits == 16];
}

void mixBuffer(Buffer& b, int32_t* acc, uint32_t frames) {
  if (b.started) {
    b.started = false;
    fireAt(b, uint32_t(b.pos >> 32));
  }
  const RunFn run = runFor(b);
  const uint64_t end = uint64_t(b.frames) << 32;
  while (frames && b.playing) {
    // Output frames until the position reaches the end of the buffer.
    uint64_t left = end - b.pos;
    uint64_t n64 = (left + b.step - 1) / b.step;
    uint32_t n = uint32_t(std::min<uint64_t>(n64, frames));
    uint32_t from = uint32_t(b.pos >> 32);
    run(b, acc, n, b.looping ? 0 : b.frames - 1);
    acc += 2 * n;
    frames -= n;
    if (b.pos < end) {
      fireBetween(b, from, uint32_t(b.pos >> 32));
      continue;
    }
    fireBetween(b, from, b.frames - 1);
    if (b.looping) {
      b.pos -= end;
      while (b.pos >= end) b.pos -= end;
      fireAt(b, 0);
      fireBetween(b, 0, uint32_t(b.pos >> 32));
    } else {
      b.playing = false;
      b.pos = 0;
    }
  }
}

}  // namespace

uint32_t PLTaudioGain(int32_t mB) {
  if (mB <= -10000) return 0;
  if (mB >= 0) return 65536;
  return uint32_t(std::lround(65536.0 * std::pow(10.0, mB / 2000.0)));
}

void PLTaudioGains(int32_t volume, int32_t pan, uint32_t* left, uint32_t* right) {
  uint32_t g = PLTaudioGain(volume);
  uint32_t l = pan > 0 ? PLTaudioGain(-pan) : 65536;
  uint32_t r = pan < 0 ? PLTaudioGain(pan) : 65536;
  *left = uint32_t((uint64_t(g) * l) >> 16);
  *right = uint32_t((uint64_t(g) * r) >> 16);
}

int PLTaudioOpen() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_open) return 1;
  for (Buffer& b : g_buf) b = Buffer{};
  g_framesOut = 0;
  g_rate = g_headlessRate;
  if (!g_headless && !PLTisHeadless()) {
    g_lock.unlock();  // the SDL callback takes the lock as soon as the device runs
    uint32_t rate = 0;
    int ok = PLTaudioSdlOpen(&rate);
    g_lock.lock();
    if (!ok) return 0;
    g_rate = rate;
    g_sdl = true;
  }
  g_open = true;
  return 1;
}

void PLTaudioClose() {
  bool sdl;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_open) return;
    sdl = g_sdl;
    for (Buffer& b : g_buf) b.playing = false;
    // SDL takes its device lock, which it holds around the callback, before it stops the thread.
    g_closing = true;
    playOrClose().notify_all();
  }
  if (sdl) PLTaudioSdlClose();
  std::lock_guard<std::mutex> hold(g_lock);
  for (Buffer& b : g_buf) b = Buffer{};
  g_open = false;
  g_sdl = false;
  g_closing = false;
}

int PLTaudioIsOpen() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_open;
}

uint32_t PLTaudioDeviceRate() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_rate;
}

int PLTaudioCreate(const PLTAudioFormat& fmt, uint32_t bytes) {
  if ((fmt.channels != 1 && fmt.channels != 2) || (fmt.bits != 8 && fmt.bits != 16) || fmt.rate == 0 ||
      fmt.rate > 192000)
    return -1;
  uint32_t block = fmt.channels * fmt.bits / 8;
  if (bytes < block) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_open) return -1;
  for (int id = 0; id < PLT_AUDIO_BUFFERS; ++id) {
    Buffer& b = g_buf[id];
    if (b.used) continue;
    b = Buffer{};
    try {
      b.data.assign(bytes, fmt.bits == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
      b = Buffer{};
      return -1;  // a size no memory holds (a hostile header) is a failed create, not a crash
    }
    b.used = true;
    b.fmt = fmt;
    b.block = block;
    b.frames = bytes / block;
    b.step = (uint64_t(fmt.rate) << 32) / g_rate;
    return id;
  }
  return -1;
}

void PLTaudioRelease(int id) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Buffer* b = lookup(id)) *b = Buffer{};
}

uint32_t PLTaudioWrite(int id, uint32_t offset, const void* src, uint32_t bytes) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  uint32_t size = b ? uint32_t(b->data.size()) : 0;
  if (!b || offset >= size) return 0;
  uint32_t first = std::min(bytes, size - offset);
  uint32_t second = std::min(bytes - first, offset);
  std::memcpy(b->data.data() + offset, src, first);
  std::memcpy(b->data.data(), static_cast<const uint8_t*>(src) + first, second);
  return first + second;
}

int PLTaudioPlay(int id, int looping) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b) return 0;
  b->looping = looping != 0;
  if (!b->playing) b->started = true;
  b->playing = true;
  playOrClose().notify_all();
  return 1;
}

int PLTaudioStop(int id) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b) return 0;
  b->playing = false;
  b->started = false;
  return 1;
}

int PLTaudioSetPosition(int id, uint32_t byteOffset) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b) return 0;
  uint32_t f = byteOffset / b->block;
  b->pos = uint64_t(f < b->frames ? f : 0) << 32;
  return 1;
}

int PLTaudioGetStatus(int id, uint32_t* cursor, int* playing) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b) return 0;
  if (cursor) *cursor = uint32_t(b->pos >> 32) * b->block;
  if (playing) *playing = b->playing;
  return 1;
}

int PLTaudioSetVolume(int id, int32_t mB) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b || mB > 0 || mB < -10000) return 0;
  b->volume = mB;
  applyGains(*b);
  return 1;
}

int PLTaudioSetPan(int id, int32_t mB) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b || mB > 10000 || mB < -10000) return 0;
  b->pan = mB;
  applyGains(*b);
  return 1;
}

int PLTaudioSetNotify(int id, const uint32_t* offsets, int count, PLTAudioNotifyFn fn, void* user) {
  std::lock_guard<std::mutex> hold(g_lock);
  Buffer* b = lookup(id);
  if (!b || count < 0 || count > PLT_AUDIO_NOTIFY_MAX || (count && !fn)) return 0;
  for (int i = 0; i < count; ++i)
    if (offsets[i] >= b->data.size()) return 0;
  b->noteCount = count;
  for (int i = 0; i < count; ++i) b->notes[i] = Notify{offsets[i] / b->block, i};
  b->fn = fn;
  b->user = user;
  return 1;
}

namespace {

void mixLocked(int16_t* out, uint32_t frames) {
  g_framesOut += frames;
  // Nothing playing (a game that waits in silence): the device gets silence without a mixing pass.
  if (!anyPlaying()) {
    std::memset(out, 0, size_t(frames) * 2 * sizeof *out);
    return;
  }
  g_acc.assign(size_t(frames) * 2, 0);
  for (Buffer& b : g_buf)
    if (b.used && b.playing) mixBuffer(b, g_acc.data(), frames);
  for (size_t i = 0; i < g_acc.size(); ++i) out[i] = int16_t(std::clamp(g_acc[i], -32768, 32767));
}

}  // namespace

void PLTaudioMix(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> hold(g_lock);
  mixLocked(out, frames);
}

void PLTaudioMixOncePlaying(int16_t* out, uint32_t frames) {
  std::unique_lock<std::mutex> hold(g_lock);
  // Only a play starts a non-silent mix or a notification: every other change waits for the next play.
  playOrClose().wait(hold, [] { return g_closing || anyPlaying(); });
  mixLocked(out, frames);
}

uint64_t PLTaudioFramesOut() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_framesOut;
}

void PLTaudioSelectHeadless(int on, uint32_t rate) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_headless = on != 0;
  g_headlessRate = rate ? rate : 44100;
}
