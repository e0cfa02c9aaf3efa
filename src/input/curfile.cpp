// Cursor-file reader. Every size, offset, count and index is checked against the bytes at hand before
// it is used; anything that does not fit rejects the whole file.
#include "input/curfile.h"

#include <cstring>

#include "platform/png.h"

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before shifting, since a top byte of 0x80 or more shifted by 24 would
// overflow a signed int.
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// [offset, offset + length) lies inside size.
bool fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

// One directory record, with offset counted from the start of the cursor data, not from the
// directory.
struct DirEntry {
  int32_t w, h, hotX, hotY;
  uint32_t bytes, offset;
};

bool readPng(const uint8_t* p, size_t n, CurImage* img) {
  if (!PLTdecodePng(p, n, CUR_MAX_SIDE, &img->argb, &img->w, &img->h)) return false;
  // Colour left under fully transparent pixels is cleared, so transparent is 0 here just as in
  // readDib.
  for (uint32_t& px : img->argb)
    if (!(px >> 24)) px = 0;
  return true;
}

// Returns 0xAARRGGBB from the stored blue, green, red order. Only 32-bit pixels bring an alpha
// byte; the other depths return 0 there and readDib fills it in.
uint32_t dibColour(const uint8_t* row, int32_t x, uint32_t bpp, const uint8_t* palette, uint32_t paletteCount) {
  uint32_t index = 0;
  switch (bpp) {
    case 32: {
      const uint8_t* q = row + x * 4;
      return static_cast<uint32_t>(q[3]) << 24 | q[2] << 16 | q[1] << 8 | q[0];
    }
    case 24: {
      const uint8_t* q = row + x * 3;
      return static_cast<uint32_t>(q[2]) << 16 | q[1] << 8 | q[0];
    }
    case 8: index = row[x]; break;
    // The left pixel of a pair sits in the high four bits.
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F; break;
    // Bits run from the left, highest first: x = 10 is bit 5 of byte 1.
    default: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
  }
  // An index beyond the stored palette reads as black instead of reading past the table.
  if (index >= paletteCount) return 0;
  const uint8_t* q = palette + index * 4;
  return static_cast<uint32_t>(q[2]) << 16 | q[1] << 8 | q[0];
}

