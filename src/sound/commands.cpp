// The sound, voice and music commands of the scripts.
#include <cstdio>
#include <cstring>

#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/dsl.h"
#include "sound/movie.h"
#include "sound/oggchan.h"
#include "sound/snd.h"

namespace {

// A channel left out is read as -1 and fails here, so the command does nothing.
bool validCh(int32_t ch) { return ch >= 0 && ch < 32; }

struct PlayArgs {
  int32_t ch;
  char name[260];
  int32_t loop, loopEnd, left, right;
};

// ch, name, loop, loop end, left, right: a sound plays once at full volume unless told otherwise.
PlayArgs readPlay(ScrArgs& a, int32_t loopDefault) {
  PlayArgs p;
  p.ch = a.calc(-1);
  a.str(p.name, sizeof p.name);
  // One default serves both loop fields: the Pcm commands pass -1 and the music commands -2.
  p.loop = a.calc(loopDefault);
  p.loopEnd = a.calc(loopDefault);
  p.left = a.calc(100);
  p.right = a.calc(100);
  return p;
}

// The register a level is exchanged through (a scratch word for a register outside the space).
int32_t* levelRef(int32_t r, int32_t* scratch) { return SCRregValid(r) ? &RegArea[r] : scratch; }

// Gives -1 for any format without a position query, including no sound at all.
int32_t positionOf(int32_t format, int32_t ch) {
  if (format == SND_FMT_WAV) return DSLgetPosition(ch);
  if (format == SND_FMT_OGG) return OGGgetPosition(ch);
  return -1;
}

// An empty channel stores -1, while a format outside these three leaves the register as it was.
void storePosition(int32_t format, int32_t ch, int32_t reg) {
  if (format == SND_FMT_NONE || format == SND_FMT_WAV || format == SND_FMT_OGG) SCRsetReg(reg, positionOf(format, ch));
}

}  // namespace

// Takes the sound system down from the top and builds it up again in reverse. The Ogg players
// stream into the device's slots, so they shut down before the device is released and start after
// it is created.
void SCRcomSndInit(ScrArgs&) {
  if (SCRinReplay()) return;
  if (SndHook.movieReset) SndHook.movieReset();
  OGGshutdown();
  DSLrelease();
  // 2048 is bit 11 of the selector, which DSLcreate decodes as 44100 Hz, stereo, 16 bits. With no
  // window DSLcreate returns 0 and opens no device.
  DSLcreate(SndHook.mainWindow ? SndHook.mainWindow() : nullptr, 2048);
  OGGinit();
  if (SndHook.movieInit) SndHook.movieInit();
}

// The arguments are read before the replay check, here and in most commands below, so a replay
// still evaluates them but changes no sound state.
void SCRcomConfig(ScrArgs& a) {
  int32_t mode = a.calc(0), r0 = a.calc(-1), r1 = a.calc(-1), r2 = a.calc(-1), r3 = a.calc(-1);
  if (SCRinReplay()) return;
  // A register outside the space is replaced by one of these words. The last three start at the
  // current levels, so SNDsetFormatLevels is given the level in force instead of a stray value.
  int32_t scratch[4] = {0, SoundFormatLevel[0], SoundFormatLevel[1], SoundFormatLevel[2]};
  SNDsetFormatLevels(mode, levelRef(r0, &scratch[0]), levelRef(r1, &scratch[1]), levelRef(r2, &scratch[2]),
                     levelRef(r3, &scratch[3]));
}

void SCRcomPcmPlay(ScrArgs& a) {
  PlayArgs p = readPlay(a, -1);
  if (SCRinReplay() || !validCh(p.ch)) return;
  SNDpcmPlay(p.name, p.ch, p.loop, p.loopEnd, p.left, p.right);
}

void SCRcomPcmLoad(ScrArgs& a) {
  int32_t ch = a.calc(-1);
  char name[260];
  a.str(name, sizeof name);
  if (SCRinReplay() || !validCh(ch)) return;
  SNDpcmLoad(name, ch);
}

