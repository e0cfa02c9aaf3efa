/*
 * Keeps a record for each sound channel and turns files or streamed PCM into mixer buffers.
 * DSLloadTable reads a file into the slot's image, takes the format from its header, creates a
 * buffer, copies the PCM in and drops the image. A stream instead takes DSLsetFormat, then
 * DSLcreateStream, then repeated DSLwriteStream calls. Buffers exist only between a successful
 * DSLcreate and DSLrelease; outside that span slotAt returns null and the calls that depend on it
 * fail.
 */
#include "sound/dsl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "files/fileio.h"
#include "files/report.h"
#include "sound/names.h"

SoundSlot DSLSlotTable[DSL_SLOTS];
DslWaveFormat DSLPrimaryFormat;
DslLoader DSLload = FILloadWhole;

namespace {

// Recursive because locked functions call each other: DSLcreate calls DSLrelease, which calls
// DSLstopAll, and each takes the lock again.
std::recursive_mutex g_lock;
int g_ready = 0;
void* g_window = nullptr;

using Hold = std::lock_guard<std::recursive_mutex>;

void log(const char* line) { std::fputs(line, stderr); }

// The common gate: null while the device is closed or for an index out of range. The caller must
// hold the lock.
SoundSlot* slotAt(int slot) {
  if (!g_ready || slot < 0 || slot >= DSL_SLOTS) return nullptr;
  return &DSLSlotTable[slot];
}

// Forgets the buffer id without releasing it, so the buffer must be gone already; both callers
// release the device's buffers first.
void clearSlot(SoundSlot& s) {
  std::memset(s.name, 0, sizeof s.name);
  s.buffer = -1;
  s.dataLength = 0;
  s.rateCode = s.channelsM1 = s.bytesM1 = s.sourceKind = 0;
  s.dataOffset = 0;
  s.flags = 0;
  s.image.clear();
  s.image.shrink_to_fit();
}

// clear alone keeps the capacity; shrink_to_fit asks for the memory back, which matters for whole
// sound files.
void freeImage(SoundSlot& s) {
  s.image.clear();
  s.image.shrink_to_fit();
}

// Channels and bytes per sample are stored less one: 1 and 1 mean two channels of 16 bits.
PLTAudioFormat formatOf(const SoundSlot& s) {
  return PLTAudioFormat{DSLrateFromCode(s.rateCode), uint16_t(s.channelsM1 + 1), uint16_t((s.bytesM1 + 1) * 8)};
}

void stopIfPlaying(SoundSlot& s) {
  if (s.flags & DSL_PLAYING) {
    PLTaudioStop(s.buffer);
    // The bit is known to be set here, so the exclusive or clears it.
    s.flags ^= DSL_PLAYING;
  }
}

// Works on an empty slot too: the id becomes -1 after the release, so a second call releases
// nothing.
void dropBuffer(SoundSlot& s) {
  stopIfPlaying(s);
  if (s.buffer >= 0) PLTaudioRelease(s.buffer);
  s.buffer = -1;
}

bool extIs(const char* name, const char* ext) {
  const char* e = SNDextension(name);
  return e && SNDnameEqual(e, ext);
}

// Little-endian, byte by byte, so any offset will do. The top byte is widened first, since
// shifting a value of 128 or more by 24 would overflow an int.
uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Finds a chunk from offset `at`; the walk stops at the end of the image and cannot wrap.
bool findChunk(const uint8_t* img, size_t size, uint64_t at, const char* id, uint64_t* found) {
  while (at + 8 <= size) {
    if (std::memcmp(img + at, id, 4) == 0) {
      *found = at;
      return true;
    }
    // Steps over the 8-byte header and the body: a 16-byte format chunk at 12 leads to 36.
    at += 8 + uint64_t(rd32(img + at + 4));
  }
  return false;
}

int parseWav(const uint8_t* img, size_t size, SoundSlot* s) {
  if (size < 12 || std::memcmp(img, "RIFF", 4) || std::memcmp(img + 8, "WAVE", 4)) return 0;
  uint64_t fmt, data;
  // The fields used end 14 bytes into the chunk body (the alignment is at 12 and 13), so a shorter
  // chunk is refused.
  if (!findChunk(img, size, 12, "fmt ", &fmt) || fmt + 8 + 14 > size) return 0;
  const uint8_t* body = img + fmt + 8;
  uint16_t channels = rd16(body + 2), align = rd16(body + 12);
  int code = DSLcodeFromRate(rd32(body + 4));
  if (channels == 0 || code < 0) return 0;
  // The search starts at the format chunk, so the data must follow it. The slot is written only
  // after this last check; a refused file leaves its format fields alone.
  if (!findChunk(img, size, fmt, "data", &data)) return 0;
  s->channelsM1 = uint8_t(channels - 1);
  // Bytes per sample come from the frame size: 4 bytes over 2 channels is 2, stored as 1.
  s->bytesM1 = uint8_t(align / channels - 1);
  s->rateCode = uint8_t(code);
  s->sourceKind = DSL_SRC_WAV;
  s->dataOffset = uint32_t(data + 8);
  // A size past the end of the file keeps what the file holds.
  s->dataLength = uint32_t(std::min<uint64_t>(rd32(img + data + 4), size - (data + 8)));
  return 1;
}

int parseWsd(const uint8_t* img, size_t size, SoundSlot* s) {
  if (size < 16 || !SNDnameEqual(reinterpret_cast<const char*>(img), "WSD", 4)) return 0;
  s->dataOffset = 16;
  s->sourceKind = DSL_SRC_WSD;
  // Limited to what follows the 16-byte header: a file of 1016 bytes that claims 5000 gives 1000.
  s->dataLength = std::min<uint32_t>(rd32(img + 8), uint32_t(size - 16));
  // These three bytes are already in the slot's form, a rate code and two counts less one, so they
  // are copied unchanged.
  s->rateCode = img[12];
  s->channelsM1 = img[13];
  s->bytesM1 = img[14];
  return 1;
}

}  // namespace

