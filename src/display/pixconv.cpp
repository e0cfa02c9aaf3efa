// The 24 row converters: one template over source depth, destination depth and key.
#include <cstring>

#include "display/image.h"

namespace {

inline uint32_t Read(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, bytes);
  return v;
}

inline uint32_t To555(uint32_t rgb) {
  return ((rgb & 0xF80000) >> 9) | ((rgb & 0xF800) >> 6) | ((rgb & 0xF8) >> 3);
}

inline uint32_t Expand5(uint32_t v) { return v ? (v << 3) | 7 : 0; }

struct Converted {
  uint32_t out;      // the destination pixel
  uint32_t compare;  // what the key is compared with
};

template <int From, int To>
inline Converted One(const uint8_t* s, const uint8_t* palette) {
  if constexpr (From == 8) {
    const uint32_t c = Read(palette + 4 * *s, 4);
    if constexpr (To == 16) return {To555(c), To555(c)};
    else return {c, c};  // 24 bits keep the entry's first three bytes
  } else if constexpr (From == 16) {
    const uint32_t p = Read(s, 2);
    if constexpr (To == 16) {
      return {p, p};
    } else {
      const uint32_t rgb = Expand5((p >> 10) & 31) << 16 | Expand5((p >> 5) & 31) << 8 | Expand5(p & 31);
      return {rgb, rgb};
    }
  } else {
    const uint32_t p = Read(s, From / 8);
    const uint32_t rgb = p & 0xFFFFFF;
    if constexpr (To == 16) return {To555(rgb), To555(rgb)};
    else if constexpr (To == 24) return {rgb, rgb};
    else if constexpr (From == 24) return {rgb, rgb};
    else return {p, p};
  }
}

// The key as the destination depth compares it: 16-bit results against the key's low 16 bits, except
// that a 32-bit source compares its 16-bit result with the whole key.
template <int From, int To>
constexpr uint32_t KeyFor(uint32_t key) {
  return To == 16 && From != 32 ? key & 0xFFFF : key;
}

template <int From, int To, bool Keyed>
void Conv(const uint8_t* src, int32_t width, int32_t height, uint32_t key, uint8_t* dst, int64_t srcStep,
          int64_t dstPitch, const uint8_t* palette) {
  const uint32_t k = KeyFor<From, To>(key);
  for (int32_t y = 0; y < height; ++y, src += srcStep, dst += dstPitch) {
    const uint8_t* s = src;
    uint8_t* d = dst;
    for (int32_t x = 0; x < width; ++x, s += From / 8, d += To / 8) {
      const Converted c = One<From, To>(s, palette);
      if (Keyed && c.compare == k) continue;
      std::memcpy(d, &c.out, To / 8);
    }
  }
}

template <int From>
constexpr PixelConv kRow[3][2] = {{Conv<From, 16, false>, Conv<From, 16, true>},
                                  {Conv<From, 24, false>, Conv<From, 24, true>},
                                  {Conv<From, 32, false>, Conv<From, 32, true>}};

}  // namespace

PixelConv DXGLpixelConv(int fromBits, int toBits, bool keyed) {
  const int to = toBits == 16 ? 0 : toBits == 24 ? 1 : toBits == 32 ? 2 : -1;
  if (to < 0) return nullptr;
  switch (fromBits) {
    case 8: return kRow<8>[to][keyed];
    case 16: return kRow<16>[to][keyed];
    case 24: return kRow<24>[to][keyed];
    case 32: return kRow<32>[to][keyed];
    default: return nullptr;
  }
}
