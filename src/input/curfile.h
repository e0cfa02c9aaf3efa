#pragma once
// Windows cursor files: static cursors (an icon directory, then a DIB with its AND mask, or a PNG) and
// animated cursors (RIFF "ACON" with "anih", "rate", "seq " and a "fram" list of static cursors). The
// kind is taken from the content, never from the name.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t {
  CUR_MAX_SIDE = 256,         // pixels per side of one frame
  CUR_MAX_FRAMES = 128,       // frames of an animated cursor
  CUR_MAX_STEPS = 1024,       // steps of its sequence
  CUR_MAX_PIXELS = 1 << 22,   // all frames together
};

struct CurImage {
  int32_t w, h, hotX, hotY;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, rows top-down
};

struct CurFile {
  std::vector<CurImage> frames;
  std::vector<uint32_t> seq;   // frame shown at each step
  std::vector<uint32_t> rate;  // length of each step in sixtieths of a second
};

// 1 with the frames (a static cursor is one frame, one step), 0 when the bytes are no cursor file or
// are damaged anywhere.
int CURreadFile(const uint8_t* data, size_t size, CurFile* out);