void SCRcomPcmLPlay(ScrArgs& a) {
  PlayArgs p = readPlay(a, -1);
  if (SCRinReplay() || !validCh(p.ch)) return;
  SNDpcmReplay(p.name, p.ch, p.loop, p.loopEnd, p.left, p.right);
}

// A channel from 0 to 31 stops that one, any negative value stops all 32, and a larger one is
// ignored.
void SCRcomPcmStop(ScrArgs& a) {
  int32_t ch = a.calc(-1);
  if (SCRinReplay() || ch > 31) return;
  if (ch >= 0) {
    SNDpcmStop(ch);
    return;
  }
  for (int32_t c = 0; c < 32; ++c) {
    // The channel that carries the music has to be stopped through the music player. With music on
    // channel 3, stopping all sends 3 to SNDbgmStop and the others to SNDpcmStop. The format is
    // tested first because it is also the index into args.
    if (BgmState.format > 0 && BgmState.args[BgmState.format].ch == c)
      SNDbgmStop(c);
    else
      SNDpcmStop(c);
  }
}

void SCRcomPcmVol(ScrArgs& a) {
  int32_t ch = a.calc(-1), left = a.calc(100), right = a.calc(100), mode = a.calc(0);
  if (SCRinReplay() || !validCh(ch)) return;
  SNDpcmSetVolume(ch, left, right, uint32_t(mode));
}

void SCRcomPcmGetPos(ScrArgs& a) {
  int32_t ch = a.calc(-1), reg = a.calc(-1);
  if (SCRinReplay() || !validCh(ch)) return;
  // Each effect channel has its own format, which picks the player that is asked for the position.
  storePosition(PcmChannels[ch].format, ch, reg);
}

void SCRcomMLoad(ScrArgs& a) {
  int32_t ch = a.calc(-1);
  char name[260];
  a.str(name, sizeof name);
  int32_t loopStart = a.calc(-2), loopEnd = a.calc(-2);
  if (SCRinReplay() || !validCh(ch)) return;
  SNDbgmLoad(name, ch);
  // The format is looked at after the load, and the loop points are passed on for Ogg music only.
  if (BgmState.format == SND_FMT_OGG) OGGsetLoop(ch, loopStart, loopEnd);
}

void SCRcomMLPlay(ScrArgs& a) {
  PlayArgs p = readPlay(a, -2);
  if (SCRinReplay() || !validCh(p.ch)) return;
  SNDbgmReplay(p.name, p.ch, p.loop, p.loopEnd, p.left, p.right);
}

void SCRcomMPlay(ScrArgs& a) {
  PlayArgs p = readPlay(a, -2);
  if (SCRinReplay() || !validCh(p.ch)) return;
  SNDbgmPlay(p.name, p.ch, p.loop, p.loopEnd, p.left, p.right);
}

void SCRcomMStop(ScrArgs& a) {
  int32_t ch = a.calc(-1);
  if (SCRinReplay() || !validCh(ch)) return;
  SNDbgmStop(ch);
}

void SCRcomMVol(ScrArgs& a) {
  int32_t ch = a.calc(-1), left = a.calc(100), right = a.calc(100), mode = a.calc(0);
  if (SCRinReplay() || !validCh(ch)) return;
  SNDbgmSetVolume(ch, left, right, uint32_t(mode));
}

void SCRcomMGetPos(ScrArgs& a) {
  int32_t ch = a.calc(-1), reg = a.calc(-1);
  if (SCRinReplay() || !validCh(ch)) return;
  // Music has a single format for the whole player, so it is used whatever channel the script
  // names.
  storePosition(BgmState.format, ch, reg);
}

namespace {
// The setter is a template argument, so the three master volume commands share one body: two
// levels, 100 when left out, and no change in a replay.
template <int (*Set)(int32_t, int32_t)>
void masterVolume(ScrArgs& a) {
  int32_t left = a.calc(100), right = a.calc(100);
  if (SCRinReplay()) return;
  Set(left, right);
}
}  // namespace

