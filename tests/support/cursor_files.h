#pragma once
// Windows cursor files built in memory: DIB or PNG images in an icon directory, and animated cursors.
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct CurPicture {
  int32_t w, h;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, rows top-down
};

// A picture of w x h where pixel (x, y) is colour(x, y).
CurPicture curPicture(int32_t w, int32_t h, uint32_t (*colour)(int32_t x, int32_t y));

// The DIB of an icon image: 1, 24 or 32 bits; 1 bit uses a black/white palette (a pixel is white when
// its colour is non-zero); below 32 bits, or with alpha false, transparency goes to the AND mask.
Bytes curDib(const CurPicture& p, int32_t bpp, bool alpha = true);
Bytes curPng(const CurPicture& p);

struct CurEntry {
  Bytes image;         // curDib or curPng
  int32_t w, h;        // directory sizes (256 is stored as 0)
  int32_t hotX, hotY;
};
// An icon directory of type 2 (cursor) with the images after it.
Bytes curFile(const std::vector<CurEntry>& entries, uint16_t type = 2);
// One-image cursor of the picture.
Bytes curSimple(const CurPicture& p, int32_t bpp, int32_t hotX, int32_t hotY);

struct AniSpec {
  std::vector<Bytes> frames;  // cursor files
  uint32_t frameCount = 0;    // anih frames (0: frames.size())
  uint32_t steps = 0;         // anih steps (0: as many as frames, or seq.size())
  uint32_t jiffies = 10;
  uint32_t flags = 1;         // 1 icon data, 2 has a sequence
  std::vector<uint32_t> rate, seq;  // left out when empty
};
Bytes aniFile(const AniSpec& spec);

// Little-endian writers, for hand-made hostile files.
void putU16(Bytes& b, uint32_t v);
void putU32(Bytes& b, uint32_t v);
void putTag(Bytes& b, const char* tag);
