/*
 * Builds cursor files by appending little-endian fields to byte vectors. A picture becomes a DIB
 * or PNG image, curFile puts such images behind an icon directory, and aniFile wraps whole cursor
 * files as the frames of a RIFF animation. Sizes and offsets are computed from the finished parts,
 * so the inner pieces are built first.
 */
#include "support/cursor_files.h"

#include <png.h>

#include <cstring>

void putU16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(Bytes& b, uint32_t v) {
  putU16(b, v & 0xFFFF);
  putU16(b, v >> 16);
}

void putTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

CurPicture curPicture(int32_t w, int32_t h, uint32_t (*colour)(int32_t x, int32_t y)) {
  CurPicture p{w, h, {}};
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) p.argb.push_back(colour(x, y));
  return p;
}

Bytes curDib(const CurPicture& p, int32_t bpp, bool alpha) {
  Bytes b;
  putU32(b, 40);
  putU32(b, static_cast<uint32_t>(p.w));
  // An icon DIB states twice the picture's height, since the colour rows and the AND mask count as
  // one image.
  putU32(b, static_cast<uint32_t>(p.h * 2));
  putU16(b, 1);
  putU16(b, static_cast<uint32_t>(bpp));
  for (int i = 0; i < 6; i++) putU32(b, 0);
  if (bpp == 1) {
    putU32(b, 0);
    putU32(b, 0x00FFFFFF);
  }
  // Rows are padded to 32 bits: at 1 bit, 33 pixels need (33 + 31) / 32 * 4 = 8 bytes.
  size_t stride = ((static_cast<size_t>(p.w) * bpp + 31) / 32) * 4;
  size_t maskStride = ((static_cast<size_t>(p.w) + 31) / 32) * 4;
  Bytes mask;
  // DIB rows run bottom-up while argb is top-down. The mask rows are gathered aside because they
  // must follow all the colour rows.
  for (int32_t y = p.h - 1; y >= 0; y--) {
    Bytes row(stride, 0), maskRow(maskStride, 0);
    for (int32_t x = 0; x < p.w; x++) {
      uint32_t c = p.argb[static_cast<size_t>(y) * p.w + x];
      if (bpp == 32) {
        uint32_t a = alpha ? c >> 24 : 0;
        for (int k = 0; k < 3; k++) row[x * 4 + k] = static_cast<uint8_t>(c >> (8 * k));
        row[x * 4 + 3] = static_cast<uint8_t>(a);
      } else if (bpp == 24) {
        for (int k = 0; k < 3; k++) row[x * 3 + k] = static_cast<uint8_t>(c >> (8 * k));
      } else if (c & 0xFFFFFF) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      // Only an alpha of exactly 0 masks a pixel, at each depth; partly transparent ones stay
      // opaque in the mask.
      if (!(c >> 24)) maskRow[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    b.insert(b.end(), row.begin(), row.end());
    mask.insert(mask.end(), maskRow.begin(), maskRow.end());
  }
  b.insert(b.end(), mask.begin(), mask.end());
  return b;
}

Bytes curPng(const CurPicture& p) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(p.w);
  png.height = static_cast<png_uint_32>(p.h);
  png.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports the size needed; the second call writes the file.
  png_image_write_to_memory(&png, nullptr, &size, 0, p.argb.data(), 0, nullptr);
  Bytes b(size);
  png_image_write_to_memory(&png, b.data(), &size, 0, p.argb.data(), 0, nullptr);
  b.resize(size);
  return b;
}

Bytes curFile(const std::vector<CurEntry>& entries, uint16_t type) {
  Bytes b;
  putU16(b, 0);
  putU16(b, type);
  putU16(b, static_cast<uint32_t>(entries.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image: 38 for two entries.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const CurEntry& e : entries) {
    b.push_back(static_cast<uint8_t>(e.w == 256 ? 0 : e.w));
    b.push_back(static_cast<uint8_t>(e.h == 256 ? 0 : e.h));
    b.push_back(0);
    b.push_back(0);
    putU16(b, static_cast<uint32_t>(e.hotX));
    putU16(b, static_cast<uint32_t>(e.hotY));
    putU32(b, static_cast<uint32_t>(e.image.size()));
    putU32(b, offset);
    offset += static_cast<uint32_t>(e.image.size());
  }
  for (const CurEntry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
  return b;
}

Bytes curSimple(const CurPicture& p, int32_t bpp, int32_t hotX, int32_t hotY) {
  return curFile({{curDib(p, bpp), p.w, p.h, hotX, hotY}});
}

namespace {

void putChunk(Bytes& b, const char* tag, const Bytes& data) {
  putTag(b, tag);
  putU32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // Chunks are padded to an even length, but the stored size leaves the pad byte out.
  if (data.size() & 1) b.push_back(0);
}

Bytes wordsOf(const std::vector<uint32_t>& v) {
  Bytes b;
  for (uint32_t x : v) putU32(b, x);
  return b;
}

}  // namespace

Bytes aniFile(const AniSpec& s) {
  // Non-zero counts in the spec win over the real lists, so a header can disagree with its
  // contents. Otherwise three frames with a five-entry seq give 3 frames and 5 steps.
  uint32_t frames = s.frameCount ? s.frameCount : static_cast<uint32_t>(s.frames.size());
  uint32_t steps = s.steps ? s.steps : s.seq.empty() ? frames : static_cast<uint32_t>(s.seq.size());
  Bytes anih;
  // The leading 36 is the header's own size, nine 32-bit words.
  for (uint32_t v : {36u, frames, steps, 0u, 0u, 0u, 0u, s.jiffies, s.flags}) putU32(anih, v);
  Bytes body;
  putTag(body, "ACON");
  putChunk(body, "anih", anih);
  if (!s.rate.empty()) putChunk(body, "rate", wordsOf(s.rate));
  if (!s.seq.empty()) putChunk(body, "seq ", wordsOf(s.seq));
  Bytes list;
  putTag(list, "fram");
  for (const Bytes& f : s.frames) putChunk(list, "icon", f);
  putChunk(body, "LIST", list);
  Bytes b;
  putChunk(b, "RIFF", body);
  return b;
}
