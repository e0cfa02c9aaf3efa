/*
 * Plays, loads, replays and stops named sounds, either as static buffers in 32 channels or as the
 * one background track, and falls back from ogg to WAV when a format fails. A call resolves the
 * name with SNDresolve, walks the format tiers in pcmCascade or bgmCascade, and stores the outcome
 * in PcmChannels or BgmState. Later stop and volume calls rely on that record to find the format,
 * channel and volume. Format levels limit which tiers run; master volumes are applied just before
 * a value is handed to DSL or OGG, so the records do not include them.
 */
#include "sound/snd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/report.h"
#include "script/regs.h"
#include "sound/dsl.h"
#include "sound/names.h"
#include "sound/oggchan.h"

PcmChannel PcmChannels[32];
SndBgmState BgmState;
SndPageBgm PageBgmRecord;
// The highest format that voice, SE and BGM may use, in that order: 4 ogg, 3 WAV, 2 MID, 1 DA, 0
// none.
int32_t SoundFormatLevel[3] = {4, 4, 4};
// Three left/right pairs in percent; a pair is addressed by the index of its left value.
int32_t SoundMasterVolume[6] = {100, 100, 100, 100, 100, 100};
SndHooks SndHook;

namespace {

enum : size_t { NAME = 260 };

const char* const kExt[5] = {"", "DA", "MID", "WAV", "ogg"};

bool validCh(int32_t ch) { return ch >= 0 && ch < 32; }

// A negative loop value plays once; 0 and above loops the buffer.
uint32_t playFlags(int32_t loop) { return loop < 0 ? 0u : uint32_t(DSL_PLAY_LOOP); }

void copyName(char* dst, const char* src) { std::snprintf(dst, NAME, "%s", src ? src : ""); }

// The name with its extension replaced by ext (or "." and ext appended when it has none).
void withExt(char* dst, const char* src, const char* ext) {
  // e points just past the dot, so base counts the dot too: "BGM01.WAV" with an empty ext becomes
  // "BGM01." and keeps it.
  const char* e = SNDextension(src);
  size_t base = e ? size_t(e - src) : std::strlen(src);
  // Built in a temporary because callers pass the same buffer as src and dst. The whole array is
  // copied back, so dst must hold NAME bytes.
  char tmp[NAME];
  std::snprintf(tmp, sizeof tmp, "%.*s%s%s", int(std::min<size_t>(base, NAME - 1)), src, e ? "" : ".", ext);
  std::memcpy(dst, tmp, NAME);
}

int32_t formatOfExt(const char* name) {
  const char* e = SNDextension(name);
  if (!e) return -1;
  for (int32_t f = 1; f <= 4; ++f)
    if (SNDnameEqual(e, kExt[f])) return f;
  return -1;
}

bool resourceExists(const char* name) { return SndHook.exists && SndHook.exists(name); }

bool candidateExists(int32_t f, const char* name) { return f == SND_FMT_OGG ? OGGfileExists(name) : resourceExists(name); }

// "ogg", "WAV", "MID" in that order, each when the level allows it ("DA" is never found).
bool tryCandidates(const char* base, int32_t level, char* out) {
  for (int32_t f = SND_FMT_OGG; f >= SND_FMT_MID; --f) {
    // Level 0 lets every candidate through here, level 3 skips ogg, and level 2 leaves only MID.
    if (level != 0 && level < f) continue;
    char cand[NAME];
    withExt(cand, base, kExt[f]);
    if (candidateExists(f, cand)) {
      copyName(out, cand);
      return true;
    }
  }
  return false;
}

int32_t levelOfName(const char* name) { return SoundFormatLevel[SNDisSeName(name) ? SND_LEVEL_SE : SND_LEVEL_VOICE]; }
int32_t masterOfName(const char* name) { return SNDisSeName(name) ? SND_MASTER_SE : SND_MASTER_VOICE; }
uint32_t categoryOfName(const char* name) { return SNDisSeName(name) ? SND_ERR_SE : SND_ERR_VOICE; }

bool isBgmChannel(int32_t ch) { return BgmState.format > 0 && BgmState.args[BgmState.format].ch == ch; }

int32_t pct(int32_t master, int32_t p) { return master * p / 100; }

// Volume and pan of a static slot from the master pair at index m.
void applyWav(int32_t ch, int32_t m, int32_t left, int32_t right) {
  // The slot has one volume and a pan, so the louder side sets the volume and the difference sets
  // the pan: 100 left and 60 right give volume 100, pan -40.
  int32_t l = pct(SoundMasterVolume[m], left), r = pct(SoundMasterVolume[m + 1], right);
  DSLsetVolume(ch, std::max(l, r));
  DSLsetPan(ch, r - l);
}

void applyOgg(int32_t ch, int32_t m, int32_t left, int32_t right) {
  OGGsetVolume(ch, pct(SoundMasterVolume[m], left), pct(SoundMasterVolume[m + 1], right));
}

// A static load replaces the slot's buffer: a music stream writing into it must stop first.
void freeForLoad(int32_t ch) {
  if (OGGisStreaming(ch)) OGGstop(ch);
}

// Decodes a whole Ogg file into the channel's slot and closes the stream. 1/0.
bool decodeOgg(int32_t ch, const char* name) {
  freeForLoad(ch);
  bool ok = OGGopen(ch, name) && OGGdecodeToSlot(ch) == 1;
  OGGclose(ch);
  return ok;
}

void recordPcm(int32_t ch, const char* work, int32_t f, const PcmArgRecord& rec) {
  PcmChannel& c = PcmChannels[ch];
  copyName(c.name, work);
  c.format = f;
  c.args[f] = rec;
}

// The page BGM lookup after a BGM was recorded; whole: every field, else id, format and channel.
void pageBgmLookup(int32_t f, const PcmArgRecord& rec, bool whole) {
  const char* e = SNDextension(BgmState.name);
  // The lookup gets the name without its dot: for "BGM01.ogg" the extension starts at 6, so n is
  // 5.
  size_t n = e ? size_t(e - BgmState.name) - 1 : std::strlen(BgmState.name);
  uint32_t id = SndHook.pageBgmFind ? SndHook.pageBgmFind(BgmState.name, n) : 0;
  // Cleared before the id is tested, so a track that is not found leaves no page record of the
  // previous one.
  PageBgmRecord = SndPageBgm{};
  if (!id) return;
  PageBgmRecord.id = id;
  PageBgmRecord.format = f;
  PageBgmRecord.ch = rec.ch;
  if (!whole) return;
  PageBgmRecord.loopStart = rec.loop;
  PageBgmRecord.loopEnd = rec.loopEnd;
  PageBgmRecord.left = rec.left;
  PageBgmRecord.right = rec.right;
}

// The WAV tier of both cascades: the slot's buffer as it stands (replay) or loaded anew, then played
// unless the command only loads. false sends the cascade on to the next format.
bool wavTier(int32_t ch, const char* work, int32_t m, const PcmArgRecord& rec, bool replay, bool play) {
  bool ok;
  if (replay) {
    // A replay reads no file; it succeeds only if the slot still has a buffer.
    ok = DSLSlotTable[ch].buffer >= 0;
  } else {
    freeForLoad(ch);
    ok = DSLloadTable(ch, work);
  }
  if (ok && play) {
    applyWav(ch, m, rec.left, rec.right);
    ok = DSLplay(ch, playFlags(rec.loop));
  }
  return ok;
}

// The PCM cascade shared by play, load and replay.
enum class Pcm { Play, Load, Replay };

// Tries the tiers from the resolved format downwards. A tier that succeeds jumps to record; one
// that fails renames work to the next extension, lowers f and falls into the next test. A format
// above the level skips the tiers and is only recorded. The result is the recorded format, 0 when
// nothing could be used.
int32_t pcmCascade(Pcm kind, const char* name, int32_t ch, const PcmArgRecord& rec) {
  if (!validCh(ch)) return 0;
  const int32_t level = levelOfName(name), m = masterOfName(name);
  char work[NAME];
  int32_t f = SNDresolve(name, level, categoryOfName(name), work, sizeof work);
  if (f <= 0) return 0;
  // An earlier play or load decoded the ogg into the slot, so a replay looks for that buffer
  // instead of decoding again.
  if (kind == Pcm::Replay && f == SND_FMT_OGG) f = SND_FMT_WAV;
  if (f == SND_FMT_OGG && level >= 4) {
    SNDpcmStop(ch);
    if (decodeOgg(ch, work)) {
      // The decoded sound now sits in a static buffer, so it is recorded as WAV and later stop and
      // volume calls go to DSL, although the name keeps its ogg extension.
      f = SND_FMT_WAV;
      if (kind == Pcm::Play) {
        applyWav(ch, m, rec.left, rec.right);
        DSLplay(ch, playFlags(rec.loop));
      }
      goto record;
    }
    withExt(work, work, "WAV");
    f = SND_FMT_WAV;
  }
  if (f == SND_FMT_WAV && level >= 3) {
    SNDpcmStop(ch);
    if (wavTier(ch, work, m, rec, kind == Pcm::Replay, kind != Pcm::Load)) goto record;
    withExt(work, work, "MID");
    f = SND_FMT_MID;
  }
  // The MID and DA tiers start no sound. A WAV that fails passes through both and ends as format 0
  // with a name such as "SEok.".
  if (f == SND_FMT_MID && level >= 2) {
    SNDpcmStop(ch);
    withExt(work, work, "DA");
    f = SND_FMT_DA;
  }
  if (f == SND_FMT_DA && level >= 1) {
    SNDpcmStop(ch);
    withExt(work, work, "");
    f = SND_FMT_NONE;
  }
record:
  // A load has no loop or volume values to store, so it sets the channel alone and leaves the
  // other fields of the record.
  if (kind == Pcm::Load) {
    PcmChannel& c = PcmChannels[ch];
    copyName(c.name, work);
    c.format = f;
    c.args[f].ch = ch;
  } else {
    recordPcm(ch, work, f, rec);
  }
  return f;
}

// Stops the current BGM where it plays (by the extension of its name); its format.
int32_t stopBgmSound() {
  // The extension decides, not BgmState.format, because reloadBgm can change the name alone. An
  // unknown or empty extension becomes 0, so the result can index args.
  int32_t f = std::max<int32_t>(formatOfExt(BgmState.name), 0);
  if (f == SND_FMT_OGG) OGGstop(BgmState.args[4].ch);
  if (f == SND_FMT_WAV) DSLstop(BgmState.args[3].ch);
  return f;
}

bool sameBgm(int32_t f, const char* work) { return BgmState.format == f && SNDnameEqual(BgmState.name, work); }

enum class Bgm { Play, Load, Replay };

// Same descent as pcmCascade, but an ogg is streamed rather than decoded into the slot. Each tier
// calls SNDbgmStop first, which clears BgmState, so the new state can be written only at record.
int32_t bgmCascade(Bgm kind, const char* name, int32_t ch, const PcmArgRecord& rec) {
  if (!validCh(ch)) return 0;
  const int32_t level = SoundFormatLevel[SND_LEVEL_BGM];
  const int32_t m = SND_MASTER_BGM;
  char work[NAME];
  int32_t f = SNDresolve(name, level, SND_ERR_BGM, work, sizeof work);
  if (f <= 0) return 0;
  const bool keep = kind == Bgm::Play;  // only MPlay keeps a BGM that already plays
  if (f == SND_FMT_OGG && level >= 4) {
    // The running track is not restarted, but its record below still takes the new loop and volume
    // values.
    if (keep && sameBgm(f, work)) goto record;
    SNDbgmStop(ch);
    bool ok = kind == Bgm::Replay || OGGopen(ch, work);  // replay goes straight to OGGplay
    if (ok && kind != Bgm::Load)
      ok = OGGplay(ch, work, rec.loop, rec.loopEnd, pct(SoundMasterVolume[m], rec.left),
                   pct(SoundMasterVolume[m + 1], rec.right));
    if (ok) goto record;
    withExt(work, work, "WAV");
    f = SND_FMT_WAV;
  }
  if (f == SND_FMT_WAV && level >= 3) {
    if (keep && sameBgm(f, work)) goto record;
    SNDbgmStop(ch);
    if (wavTier(ch, work, m, rec, kind == Bgm::Replay, kind != Bgm::Load)) goto record;
    withExt(work, work, "MID");
    f = SND_FMT_MID;
  }
  if (f == SND_FMT_MID && level >= 2) {
    if (!(keep && sameBgm(f, work))) {
      SNDbgmStop(ch);
      withExt(work, work, "DA");
      f = SND_FMT_DA;
    }
  }
  if (f == SND_FMT_DA && level >= 1) {
    if (!(keep && sameBgm(f, work))) {
      SNDbgmStop(ch);
      withExt(work, work, "");
      f = SND_FMT_NONE;
    }
  }
record:
  copyName(BgmState.name, work);
  BgmState.format = f;
  // As in pcmCascade, a load stores only the channel; the page lookup then copies only id, format
  // and channel.
  if (kind == Bgm::Load)
    BgmState.args[f].ch = ch;
  else
    BgmState.args[f] = rec;
  pageBgmLookup(f, rec, kind != Bgm::Load);
  return f;
}

void setMasterPair(int32_t m, int32_t left, int32_t right) {
  SoundMasterVolume[m] = left;
  SoundMasterVolume[m + 1] = right;
}

}  // namespace

