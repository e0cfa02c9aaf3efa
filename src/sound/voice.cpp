// The system voices, the voice configuration and the per-character voice records.
#include <cstdio>
#include <cstring>

#include "base/fix.h"
#include "sound/dsl.h"
#include "sound/snd.h"

SysVoiceEntry SysVoiceTable[256][16];
SndVoiceConfig VoiceConfig;
VoiceCharRec VoiceCharTable[128];

namespace {
// Entries zeroed by SNDsysVoiceClear fail here, so the weighted draw can scan a whole row;
// requiring a positive weight also keeps negative values out of its unsigned sum.
bool eligible(const SysVoiceEntry& e) { return e.group > 0 && e.index > 0 && e.weight > 0 && (e.flags & 1) && e.file[0]; }
}  // namespace

void SNDsysVoiceClear() { std::memset(SysVoiceTable, 0, sizeof SysVoiceTable); }

void SNDsysVoiceDefine(int32_t group, int32_t index, int32_t weight, uint32_t flags, const char* file) {
  if (group < 1 || group > 255 || index < 1 || index > 15) return;
  SysVoiceEntry& e = SysVoiceTable[group][index];
  e.group = group;
  e.index = index;
  e.weight = weight;
  e.flags = flags;
  std::snprintf(e.file, sizeof e.file, "%s", file ? file : "");
}

// An index of -1 draws by weight, -2 repeats this group's last one, and -3 takes the index last
// played in any group but looks it up in this group. Returns the index played, or 0.
int32_t SNDsysVoicePlay(int32_t ch, int32_t group, int32_t index) {
  if (group < 1 || group > 255) return 0;
  SysVoiceEntry* g = SysVoiceTable[group];
  if (index == -1) {
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
      if (eligible(g[i])) sum += uint32_t(g[i].weight);
    if (!sum) return 0;
    int64_t r = FIXrandom(sum);
    index = 0;
    // Lowers the draw by each weight until it goes negative: with weights 30 and 70 at indexes 1
    // and 2, a draw of 45 leaves 15, then -55, so 2 is chosen.
    for (int i = 0; i < 16 && !index; ++i)
      if (eligible(g[i]) && (r -= g[i].weight) < 0) index = i;
  } else if (index == -2) {
    index = g[0].last;
  } else if (index == -3) {
    index = SysVoiceTable[0][0].last;
  }
  // The table has entries 1 to 15: any other index plays nothing.
  if (index < 1 || index > 15) return 0;
  if (!SNDpcmPlay(g[index].file, ch, -1, -1, 100, 100)) return 0;
  // Only a started sound is remembered. SNDsysVoiceDefine refuses column 0, which leaves its last
  // fields free to hold the group's and the overall last index.
  SysVoiceTable[0][0].last = index;
  g[0].last = index;
  g[index].last = index;
  return index;
}

int SNDsysVoiceIsPlaying() {
  uint32_t status = 0;
  return DSLgetStatus(7, &status) && (status & 1);
}

const char* SNDvoiceCharString(int32_t c, int32_t s) {
  return c >= 0 && c < 128 && s >= 0 && s < 8 ? VoiceCharTable[c].strings[s] : "";
}

int32_t SNDvoiceCharNumber(int32_t c, int32_t n) {
  return c >= 0 && c < 128 && n >= 0 && n < 2 ? VoiceCharTable[c].numbers[n] : 0;
}

void SNDreset() {
  std::memset(PcmChannels, 0, sizeof PcmChannels);
  std::memset(&BgmState, 0, sizeof BgmState);
  PageBgmRecord = SndPageBgm{};
  for (int32_t& l : SoundFormatLevel) l = 4;
  for (int32_t& v : SoundMasterVolume) v = 100;
  SNDsysVoiceClear();
  std::memset(&VoiceConfig, 0, sizeof VoiceConfig);
  std::memset(VoiceCharTable, 0, sizeof VoiceCharTable);
}