// The inverse of DSLcodeFromRate; the two tables must change together. An unknown code gives 0.
uint32_t DSLrateFromCode(uint8_t code) {
  switch (code) {
    case 0: return 11025;
    case 1: return 22050;
    case 2: return 44100;
    case 10: return 16000;
    default: return 0;
  }
}

int DSLcodeFromRate(uint32_t rate) {
  switch (rate) {
    case 11025: return 0;
    case 22050: return 1;
    case 44100: return 2;
    case 16000: return 10;
    default: return -1;
  }
}

// The extension picks the parser, which then checks the header; any other extension gives 0.
int DSLparseSound(const char* name, const uint8_t* image, size_t size, SoundSlot* slot) {
  if (extIs(name, "wav")) return parseWav(image, size, slot);
  if (extIs(name, "wsd")) return parseWsd(image, size, slot);
  return 0;
}

int DSLcreate(void* window, uint32_t format) {
  Hold hold(g_lock);
  if (!window) {
    log("DSLcreate : Windows Handle error\n");
    return 0;
  }
  g_window = window;
  for (int bit = 0; bit < 12; ++bit) {
    // The selector must be exactly one of twelve bits; any other value leaves the earlier primary
    // format in place. The bit number divided by 4 picks the rate, its lowest bit stereo and the
    // next one 16 bits: 64 is bit 6, so 22050 Hz, mono, 16 bits, 2 bytes a frame and 44100 bytes a
    // second.
    if (format != (1u << bit)) continue;
    static const uint32_t rates[3] = {11025, 22050, 44100};
    DslWaveFormat& f = DSLPrimaryFormat;
    f.samplesPerSec = rates[bit / 4];
    f.channels = uint16_t(1 + (bit & 1));
    f.bitsPerSample = uint16_t(bit & 2 ? 16 : 8);
    f.blockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  }
  DSLPrimaryFormat.formatTag = 1;
  // An open device is closed first, which also clears g_ready, so a failed open below leaves the
  // layer marked closed.
  if (g_ready) DSLrelease();
  // The output runs at the device rate whatever the primary format; the mixer converts.
  if (!PLTaudioOpen()) {
    log("DSLcreate : DirectSoundCreate error\n");
    return 0;
  }
  g_ready = 1;
  for (SoundSlot& s : DSLSlotTable) clearSlot(s);
  return 1;
}

