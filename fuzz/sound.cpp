// The sound file readers on arbitrary contents: WAV and WSD headers, and Ogg Vorbis opened through
// our memory callbacks. The first byte picks the reader.
#include <cstdint>
#include <vector>

#include "sound/dsl.h"
#include "sound/oggstream.h"

namespace {
std::vector<uint8_t> g_file;
int load(const char*, std::vector<uint8_t>& out) {
  out = g_file;
  return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 3;
  g_file.assign(data + 1, data + size);
  if (kind < 2) {
    SoundSlot slot{};
    if (DSLparseSound(kind ? "x.wsd" : "x.wav", g_file.data(), g_file.size(), &slot)) {
      // Whatever the header says, the data lies inside the file.
      if (uint64_t(slot.dataOffset) + slot.dataLength > g_file.size()) __builtin_trap();
    }
    return 0;
  }
  OggHost.load = load;
  OggStream s(0);
  if (s.Open("x.ogg", 0)) {
    // Walk the stream a little: reads and seeks go through the clamping callbacks.
    s.SetLoopStart(1000);
    s.SetLoopEnd(-1);
  }
  s.Close();
  return 0;
}
