// Cursor files (.cur and .ani by content) through the reader.
#include <cstddef>
#include <cstdint>

#include "input/curfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CurFile f;
  if (CURreadFile(data, size, &f)) {
    // Whatever is accepted is whole: every step names a frame and every frame has its pixels.
    for (uint32_t s : f.seq)
      if (s >= f.frames.size()) __builtin_trap();
    for (const CurImage& img : f.frames)
      if (img.argb.size() != static_cast<size_t>(img.w) * img.h) __builtin_trap();
  }
  return 0;
}