void DSLrelease() {
  Hold hold(g_lock);
  if (g_ready) {
    // Both calls return at once when g_ready is 0, so it is cleared only after them; the buffers
    // go before the device that holds them.
    DSLstopAll();
    DSLreleaseAll();
    PLTaudioClose();
  }
  g_ready = 0;
}

int DSLisReady() {
  Hold hold(g_lock);
  return g_ready;
}

// Loads the file named in the slot, so the name must be set first. On success the image stays in
// the slot for the caller to copy from and free; on failure it is freed here.
int DSLloadFile(int slot) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  if (!s || !s->name[0]) return 0;
  s->image.clear();
  if (!DSLload || !DSLload(s->name, s->image) || s->image.empty()) {
    freeImage(*s);
    APPreportError(0, 0x7000000, "Sound Load Error:[%s]\n", s->name);
    return 0;
  }
  if (!DSLparseSound(s->name, s->image.data(), s->image.size(), s)) {
    freeImage(*s);
    return 0;
  }
  return 1;
}

int DSLloadTable(int slot, const char* name) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  if (!s) return 0;
  // The old sound goes first, so a failed load leaves the slot silent, with the new name and no
  // buffer.
  dropBuffer(*s);
  std::snprintf(s->name, sizeof s->name, "%s", name ? name : "");
  if (!DSLloadFile(slot)) return 0;
  int id = PLTaudioCreate(formatOf(*s), s->dataLength);
  if (id < 0) {
    freeImage(*s);
    log("DSLloadTable : CreateSoundBuffer  error\n");
    return 0;
  }
  s->buffer = id;
  PLTaudioWrite(id, 0, s->image.data() + s->dataOffset, s->dataLength);
  // The image is needed only until the PCM has been written to the buffer.
  freeImage(*s);
  return 1;
}

// Takes rate, channels, sample size and length from the slot, so DSLsetFormat must come first. The
// name is cleared, and a caller that wants one sets it afterwards.
int DSLcreateStream(int slot) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  if (!s) return 0;
  dropBuffer(*s);
  std::memset(s->name, 0, sizeof s->name);
  int id = PLTaudioCreate(formatOf(*s), s->dataLength);
  if (id < 0) {
    log("DSLloadTable : CreateSoundBuffer  error\n");
    return 0;
  }
  s->buffer = id;
  return 1;
}

int DSLstopAll() {
  Hold hold(g_lock);
  if (!g_ready) return 0;
  for (SoundSlot& s : DSLSlotTable) stopIfPlaying(s);
  return 1;
}

int DSLreleaseAll() {
  Hold hold(g_lock);
  if (!g_ready) return 0;
  for (SoundSlot& s : DSLSlotTable) {
    dropBuffer(s);
    // Drops the streaming bit as well; names and format fields stay.
    s.flags = 0;
  }
  return 1;
}

uint32_t DSLwriteStream(int slot, uint32_t offset, const void* src, uint32_t bytes) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  if (!s || s->buffer < 0 || !src) return 0;
  return PLTaudioWrite(s->buffer, offset, src, bytes);
}

int DSLplay(int slot, uint32_t flags) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  if (!s || s->buffer < 0) return 0;
  if (!PLTaudioPlay(s->buffer, (flags & DSL_PLAY_LOOP) != 0)) {
    log("DSLloadTable : play  error\n");
    return 0;
  }
  s->flags |= DSL_PLAYING;
  return 1;
}

// An index out of range counts as success while the device is open; 0 means only that it is
// closed. A slot without the playing bit is not touched, so it is not rewound either.
int DSLstop(int slot) {
  Hold hold(g_lock);
  if (!g_ready) return 0;
  SoundSlot* s = slotAt(slot);
  if (!s) return 1;
  if (s->flags & DSL_PLAYING) {
    PLTaudioStop(s->buffer);
    PLTaudioSetPosition(s->buffer, 0);
    s->flags ^= DSL_PLAYING;
  }
  return 1;
}

int DSLhalt(int slot) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  if (!s || s->buffer < 0) return 0;
  PLTaudioStop(s->buffer);
  PLTaudioSetPosition(s->buffer, 0);
  // The bit may already be clear here, so it is masked off; an exclusive or could set it.
  s->flags &= ~DSL_PLAYING;
  return 1;
}

