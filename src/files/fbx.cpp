/*
 * Unpacks compressed files whose coded data is a stream of literals and copies of earlier output.
 * FBXload and FBXreadInto fetch the packed resource through FILreadResource, unpack it whole, then
 * cut the asked range out in place. FBXunpack checks the header and runs FBXdecodeBlock until the
 * output is full; the two share an FbxCursor that carries the read position and the bytes written
 * so far. The Decoder's steps check both limits before copying, so corrupt data ends in a failure
 * return.
 */
#include "files/fbx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/fileio.h"

namespace {

constexpr uint8_t kMagic[4] = {'F', 'B', 'X', 0x01};

struct Decoder {
  FbxCursor& c;
  bool take(uint32_t n, const uint8_t** at) {
    if (static_cast<size_t>(c.inEnd - c.in) < n) return false;
    *at = c.in;
    c.in += n;
    return true;
  }
  bool byte(uint32_t* v) {
    const uint8_t* at;
    if (!take(1, &at)) return false;
    *v = *at;
    return true;
  }
  bool word(uint32_t* v) {
    const uint8_t* at;
    if (!take(2, &at)) return false;
    *v = uint32_t{at[0]} << 8 | at[1];  // high byte first
    return true;
  }
  bool literal(uint32_t n) {
    const uint8_t* at;
    if (n > c.size - c.written || !take(n, &at)) return false;
    std::memcpy(c.out + c.written, at, n);
    c.written += n;
    return true;
  }
  bool match(uint32_t n, uint32_t distance) {
    // As written stays at or below size, the subtraction cannot wrap. The coded distance has 1
    // added before it gets here, so it is at least 1, and it may not reach back before the first
    // output byte.
    if (n > c.size - c.written || distance > c.written) return false;
    uint8_t* dst = c.out + c.written;
    if (distance >= n)
      std::memcpy(dst, dst - distance, n);  // no overlap: the same bytes as the forward copy
    else
      FBXcopyMatch(dst, dst - distance, n);
    c.written += n;
    return true;
  }
};

}  // namespace

int FBXisFbx(const uint8_t* data, size_t length) {
  return data && length >= sizeof(FbxHeader) && std::memcmp(data, kMagic, 4) == 0;
}

uint32_t FBXgetSize(const uint8_t* data, size_t length) {
  if (!FBXisFbx(data, length)) return 0;
  uint32_t size;
  std::memcpy(&size, data + offsetof(FbxHeader, size), 4);
  return size;
}

// A bulk copy would break overlapping matches: with AB just written, distance 2 and count 5 must
// give ABABA.
void FBXcopyMatch(uint8_t* dst, const uint8_t* src, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];  // byte by byte: a short distance repeats
}

int64_t FBXdecodeBlock(FbxCursor* cursor) {
  Decoder d{*cursor};
  uint32_t start = cursor->written;
  uint32_t control, markers = 0;
  if (!d.byte(&control)) return -1;
  int code = 0;
  while (cursor->written < cursor->size) {
    if (code == 4) {
      if (!d.byte(&control)) return -1;
      code = 0;
    }
    // A control byte holds four 2-bit codes, lowest bits first: 0xE4 yields 0, 1, 2, 3.
    uint32_t op = (control >> (2 * code++)) & 3;
    uint32_t a, b;
    bool ok = true;
    if (op == 0) {
      ok = d.literal(1);
    } else if (op == 1) {
      ok = d.byte(&a) && d.literal(a + 2);
    } else if (op == 2) {
      // The low five bits give the length, the rest the distance: 0x0043 copies 7 bytes from 3
      // back. Short matches run from 4 to 35 bytes; the long form below starts at 36.
      ok = d.word(&a) && d.match((a & 31) + 4, (a >> 5) + 1);
    } else {
      if (!d.byte(&a)) return -1;
      switch (a & 0xC0) {
        case 0x00: ok = d.byte(&b) && d.literal(((a & 63) << 8) + b + 258); break;
        case 0x40: ok = d.word(&b) && d.match(((a & 63) << 5) + (b & 31) + 36, (b >> 5) + 1); break;
        case 0xC0: {
          const uint8_t* skipped;
          if (!d.take(a & 63, &skipped)) return -1;
          // Two markers with no data between them end the block; a literal or match resets the
          // count.
          if (++markers == 2) return cursor->written - start;
          code = 4;  // the rest of this control byte is dropped
          continue;
        }
        default: continue;  // 0x80: nothing, and the marker count stays
      }
    }
    if (!ok) return -1;
    markers = 0;
  }
  return cursor->written - start;  // the output is complete: what follows does not matter
}