// Only the first two characters of the file part count; other names, and null, are treated as
// voice.
int SNDisSeName(const char* name) { return name && SNDnameEqual(SNDfilePart(name), "SE", 2); }

// Looks for the exact name first, then the name with each allowed extension, then the same under
// Sound. Returns the format, 0 when nothing is found (out is then not written), or -1 for an exact
// match whose extension is unknown; callers take both as failure.
int32_t SNDresolve(const char* name, int32_t level, uint32_t category, char* out, size_t cap) {
  char given[NAME], found[NAME] = "";
  copyName(given, name);
  int32_t f = 0;
  if (given[0] && resourceExists(given)) {
    copyName(found, given);
    f = formatOfExt(given);
  } else {
    // The folder prefix is 6 characters, so with up to 259 from given and the terminator it needs
    // 266 of the 268 bytes.
    char inFolder[NAME + 8];
    std::snprintf(inFolder, sizeof inFolder, "Sound\\%s", given);
    if (tryCandidates(given, level, found) || tryCandidates(inFolder, level, found)) f = formatOfExt(found);
  }
  if (!found[0]) {
    // An empty name fails silently; a missing sound is reported.
    if (given[0]) APPreportError(0, category, "Sound Load Error:[%s]", given);
    return 0;
  }
  std::snprintf(out, cap, "%s", found);
  return f;
}

