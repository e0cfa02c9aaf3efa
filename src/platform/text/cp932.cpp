// The CP932 table is built once from iconv "CP932" ("SHIFT_JIS" would map 0x5C and 0x7E elsewhere); glyph
// lookups then cost an index instead of a conversion.
#include "platform/text/cp932.h"

#include <cerrno>
#include <iconv.h>

#include "platform/font.h"

namespace {

struct Cp932Table {
  uint16_t unicode[65536] = {};
  uint8_t byteKind[256] = {};
};

// Converts len bytes; returns the code point, 0 when they are not exactly one character, and sets *incomplete
// when iconv wanted more input.
uint32_t convertOne(iconv_t cd, const char* bytes, size_t len, bool* incomplete) {
  char in[2] = {bytes[0], len > 1 ? bytes[1] : '\0'};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = len, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  *incomplete = r == static_cast<size_t>(-1) && errno == EINVAL;
  if (r == static_cast<size_t>(-1) || il != 0 || op - out != 4) return 0;
  auto* u = reinterpret_cast<const uint8_t*>(out);
  return static_cast<uint32_t>(u[0]) | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24;
}

const Cp932Table& table() {
  static const Cp932Table* t = [] {
    auto* tb = new Cp932Table;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return tb;
    for (int b = 0; b < 256; ++b) {
      char one = static_cast<char>(b);
      bool incomplete = false;
      uint32_t u = convertOne(cd, &one, 1, &incomplete);
      tb->byteKind[b] = incomplete ? 2 : u != 0 || b == 0 ? 1 : 0;
      if (tb->byteKind[b] == 1 && u <= 0xFFFF) tb->unicode[b] = static_cast<uint16_t>(u);
      if (tb->byteKind[b] != 2) continue;
      for (int t = 0x40; t < 256; ++t) {
        char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
        uint32_t v = convertOne(cd, pair, 2, &incomplete);
        if (v <= 0xFFFF) tb->unicode[b << 8 | t] = static_cast<uint16_t>(v);
      }
    }
    iconv_close(cd);
    return tb;
  }();
  return *t;
}

}  // namespace

uint32_t PLTcp932ToUnicode(uint32_t code) { return code <= 0xFFFF ? table().unicode[code] : 0; }

int PLTcp932ByteKind(uint8_t byte) { return table().byteKind[byte]; }

std::string TXTutf8ToCp932(const std::string& utf8) {
  std::string out;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  std::string in = utf8;
  char* ip = in.data();
  size_t il = in.size();
  while (il > 0) {
    char buf[64];
    char* op = buf;
    size_t ol = sizeof buf;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buf, static_cast<size_t>(op - buf));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // Skip one UTF-8 character CP932 cannot hold.
    do { ++ip, --il; } while (il > 0 && (static_cast<uint8_t>(*ip) & 0xC0) == 0x80);
  }
  iconv_close(cd);
  return out;
}
