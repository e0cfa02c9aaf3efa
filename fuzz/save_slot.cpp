// The slot file and ring file checks on arbitrary file contents: refused or accepted whole, never out of
// bounds; an accepted slot file carries the slot magic and the sum of its snapshot.
#include <cstdint>
#include <cstring>
#include <vector>

#include "save/save.h"
#include "save/slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  static const int names = (SAVreset(), 1);  // the default names and magics; nothing here changes them
  (void)names;
  static std::vector<uint8_t> image;  // kept from run to run: a ring image is megabytes to map afresh
  image.assign(data, data + size);
  if (SAVcheckSlotImage(image.data(), uint32_t(size))) {
    SaveSlotFile f;
    std::memcpy(&f, image.data(), sizeof f);
    if (size != sizeof f || std::memcmp(f.magic, "MivoS100", 8) ||
        f.sum != SAVsumWords(&f.snapshot, sizeof f.snapshot / 4))
      __builtin_trap();
  }
  image.assign(data, data + size);
  const int ring = SAVparseRingImage(image.data(), uint32_t(size));
  if (MemoryRing.count < 0 || MemoryRing.count > SAV_RING_ENTRIES || MemoryRing.pos < 0 ||
      MemoryRing.pos > SAV_RING_ENTRIES || (!ring && MemoryRing.count))
    __builtin_trap();
  return 0;
}
