// CP932 <-> UTF-8 through iconv. "CP932" rather than "SHIFT_JIS", which turns 0x5C and 0x7E into other
// characters.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/internal.h"

namespace {

size_t Convert(const char* to, const char* from, const char* in, char* out, size_t cap) {
  if (!out || cap == 0) return 0;
  out[0] = 0;
  if (!in) return 0;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char* src = const_cast<char*>(in);
  size_t srcLeft = std::strlen(in);
  char* dst = out;
  size_t dstLeft = cap - 1;
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;  // E2BIG: the output is full
    // A byte that does not convert is dropped and the rest goes on.
    ++src;
    --srcLeft;
  }
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  iconv_close(cd);
  *dst = 0;
  return static_cast<size_t>(dst - out);
}

}  // namespace

size_t PLTcp932ToUtf8(const char* in, char* out, size_t cap) { return Convert("UTF-8", "CP932", in, out, cap); }
size_t PLTutf8ToCp932(const char* in, char* out, size_t cap) { return Convert("CP932", "UTF-8", in, out, cap); }

int32_t PLTutf8CaretToCp932(const char* utf8, int32_t chars) {
  size_t n = 0;
  for (int32_t k = 0; k < chars && utf8[n]; ++k) {
    do ++n;
    while ((static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80);
  }
  const std::string prefix(utf8, n);
  std::string out(n + 1, '\0');  // CP932 never takes more bytes than UTF-8
  return static_cast<int32_t>(PLTutf8ToCp932(prefix.c_str(), out.data(), out.size()));
}