int DSLsetFormat(int slot, uint8_t rateCode, uint8_t channelsM1, uint8_t bytesM1, uint32_t dataLength) {
  Hold hold(g_lock);
  // Checks the range itself, so the fields can be set while the device is closed. A buffer that
  // already exists keeps its format.
  SoundSlot* s = slot >= 0 && slot < DSL_SLOTS ? &DSLSlotTable[slot] : nullptr;
  if (!s) return 0;
  s->rateCode = rateCode;
  s->channelsM1 = channelsM1;
  s->bytesM1 = bytesM1;
  s->dataLength = dataLength;
  return 1;
}

int DSLgetStatus(int slot, uint32_t* out) {
  Hold hold(g_lock);
  // Cleared before any check, so a caller that ignores the result still reads 0.
  if (out) *out = 0;
  SoundSlot* s = slotAt(slot);
  if (!s || s->buffer < 0) return 0;
  int playing = 0;
  if (!PLTaudioGetStatus(s->buffer, nullptr, &playing)) {
    log("DSLloadTable : GetStatus  error\n");
    return 0;
  }
  if (playing) {
    s->flags |= DSL_PLAYING;
    if (out) *out |= 1;
  } else {
    // A sound that has ended loses all its flags, DSL_STREAMING included, not just the playing
    // bit.
    s->flags = 0;
  }
  return 1;
}

int DSLsetVolume(int slot, int32_t volume) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  volume = std::clamp(volume, 0, 100);
  // 0 to 100 becomes hundredths of a decibel: 100 gives 0, 80 gives -2000 (20 dB down) and 0 gives
  // -10000.
  if (!s || !PLTaudioSetVolume(s->buffer, 100 * volume - 10000)) {
    if (s) log("DSLsetVolume : SetVolume  error\n");
    return 0;
  }
  return 1;
}

int DSLsetPan(int slot, int32_t pan) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  pan = std::clamp(pan, -100, 100);
  // -100 to 100 becomes -10000 to 10000, negative to the left.
  if (!s || !PLTaudioSetPan(s->buffer, pan * 100)) {
    if (s) log("DSLsetPan : SetPan  error\n");
    return 0;
  }
  return 1;
}

int32_t DSLgetPosition(int slot) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  uint32_t cursor = 0;
  int playing = 0;
  if (!s || s->buffer < 0 || !PLTaudioGetStatus(s->buffer, &cursor, &playing) || !playing) return -1;
  // Turns the byte cursor into sample frames, halving once for 16 bits and once for stereo: byte
  // 4000 is frame 1000. A sound that is not playing has already returned -1.
  if (s->bytesM1) cursor >>= 1;
  if (s->channelsM1) cursor >>= 1;
  return int32_t(cursor);
}

// The length is tested first because memcmp must not be given null pointers, even for no bytes.
int DSLcompareBytes(const void* a, const void* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

int DSLsetNotify(int slot, const uint32_t* offsets, int count, PLTAudioNotifyFn fn, void* user) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  return s && s->buffer >= 0 && PLTaudioSetNotify(s->buffer, offsets, count, fn, user);
}

void DSLsetFlag(int slot, uint32_t bit, int on) {
  Hold hold(g_lock);
  if (SoundSlot* s = slotAt(slot)) s->flags = on ? s->flags | bit : s->flags & ~bit;
}

void DSLsetName(int slot, const char* name) {
  Hold hold(g_lock);
  // Like DSLsetFormat, works while the device is closed; a null name empties the field and a long
  // one is cut to fit.
  if (slot >= 0 && slot < DSL_SLOTS) std::snprintf(DSLSlotTable[slot].name, 260, "%s", name ? name : "");
}

uint32_t DSLflags(int slot) {
  Hold hold(g_lock);
  SoundSlot* s = slotAt(slot);
  return s ? s->flags : 0;
}

void DSLreset() {
  Hold hold(g_lock);
  // Must precede the clearing, which would lose the ids of buffers still to be released. DSLload
  // is left as it is.
  DSLrelease();
  for (SoundSlot& s : DSLSlotTable) clearSlot(s);
  DSLPrimaryFormat = DslWaveFormat{};
  g_window = nullptr;
}