// A DIB as icons store it: the colour rows then the AND mask, both bottom-up, the height doubled.
bool readDib(const uint8_t* p, size_t n, CurImage* img) {
  // The fixed header fields read below end within these 40 bytes.
  if (n < 40) return false;
  uint32_t header = u32(p);
  int32_t w = static_cast<int32_t>(u32(p + 4));
  int32_t h2 = static_cast<int32_t>(u32(p + 8));
  uint32_t bpp = u16(p + 14);
  uint32_t compression = u32(p + 16);
  uint32_t used = u32(p + 32);
  // The height covers colour rows and mask rows, so a 32-row image stores 64. Bounding both sides
  // here keeps the size products below small.
  if (header < 40 || header > n || w < 1 || w > CUR_MAX_SIDE || h2 < 2 || h2 > 2 * CUR_MAX_SIDE) return false;
  if (compression != 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return false;
  int32_t h = h2 / 2;
  // A used count of 0 means the full table, 16 entries at 4 bits. Above 8 bits no palette is
  // skipped, and the pixels start right after the header.
  uint32_t paletteCount = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
  if (paletteCount > 256) return false;
  // Rows are padded to whole 32-bit words: 10 pixels at 24 bits take 30 bytes and occupy 32.
  uint64_t stride = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  uint64_t maskStride = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
  uint64_t colours = header + static_cast<uint64_t>(paletteCount) * 4;
  uint64_t mask = colours + stride * h;
  if (!fits(n, colours, stride * h)) return false;
  bool hasMask = fits(n, mask, maskStride * h);
  // Only 32-bit images may lack the mask, as they can carry transparency in the alpha byte.
  if (!hasMask && bpp != 32) return false;
  const uint8_t* palette = p + header;
  // One nonzero alpha byte makes the alpha channel count and the mask be ignored. If all are zero
  // the channel is taken as unused, and the mask decides; otherwise such an image would vanish
  // entirely.
  bool alpha = false;
  if (bpp == 32)
    for (uint64_t i = 0; i < stride * h && !alpha; i += 4) alpha = p[colours + i + 3] != 0;
  img->w = w;
  img->h = h;
  img->argb.assign(static_cast<size_t>(w) * h, 0);
  for (int32_t y = 0; y < h; y++) {
    const uint8_t* row = p + colours + stride * y;
    const uint8_t* maskRow = hasMask ? p + mask + maskStride * y : nullptr;
    // File row 0 is the bottom one, so it lands in output row h - 1.
    uint32_t* out = img->argb.data() + static_cast<size_t>(h - 1 - y) * w;
    for (int32_t x = 0; x < w; x++) {
      uint32_t c = dibColour(row, x, bpp, palette, paletteCount);
      if (!alpha) {
        bool transparent = maskRow && ((maskRow[x / 8] >> (7 - x % 8)) & 1);
        // Screen-inverting pixels have no colour-cursor form; they are left out.
        c = transparent ? 0 : (c & 0xFFFFFF) | 0xFF000000u;
      } else if (!(c >> 24)) {
        c = 0;
      }
      out[x] = c;
    }
  }
  return true;
}

// The directory entry nearest to the usual 32 by 32 pointer.
bool pickEntry(const uint8_t* p, size_t n, uint32_t count, uint16_t type, DirEntry* best) {
  int32_t bestScore = -1;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* e = p + 6 + 16 * i;
    // A side of 256 does not fit the byte and is stored as 0.
    DirEntry d{e[0] ? e[0] : 256, e[1] ? e[1] : 256, u16(e + 4), u16(e + 6), u32(e + 8), u32(e + 12)};
    // One entry that does not fit rejects the file, even if another would have been picked. The
    // minimum of 8 bytes covers the PNG signature test.
    if (!fits(n, d.offset, d.bytes) || d.bytes < 8) return false;
    if (type == 1) d.hotX = d.w / 2, d.hotY = d.h / 2;  // an icon points with its centre
    // Distance from 32 summed over both sides: 48 by 48 scores 32, 32 by 32 scores 0. On a tie the
    // earlier entry stays.
    int32_t score = (d.w > 32 ? d.w - 32 : 32 - d.w) + (d.h > 32 ? d.h - 32 : 32 - d.h);
    if (bestScore < 0 || score < bestScore) bestScore = score, *best = d;
  }
  return bestScore >= 0;
}

bool readStatic(const uint8_t* p, size_t n, CurImage* img) {
  if (n < 6 || u16(p) != 0) return false;
  uint16_t type = u16(p + 2);
  uint32_t count = u16(p + 4);
  if ((type != 1 && type != 2) || count == 0 || !fits(n, 6, 16ull * count)) return false;
  DirEntry d{};
  if (!pickEntry(p, n, count, type, &d)) return false;
  const uint8_t* image = p + d.offset;
  static const uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bool png = d.bytes >= 8 && std::memcmp(image, kPngMagic, 8) == 0;
  if (!(png ? readPng(image, d.bytes, img) : readDib(image, d.bytes, img))) return false;
  // The hot spot comes from the directory but the size from the decoded image, and the two may
  // differ, so it is held inside the image.
  img->hotX = d.hotX < img->w ? d.hotX : img->w - 1;
  img->hotY = d.hotY < img->h ? d.hotY : img->h - 1;
  return true;
}

// Points into the file bytes without copying, so it is valid only as long as they are.
struct Chunk {
  const uint8_t* id;
  const uint8_t* data;
  uint32_t size;
};

// Walks the chunks of [p, p + n); false when one runs past the end.
template <typename Visit>
bool walkChunks(const uint8_t* p, size_t n, Visit visit) {
  // Stays at or below n, which keeps n - pos from wrapping. A visitor returning false ends the
  // walk and fails it.
  size_t pos = 0;
  while (n - pos >= 8) {
    uint32_t size = u32(p + pos + 4);
    if (!fits(n, pos + 8, size)) return false;
    if (!visit(Chunk{p + pos, p + pos + 8, size})) return false;
    // Chunks start on even offsets: one with 5 data bytes advances 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(size) + (size & 1);
    if (pos > n) pos = n;  // a missing pad byte after the last chunk
  }
  return true;
}