int32_t SNDpcmPlay(const char* name, int32_t ch, int32_t loop, int32_t loopEnd, int32_t left, int32_t right) {
  return pcmCascade(Pcm::Play, name, ch, PcmArgRecord{ch, loop, loopEnd, left, right});
}

int32_t SNDpcmLoad(const char* name, int32_t ch) { return pcmCascade(Pcm::Load, name, ch, PcmArgRecord{ch, 0, 0, 0, 0}); }

int32_t SNDpcmReplay(const char* name, int32_t ch, int32_t loop, int32_t loopEnd, int32_t left, int32_t right) {
  return pcmCascade(Pcm::Replay, name, ch, PcmArgRecord{ch, loop, loopEnd, left, right});
}

// Returns the format it stopped, 3 or 4, else 0. It also wipes the name and the record of that
// format, so callers must store new values after it, not before.
int32_t SNDpcmStop(int32_t ch) {
  if (!validCh(ch)) return 0;
  PcmChannel& c = PcmChannels[ch];
  int32_t f = c.format;
  if (f == SND_FMT_OGG) OGGstop(ch);
  if (f == SND_FMT_WAV) DSLstop(ch);
  c.name[0] = 0;
  c.format = 0;
  c.args[f >= 0 && f <= 4 ? f : 0] = PcmArgRecord{};
  return f == SND_FMT_WAV || f == SND_FMT_OGG ? f : 0;
}

