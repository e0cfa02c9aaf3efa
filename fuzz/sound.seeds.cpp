// Writes the sound target's seed corpus: WAV files of each format, WSD files and Ogg Vorbis files.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/ogg_writer.h"
#include "support/wav_writer.h"

namespace {
// Each seed is one byte that picks the reader, then a sound file: 0 for WAV, 1 for WSD, 2 for Ogg
// Vorbis. Four channel and bit-depth pairs give seeds 0 to 7, WAV and WSD in turn, and the Ogg
// files are 8 and 9. Names come from the shared counter, so reordering the calls renames the
// seeds.
int g_n = 0;
void put(const char* dir, uint8_t kind, const std::vector<uint8_t>& file) {
  std::ofstream out(std::string(dir) + "/seed" + std::to_string(g_n++), std::ios::binary);
  out.put(char(kind));
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  for (uint16_t channels : {1, 2})
    for (uint16_t bits : {8, 16}) {
      WavSpec w;
      w.rate = 22050;
      w.channels = channels;
      w.bits = bits;
      w.pcm = TSTpcmRamp(64, channels, bits);
      // Stereo files alone get the extra chunk, so the WAV reader meets both layouts.
      w.extraChunk = channels == 2;
      put(argv[1], 0, TSTwavFile(w));
      // Channels and bytes per sample are passed less one: 16-bit mono gives 0 and 1.
      put(argv[1], 1, TSTwsdFile("WSD", 1, uint8_t(channels - 1), uint8_t(bits / 8 - 1), w.pcm));
    }
  put(argv[1], 2, TSToggFile(TSTtone(2000, 1, 22050), 1, 22050));
  put(argv[1], 2, TSToggFile(TSTtone(3000, 2, 44100), 2, 44100));
  return 0;
}