bool is(const uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// Leftover bytes short of a whole word are dropped.
std::vector<uint32_t> words(const Chunk& c) {
  std::vector<uint32_t> v(c.size / 4);
  for (size_t i = 0; i < v.size(); i++) v[i] = u32(c.data + 4 * i);
  return v;
}

bool readAnimated(const uint8_t* p, size_t n, CurFile* out) {
  // The RIFF size counts from byte 8, after the tag and the size itself. The caller has made sure
  // of the first 12 bytes.
  size_t end = 8 + static_cast<size_t>(u32(p + 4));
  if (end > n) end = n;  // a RIFF size beyond the file: read what is there
  if (end < 12) return false;
  bool header = false;
  uint32_t frames = 0, steps = 0, jiffies = 0, flags = 0;
  std::vector<uint32_t> rate, seq;
  uint64_t pixels = 0;
  // The walk only collects. Chunks may come in any order, so counts, sequence and rates are
  // checked against each other once it is done.
  bool ok = walkChunks(p + 12, end - 12, [&](const Chunk& c) {
    if (is(c.id, "anih")) {
      if (c.size < 36) return false;
      header = true;
      frames = u32(c.data + 4), steps = u32(c.data + 8), jiffies = u32(c.data + 28), flags = u32(c.data + 32);
    } else if (is(c.id, "rate")) {
      rate = words(c);
    } else if (is(c.id, "seq ")) {
      seq = words(c);
    } else if (is(c.id, "LIST") && c.size >= 4 && is(c.data, "fram")) {
      return walkChunks(c.data + 4, c.size - 4, [&](const Chunk& f) {
        if (!is(f.id, "icon")) return true;
        // Tested before decoding, so an overlong list stops without another image being built.
        if (out->frames.size() >= CUR_MAX_FRAMES) return false;
        CurImage img;
        if (!readStatic(f.data, f.size, &img)) return false;
        // The sum over all frames is limited too, since many frames of permitted size could still
        // add up to a huge total.
        pixels += img.argb.size();
        if (pixels > CUR_MAX_PIXELS) return false;
        out->frames.push_back(std::move(img));
        return true;
      });
    }
    return true;
  });
  // Frames stored as raw bitmaps (no icon flag) are not read.
  if (!ok || !header || !(flags & 1) || frames == 0 || frames > out->frames.size()) return false;
  // Frames beyond the count in the header are dropped; too few were rejected just above.
  out->frames.resize(frames);
  if (steps == 0) steps = frames;
  if (steps > CUR_MAX_STEPS) return false;
  // With this flag the file supplies the order of frames. Only the first steps entries are kept
  // and checked, so surplus ones cannot reject the file. Without it, frames play in stored order
  // and steps must equal frames.
  if (flags & 2) {
    if (seq.size() < steps) return false;
    seq.resize(steps);
    for (uint32_t s : seq)
      if (s >= frames) return false;
  } else {
    if (steps != frames) return false;
    seq.resize(steps);
    for (uint32_t i = 0; i < steps; i++) seq[i] = i;
  }
  // Without a rate chunk every step lasts the default from the header.
  if (rate.empty()) rate.assign(steps, jiffies);
  if (rate.size() < steps) return false;
  rate.resize(steps);
  out->seq = std::move(seq);
  out->rate = std::move(rate);
  return true;
}

}  // namespace

int CURreadFile(const uint8_t* data, size_t size, CurFile* out) {
  *out = CurFile{};
  if (!data) return 0;
  bool ok = false;
  // The length test comes first because the tags reach up to byte 12.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0) {
    ok = readAnimated(data, size, out);
  } else {
    CurImage img;
    ok = readStatic(data, size, &img);
    if (ok) {
      out->frames.push_back(std::move(img));
      // One step showing frame 0; its length of 0 goes with there being no next step.
      out->seq = {0};
      out->rate = {0};
    }
  }
  // Frames gathered before a failure are discarded, so the caller gets either a complete cursor or
  // an empty one.
  if (!ok) *out = CurFile{};
  return ok ? 1 : 0;
}