int SNDpcmSetVolume(int32_t ch, int32_t left, int32_t right, uint32_t mode) {
  if (!validCh(ch)) return 1;
  PcmChannel& c = PcmChannels[ch];
  // A channel the current BGM uses follows the BGM master, whatever name the channel holds.
  int32_t m = isBgmChannel(ch) ? SND_MASTER_BGM : masterOfName(c.name);
  PcmArgRecord& rec = c.args[c.format >= 0 && c.format <= 4 ? c.format : 0];
  // Low bits of 1 make the arguments percentages of the recorded volume: recorded 80 with 50 gives
  // 40, and a master of 50 then outputs 20. The top bit stores the 40, so repeating such a call
  // scales it again.
  if ((mode & 15) == 1) {
    left = rec.left * left / 100;
    right = rec.right * right / 100;
  }
  if (c.format == SND_FMT_WAV) applyWav(ch, m, left, right);
  if (c.format == SND_FMT_OGG) applyOgg(ch, m, left, right);
  if (mode & 0x80000000u) {
    rec.left = left;
    rec.right = right;
  }
  return 1;
}

int32_t SNDbgmPlay(const char* name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  return bgmCascade(Bgm::Play, name, ch, PcmArgRecord{ch, loopStart, loopEnd, left, right});
}