int FBXunpack(uint8_t* out, size_t capacity, const uint8_t* data, size_t length) {
  if (!FBXisFbx(data, length)) return 0;
  uint32_t size = FBXgetSize(data, length);
  if (size > capacity || size > FBX_MAX_SIZE || (size && !out)) return 0;
  FbxCursor c{out, data + sizeof(FbxHeader), data + length, 0, size};
  while (c.written < c.size)
    if (FBXdecodeBlock(&c) < 0) return 0;
  return 1;
}

uint8_t* FBXunpackAlloc(const uint8_t* data, size_t length, uint32_t* size) {
  uint32_t unpacked = FBXgetSize(data, length);
  // The header's size is bounded before anything is allocated: 100 bytes of input may claim at
  // most 70000.
  if (!FBXisFbx(data, length) || unpacked > FBX_MAX_SIZE || unpacked > uint64_t{length} * FBX_MAX_RATIO)
    return nullptr;
  auto* out = static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(unpacked, 1), 1));
  if (!out || !FBXunpack(out, unpacked, data, length)) {
    std::free(out);
    return nullptr;
  }
  *size = unpacked;
  return out;
}

namespace {

// Length 0 means up to the end, and a range past the end shrinks: with total 100, offset 90 and
// length 20 give 10 bytes. The move may overlap, hence memmove.
uint32_t takeRange(uint8_t* data, uint32_t total, uint32_t offset, uint32_t length) {
  uint32_t start = std::min(offset, total);
  uint32_t count = length == 0 ? total - start : std::min(length, total - start);
  std::memmove(data, data + start, count);
  return count;
}

}  // namespace

uint8_t* FBXload(const char* name, uint32_t* size, uint32_t offset, uint32_t length) {
  FileError = FIL_ERR_NONE;
  uint32_t packedSize, unpacked = 0;
  uint8_t* packed = FILreadResource(name, nullptr, 0, &packedSize, 0, 0);
  if (!packed) return nullptr;
  uint8_t* out = FBXunpackAlloc(packed, packedSize, &unpacked);
  FILfree(packed);
  if (!out) {
    FileError = FIL_ERR_NOT_FBX;
    return nullptr;
  }
  uint32_t count = takeRange(out, unpacked, offset, length);
  if (size) *size = count;
  return out;
}

void FBXreadInto(const char* name, void* buffer, uint32_t capacity, uint32_t* size, uint32_t offset,
                 uint32_t length) {
  FileError = FIL_ERR_NONE;
  uint32_t packedSize;
  uint8_t* packed = FILreadResource(name, nullptr, 0, &packedSize, 0, 0);
  if (!packed) return;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t unpacked = FBXgetSize(packed, packedSize);
  // The whole file is unpacked into the buffer before the range is cut, so capacity must cover the
  // unpacked size even for a short range.
  bool ok = out && FBXunpack(out, capacity, packed, packedSize);  // a resource larger than the buffer fails
  FILfree(packed);
  if (!ok) {
    FileError = FIL_ERR_NOT_FBX;
    return;
  }
  uint32_t count = takeRange(out, unpacked, offset, length);
  if (size) *size = count;
}