void SCRcomSeMVol(ScrArgs& a) { masterVolume<SNDsetSeMasterVolume>(a); }
void SCRcomVoiceMVol(ScrArgs& a) { masterVolume<SNDsetVoiceMasterVolume>(a); }
void SCRcomBgmMVol(ScrArgs& a) { masterVolume<SNDsetBgmMasterVolume>(a); }

void SCRcomVoiceInit(ScrArgs& a) {
  // Filled aside and assigned whole at the end, so a replay reads the arguments but keeps the
  // present configuration.
  SndVoiceConfig v{};
  a.str(v.text[0], sizeof v.text[0]);
  a.str(v.text[1], sizeof v.text[1]);
  for (int32_t& c : v.cells) c = a.calc(-1);
  if (SCRinReplay()) return;
  VoiceConfig = v;
}

void SCRcomVoiceChrSet(ScrArgs& a) {
  int32_t c = a.calc(-1);
  VoiceCharRec r{};
  r.numbers[0] = a.calc(0);
  r.numbers[1] = a.calc(0);
  for (auto& s : r.strings) a.str(s, sizeof s);
  // The table is indexed by character number, 0 to 127; the record has been read in full by now
  // and is dropped for any other number.
  if (SCRinReplay() || c < 0 || c > 127) return;
  VoiceCharTable[c] = r;
}

// The first argument selects the operation and each operation reads its own list after it. The
// replay check comes in between, so here a replay leaves the rest unread. An unknown operation
// does nothing.
void SCRcomSysVoice(ScrArgs& a) {
  int32_t op = a.calc(-1);
  if (SCRinReplay()) return;
  if (op == 0) {
    SNDsysVoiceClear();
  } else if (op == 1) {
    int32_t group = a.calc(0), index = a.calc(0), weight = a.calc(0), flags = a.calc(0);
    char file[260];
    a.str(file, sizeof file);
    SNDsysVoiceDefine(group, index, weight, uint32_t(flags), file);
  } else if (op == 16) {
    int32_t ch = a.calc(-1), group = a.calc(0), index = a.calc(0), reg = a.calc(-1);
    // The register is written even for a bad channel, with 0, so the script does not go on with an
    // old value.
    SCRsetReg(reg, validCh(ch) ? SNDsysVoicePlay(ch, group, index) : 0);
  } else if (op == 17) {
    int32_t reg = a.calc(-1);
    a.calc(0);  // read and not used
    SCRsetReg(reg, SNDsysVoiceIsPlaying());
  }
}

namespace {
// A command handler has to be listed here for SNDbindCommands to bind it.
const ScrBinding kCommands[] = {
    MIVO_SCR_BIND(SndInit), MIVO_SCR_BIND(Config), MIVO_SCR_BIND(PcmPlay), MIVO_SCR_BIND(PcmLoad),
    MIVO_SCR_BIND(PcmLPlay), MIVO_SCR_BIND(PcmStop), MIVO_SCR_BIND(PcmVol), MIVO_SCR_BIND(PcmGetPos),
    MIVO_SCR_BIND(MLoad), MIVO_SCR_BIND(MLPlay), MIVO_SCR_BIND(MPlay), MIVO_SCR_BIND(MStop),
    MIVO_SCR_BIND(MVol), MIVO_SCR_BIND(MGetPos), MIVO_SCR_BIND(SeMVol), MIVO_SCR_BIND(VoiceMVol),
    MIVO_SCR_BIND(BgmMVol), MIVO_SCR_BIND(VoiceInit), MIVO_SCR_BIND(VoiceChrSet), MIVO_SCR_BIND(SysVoice),
    MIVO_SCR_BIND(MovieS),
};
}  // namespace

ScrBindingList SNDcommandList() { return SCRlist(kCommands); }
void SNDbindCommands() { SCRbindList(SNDcommandList()); }