int32_t SNDbgmLoad(const char* name, int32_t ch) { return bgmCascade(Bgm::Load, name, ch, PcmArgRecord{ch, 0, 0, 0, 0}); }

int32_t SNDbgmReplay(const char* name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  return bgmCascade(Bgm::Replay, name, ch, PcmArgRecord{ch, loopStart, loopEnd, left, right});
}

// The argument is ignored: the channel comes from the record of the format being stopped.
int32_t SNDbgmStop(int32_t) {
  int32_t f = stopBgmSound();
  BgmState.name[0] = 0;
  BgmState.format = 0;
  BgmState.args[f] = PcmArgRecord{};
  PageBgmRecord = SndPageBgm{};
  return f;
}

// ch only selects the master pair; the sound is reached through the channel in its own record. A
// stored volume is copied to the page record too, if one is set.
int SNDbgmSetVolume(int32_t ch, int32_t left, int32_t right, uint32_t mode) {
  int32_t m = isBgmChannel(ch) ? SND_MASTER_BGM : masterOfName(BgmState.name);
  int32_t f = BgmState.format >= 0 && BgmState.format <= 4 ? BgmState.format : 0;
  PcmArgRecord& rec = BgmState.args[f];
  if ((mode & 15) == 1) {
    left = rec.left * left / 100;
    right = rec.right * right / 100;
  }
  if (f == SND_FMT_WAV) applyWav(BgmState.args[3].ch, m, left, right);
  if (f == SND_FMT_OGG) applyOgg(BgmState.args[4].ch, m, left, right);
  if (mode & 0x80000000u) {
    rec.left = left;
    rec.right = right;
    if (PageBgmRecord.id) {
      PageBgmRecord.left = left;
      PageBgmRecord.right = right;
    }
  }
  return 1;
}

int SNDsetSeMasterVolume(int32_t left, int32_t right) {
  setMasterPair(SND_MASTER_SE, left, right);
  // 100 percent of the recorded volume in mode 1 reapplies it under the new master without
  // changing the record. BGM channels are skipped because they follow another pair.
  for (int32_t ch = 0; ch < 32; ++ch)
    if (PcmChannels[ch].name[0] && !isBgmChannel(ch) && SNDisSeName(PcmChannels[ch].name))
      SNDpcmSetVolume(ch, 100, 100, 1);
  return 1;
}

int SNDsetVoiceMasterVolume(int32_t left, int32_t right) {
  setMasterPair(SND_MASTER_VOICE, left, right);
  for (int32_t ch = 0; ch < 32; ++ch)
    if (PcmChannels[ch].name[0] && !isBgmChannel(ch) && !SNDisSeName(PcmChannels[ch].name))
      SNDpcmSetVolume(ch, 100, 100, 1);
  return 1;
}

int SNDsetBgmMasterVolume(int32_t left, int32_t right) {
  setMasterPair(SND_MASTER_BGM, left, right);
  if (BgmState.name[0]) SNDbgmSetVolume(BgmState.args[BgmState.format].ch, 100, 100, 1);
  return 1;
}

