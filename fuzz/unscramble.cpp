// Unscrambles arbitrary bytes under a key taken from the input; what passes the check must scramble back
// to data that unscrambles to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::memcpy(&ScrambleKey, data, 4);
  std::vector<uint8_t> buf(data + 4, data + size);
  uint32_t length = static_cast<uint32_t>(buf.size());
  if (!FILunscramble(buf.data(), &length)) return 0;
  if (uint64_t{length} + 8 > buf.size()) __builtin_trap();
  std::vector<uint8_t> plain(buf.begin(), buf.begin() + length);
  std::vector<uint8_t> again(plain);
  again.resize(FILscrambledSize(length));
  uint32_t total = length;
  if (!FILscramble(again.data(), &total, static_cast<uint32_t>(again.size())) || total != buf.size()) __builtin_trap();
  if (!FILunscramble(again.data(), &total) || total != length || std::memcmp(again.data(), plain.data(), length) != 0)
    __builtin_trap();
  return 0;
}
