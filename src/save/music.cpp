// The page music record: what a restored page plays again. IMPlay records the music of the page without
// touching what plays.
#include <cstdio>
#include <cstring>

#include "save/handlers.h"
#include "save/history.h"
#include "script/command.h"
#include "script/interp.h"
#include "sound/snd.h"

namespace {

// The length of a sound name without its extension and the dot before it.
size_t withoutExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  const char* sep = std::strrchr(name, '\\');
  return dot && (!sep || dot > sep) ? size_t(dot - name) : std::strlen(name);
}

}  // namespace

void SCRcomIMPlay(ScrArgs& a) {
  const int32_t ch = a.calc(-1);
  char name[260];
  a.str(name, sizeof name);
  const int32_t loopStart = a.calc(-2), loopEnd = a.calc(-2), left = a.calc(100), right = a.calc(100);
  if (SCRinReplay()) return;
  HISsetPageBgm(name, ch, loopStart, loopEnd, left, right);
}

void SCRcomIMStop(ScrArgs& a) {
  a.calc(0);
  if (SCRinReplay()) return;
  HISclearPageBgm();
}

void HISsetPageBgm(const char* name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  if (!name || !name[0]) return;
  char found[260];
  const int32_t f = SNDresolve(name, SoundFormatLevel[SND_LEVEL_BGM], SND_ERR_BGM, found, sizeof found);
  if (f <= 0) return;
  std::snprintf(BgmState.name, sizeof BgmState.name, "%s", found);
  BgmState.format = f;
  BgmState.args[f] = PcmArgRecord{ch, loopStart, loopEnd, left, right};
  const uint32_t id = HISfindIFileStem(found, withoutExtension(found));
  PageBgmRecord = id ? SndPageBgm{id, f, ch, loopStart, loopEnd, left, right} : SndPageBgm{};
}

void HISclearPageBgm() { PageBgmRecord = SndPageBgm{}; }