namespace {

// Plays the page's sound effect (registers 1850..1858) again after the SE level changed.
void replayPageSe() {
  char name[16];
  SCRcopyRegText(1850, name, sizeof name);
  int32_t ch = SCRgetReg(1854);
  int32_t f = formatOfExt(name);
  if (f == SND_FMT_OGG) OGGstop(ch);
  if (f == SND_FMT_WAV) DSLstop(ch);
  // At level 0 the effect is stopped above and not started again.
  if (SoundFormatLevel[SND_LEVEL_SE] != 0)
    SNDpcmPlay(name, ch, SCRgetReg(1855), SCRgetReg(1856), SCRgetReg(1857), SCRgetReg(1858));
}

// Plays the current BGM again in the best format the new BGM level allows.
void reloadBgm() {
  // Must come before the name changes, since the old extension tells which player to stop.
  stopBgmSound();
  const int32_t level = SoundFormatLevel[SND_LEVEL_BGM];
  char ogg[NAME], wav[NAME];
  withExt(ogg, BgmState.name, "ogg");
  withExt(wav, BgmState.name, "WAV");
  bool hasOgg = level == 4 && OGGfileExists(ogg);
  bool hasWav = (level == 3 || level == 4) && resourceExists(wav);
  if (!hasOgg && !hasWav && BgmState.name[0]) APPreportError(0, SND_ERR_BGM, "Sound Load Error:[%s]", BgmState.name);
  const int32_t m = SND_MASTER_BGM;
  const PcmArgRecord& r4 = BgmState.args[4];
  const PcmArgRecord& r3 = BgmState.args[3];
  // Each format uses its own record for channel, loop and volume. If the ogg cannot be opened or
  // played, the WAV is tried next.
  if (hasOgg && OGGopen(r4.ch, ogg) &&
      OGGplay(r4.ch, ogg, r4.loop, r4.loopEnd, pct(SoundMasterVolume[m], r4.left),
              pct(SoundMasterVolume[m + 1], r4.right))) {
    copyName(BgmState.name, ogg);
    return;
  }
  if ((level == 3 || level == 4) && hasWav) {
    freeForLoad(r3.ch);
    if (DSLloadTable(r3.ch, wav)) {
      applyWav(r3.ch, m, r3.left, r3.right);
      DSLplay(r3.ch, DSL_PLAY_LOOP);
      copyName(BgmState.name, wav);
      return;
    }
  }
  // Neither format could play: the base name stays, but the emptied extension makes stopBgmSound
  // find nothing to stop.
  withExt(BgmState.name, BgmState.name, "");
}

}  // namespace

// Mode 0 reads the levels into the pointers given; other modes set them and restart the page's
// effect or the BGM when its level changed. Null pointers are skipped, and a new voice level
// restarts nothing.
void SNDsetFormatLevels(int32_t mode, int32_t*, int32_t* voice, int32_t* se, int32_t* bgm) {
  int32_t* refs[3] = {voice, se, bgm};
  if (mode == 0) {
    for (int i = 0; i < 3; ++i)
      if (refs[i]) *refs[i] = SoundFormatLevel[i];
    return;
  }
  int32_t oldSe = SoundFormatLevel[SND_LEVEL_SE], oldBgm = SoundFormatLevel[SND_LEVEL_BGM];
  // No normal level equals -1, so both comparisons below differ and both sounds restart even at
  // unchanged levels.
  if (mode == 2) oldSe = oldBgm = -1;
  if (mode == 3 && bgm) {
    // Mode 3 makes the old and new BGM levels equal, so the track is not reloaded.
    SoundFormatLevel[SND_LEVEL_BGM] = *bgm;
    oldBgm = *bgm;
  }
  for (int i = 0; i < 3; ++i)
    if (refs[i]) SoundFormatLevel[i] = *refs[i];
  if (SoundFormatLevel[SND_LEVEL_SE] != oldSe) replayPageSe();
  if (SoundFormatLevel[SND_LEVEL_BGM] != oldBgm) reloadBgm();
}

int SNDvoiceIsPlaying(int32_t slot) {
  if (!SndHook.voiceWaitOn || !SndHook.voiceWaitOn()) return 0;
  // Slot -1 asks about all four voice slots, 0 to 3; another value checks that slot alone.
  int32_t from = slot == -1 ? 0 : slot, to = slot == -1 ? 3 : slot;
  if (from < 0 || to > 3) return 0;
  for (int32_t s = from; s <= to; ++s) {
    int32_t ch = SndHook.voiceSlotChannel ? SndHook.voiceSlotChannel(s) : -1;
    uint32_t status = 0;
    if (validCh(ch) && DSLgetStatus(ch, &status) && (status & 1)) return 1;
  }
  return 0;
}

int32_t SNDplayInterfaceSound(int32_t which) {
  switch (which) {
    case SND_UI_OK: return SNDpcmPlay("SEok", 30, -1, -1, 100, 100);
    case SND_UI_CANCEL: return SNDpcmPlay("SEcancel", 30, -1, -1, 100, 100);
    // The move sound replays what channel 31 already holds, so it reads no file but needs the
    // buffer loaded beforehand.
    case SND_UI_MOVE: return SNDpcmReplay("SEcmove", 31, -1, -1, 100, 100);
    default: return 0;
  }
}
