/*
 * Packs data with a greedy LZ search: FbxEncode finds earlier copies through hash chains, collects
 * unmatched bytes as literals, and Emitter turns both into 2-bit codes with their operand bytes.
 * Pending literals must be flushed before a match is emitted, or the output order breaks. FbxWrap
 * then adds the 16-byte header.
 */
#include "support/fbx_encoder.h"

#include <algorithm>
#include <cstring>

namespace {

// The limits follow from the bit fields. Distance - 1 has 11 bits, giving 2048; a long match has 6
// + 5 bits above 36, giving 36 + 2047 = 2083; a long literal's first byte stays at 63 or below,
// since 0x40 and up mean something else.
constexpr size_t kWindow = 2048;
constexpr size_t kMaxMatch = 2083;
constexpr size_t kMaxLiteral = (63u << 8) + 255 + 258;

struct Emitter {
  std::vector<uint8_t>& out;
  size_t control = 0;
  int slot = 4;  // 4: the next code starts a new control byte

  // Four codes share a control byte, lowest bits first, placed ahead of their operands. It is kept
  // as an index because out may reallocate.
  void code(unsigned c) {
    if (slot == 4) {
      control = out.size();
      out.push_back(0);
      slot = 0;
    }
    out[control] = static_cast<uint8_t>(out[control] | (c << (2 * slot++)));
  }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
  void literal(const uint8_t* p, size_t n) {
    if (n == 1) {
      code(0);
    } else if (n <= 257) {
      code(1);
      out.push_back(static_cast<uint8_t>(n - 2));
    } else {
      code(3);
      out.push_back(static_cast<uint8_t>((n - 258) >> 8));
      out.push_back(static_cast<uint8_t>(n - 258));
    }
    bytes(p, n);
  }
  // Takes lengths from 4 and distances from 1. Length 10 at distance 100 gives 99 << 5 | 6 =
  // 0x0C66, high byte first.
  void match(size_t length, size_t distance) {
    if (length <= 35) {
      code(2);
      unsigned w = static_cast<unsigned>(((distance - 1) << 5) | (length - 4));
      out.push_back(static_cast<uint8_t>(w >> 8));
      out.push_back(static_cast<uint8_t>(w));
    } else {
      code(3);
      out.push_back(static_cast<uint8_t>(0x40 | ((length - 36) >> 5)));
      unsigned w = static_cast<unsigned>(((distance - 1) << 5) | ((length - 36) & 31));
      out.push_back(static_cast<uint8_t>(w >> 8));
      out.push_back(static_cast<uint8_t>(w));
    }
  }
  void endBlock() {
    for (int i = 0; i < 2; ++i) {
      code(3);
      out.push_back(0xC0);
      slot = 4;  // a marker drops the rest of its control byte
    }
  }
};

// The shift keeps 14 bits, matching the 1 << 14 entries of head. Four bytes must be readable at p.
uint32_t hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> 18;
}

}  // namespace

std::vector<uint8_t> FbxWrap(uint32_t unpackedSize, const std::vector<uint8_t>& coded) {
  std::vector<uint8_t> out = {'F', 'B', 'X', 0x01, 'B', 'M', 'P', 0, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(unpackedSize >> (8 * i)));
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

std::vector<uint8_t> FbxEncode(const std::vector<uint8_t>& data, const FbxOptions& options) {
  std::vector<uint8_t> coded;
  Emitter e{coded};
  std::vector<int64_t> head(1 << 14, -1), prev(data.size(), -1);
  size_t ops = 0, literalStart = 0, i = 0;
  auto flushLiterals = [&](size_t end) {
    while (literalStart < end) {
      size_t n = std::min(end - literalStart, kMaxLiteral);
      e.literal(data.data() + literalStart, n);
      literalStart += n;
      if (options.opsPerBlock && ++ops % options.opsPerBlock == 0) e.endBlock();
    }
  };
  while (i < data.size()) {
    size_t bestLen = 0, bestDist = 0;
    if (options.matches && i + 4 <= data.size()) {
      uint32_t h = hash4(data.data() + i);
      int probes = 0;
      // Candidates run from newest to oldest, so the first one outside the window ends the search,
      // and 32 probes bound the time on repetitive data.
      for (int64_t c = head[h]; c >= 0 && i - static_cast<size_t>(c) <= kWindow && probes < 32; c = prev[c], ++probes) {
        // The copy may run into the bytes being coded: a run of equal bytes matches at distance 1.
        size_t len = 0, limit = std::min(kMaxMatch, data.size() - i);
        while (len < limit && data[static_cast<size_t>(c) + len] == data[i + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = i - static_cast<size_t>(c);
        }
      }
    }
    size_t step = bestLen >= 4 ? bestLen : 1;
    // Positions inside a match are indexed too, so that later matches can start there.
    for (size_t k = i; k < i + step && k + 4 <= data.size(); ++k) {
      uint32_t h = hash4(data.data() + k);
      prev[k] = head[h];
      head[h] = static_cast<int64_t>(k);
    }
    if (bestLen >= 4) {
      flushLiterals(i);
      e.match(bestLen, bestDist);
      literalStart = i + bestLen;
      if (options.opsPerBlock && ++ops % options.opsPerBlock == 0) e.endBlock();
    }
    i += step;
  }
  flushLiterals(data.size());
  e.endBlock();
  std::vector<uint8_t> out = FbxWrap(static_cast<uint32_t>(data.size()), coded);
  std::memcpy(out.data() + 4, options.type, std::min<size_t>(std::strlen(options.type), 3));
  return out;
}
