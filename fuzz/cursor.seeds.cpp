// Writes the cursor target's seed corpus: static cursors of each depth, a PNG one and animated ones.
#include <cstdio>
#include <string>

#include "support/cursor_files.h"

namespace {

// Every third diagonal is fully transparent and the rest opaque, so a 1-bit mask can hold this
// picture's alpha.
uint32_t pattern(int32_t x, int32_t y) { return (x + y) % 3 ? 0xFF20A0E0u : 0; }
// Alpha grows by 16 per column, from 0 to 112 across the eight columns of q, which gives partly
// transparent pixels.
uint32_t soft(int32_t x, int32_t) { return static_cast<uint32_t>(x * 16) << 24 | 0x00FF00; }

int write(const std::string& dir, const char* name, const Bytes& b) {
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  size_t n = std::fwrite(b.data(), 1, b.size(), f);
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may only reach the disk then.
  return std::fclose(f) == 0 && n == b.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  CurPicture p = curPicture(16, 16, pattern), q = curPicture(8, 8, soft);
  AniSpec ani;
  ani.frames = {curSimple(p, 32, 2, 3), curSimple(q, 1, 0, 0)};
  ani.flags = 3;
  // Three steps share two frames, so frame 0 is shown twice, and rate has one entry per step, not
  // per frame.
  ani.seq = {0, 1, 0};
  ani.rate = {4, 8, 12};
  AniSpec plain;
  plain.frames = {curSimple(q, 24, 1, 1), curFile({{curPng(q), 8, 8, 4, 4}})};
  // The chain stops at the first failed write, leaving later seeds unwritten and the exit code 1.
  bool ok = write(dir, "bits1.cur", curSimple(p, 1, 0, 0)) && write(dir, "bits24.cur", curSimple(p, 24, 5, 5)) &&
            write(dir, "bits32.cur", curSimple(q, 32, 7, 0)) &&
            write(dir, "png.cur", curFile({{curPng(p), 16, 16, 8, 8}, {curDib(q, 32), 8, 8, 0, 0}})) &&
            write(dir, "seq.ani", aniFile(ani)) && write(dir, "plain.ani", aniFile(plain));
  return ok ? 0 : 1;
}
