// Unpacks FBX data as the file layer does, with the size checks of FBXload.
#include <cstddef>
#include <cstdint>

#include "files/fbx.h"
#include "files/fileio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t unpacked = 0;
  uint8_t* out = FBXunpackAlloc(data, size, &unpacked);
  if (out && unpacked != FBXgetSize(data, size)) __builtin_trap();
  FILfree(out);
  return 0;
}
