// Cursor files built as bytes: static DIB and PNG cursors, animated ones, and damaged ones.
#include <gtest/gtest.h>

#include "input/curfile.h"
#include "support/cursor_files.h"

namespace {

// Opaque red left half, transparent right half.
uint32_t halfRed(int32_t x, int32_t) { return x < 8 ? 0xFFFF0000u : 0; }
uint32_t white(int32_t, int32_t) { return 0xFFFFFFFFu; }
// Rows 0 and 1 carry alpha 0x80 and the rest 0xFF, so a reader that drops alpha or flips the rows
// gives different pixels.
uint32_t blue(int32_t, int32_t y) { return y < 2 ? 0x80000080u : 0xFF0000FFu; }

// The check is an EXPECT because gtest's fatal macros need a void function; after a failure the
// caller still receives f, which is why tests assert the frame count before indexing.
CurFile read(const Bytes& b) {
  CurFile f;
  EXPECT_EQ(CURreadFile(b.data(), b.size(), &f), 1);
  return f;
}

// Both halves matter: a reader that returns 0 but leaves frames already decoded in the output does
// not count as rejecting.
int rejects(const Bytes& b) {
  CurFile f;
  return CURreadFile(b.data(), b.size(), &f) == 0 && f.frames.empty();
}

TEST(CursorFile, StaticImagesOfEveryDepthKeepColourMaskAndHotSpot) {
  CurPicture pic = curPicture(16, 4, halfRed);
  for (int32_t bpp : {1, 24, 32}) {
    SCOPED_TRACE(bpp);
    // The one-bit pass swaps red for white, and both pictures leave columns 8 to 15 transparent,
    // so the mask is exercised at each depth.
    CurPicture p = bpp == 1 ? curPicture(16, 4, [](int32_t x, int32_t) { return x < 8 ? 0xFFFFFFFFu : 0; }) : pic;
    CurFile f = read(curSimple(p, bpp, 3, 2));
    ASSERT_EQ(f.frames.size(), 1u);
    const CurImage& img = f.frames[0];
    EXPECT_EQ(img.w, 16);
    EXPECT_EQ(img.h, 4);
    EXPECT_EQ(img.hotX, 3);
    EXPECT_EQ(img.hotY, 2);
    EXPECT_EQ(img.argb, p.argb);  // rows come out top-down
    // A static cursor still gets a sequence, with the single entry 0, so it can be stepped like an
    // animated one.
    EXPECT_EQ(f.seq, std::vector<uint32_t>{0});
  }
}

TEST(CursorFile, ThirtyTwoBitsUseAlphaWhenPresentElseTheMask) {
  CurPicture p = curPicture(4, 4, blue);
  // The 0x80 alpha in the top rows cannot come from a one-bit mask, so equality here shows that
  // the alpha channel was used.
  EXPECT_EQ(read(curSimple(p, 32, 0, 0)).frames[0].argb, p.argb);
  // At width 4 halfRed stays below x = 8, so every pixel is opaque red. The file below stores no
  // alpha, and the opacity has to come from the mask.
  CurPicture opaque = curPicture(4, 4, halfRed);
  Bytes noAlpha = curFile({{curDib(opaque, 32, false), 4, 4, 0, 0}});
  EXPECT_EQ(read(noAlpha).frames[0].argb, opaque.argb);
}

TEST(CursorFile, PngImageAndTheEntryNearest32) {
  CurPicture small = curPicture(16, 16, white), big = curPicture(32, 32, blue);
  // The hot spots differ, 1,1 against 5,6, so the checks below tell which directory entry was
  // taken. Two entries still give one frame, because they are alternatives and not steps.
  Bytes b = curFile({{curDib(small, 32), 16, 16, 1, 1}, {curPng(big), 32, 32, 5, 6}});
  CurFile f = read(b);
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_EQ(f.frames[0].w, 32);
  EXPECT_EQ(f.frames[0].hotX, 5);
  EXPECT_EQ(f.frames[0].argb, big.argb);
}

TEST(CursorFile, AnimatedWithRateAndSequence) {
  CurPicture a = curPicture(8, 8, white), b = curPicture(8, 8, blue);
  AniSpec s;
  s.frames = {curSimple(a, 32, 0, 0), curSimple(b, 32, 7, 7)};
  s.flags = 3;
  // Three steps over two frames: frame 1 is shown at steps 0 and 2. The result therefore has two
  // frames, but three entries each in seq and rate.
  s.seq = {1, 0, 1};
  s.rate = {5, 10, 20};
  CurFile f = read(aniFile(s));
  ASSERT_EQ(f.frames.size(), 2u);
  EXPECT_EQ(f.frames[1].hotX, 7);
  EXPECT_EQ(f.seq, (std::vector<uint32_t>{1, 0, 1}));
  EXPECT_EQ(f.rate, (std::vector<uint32_t>{5, 10, 20}));

  AniSpec plain;  // no seq, no rate: frames in order at the header's rate
  plain.frames = s.frames;
  plain.jiffies = 8;
  CurFile g = read(aniFile(plain));
  EXPECT_EQ(g.seq, (std::vector<uint32_t>{0, 1}));
  // The header's single rate of 8 is repeated for each step, so users of rate need no special case
  // for files without a list.
  EXPECT_EQ(g.rate, (std::vector<uint32_t>{8, 8}));
}

TEST(CursorFile, KindComesFromContentNotName) {
  CurPicture p = curPicture(8, 8, white);
  AniSpec s;
  s.frames = {curSimple(p, 32, 0, 0)};
  // The same reader takes either; a BMP or text file is neither.
  EXPECT_EQ(read(aniFile(s)).frames.size(), 1u);
  EXPECT_EQ(read(curSimple(p, 24, 0, 0)).frames.size(), 1u);
  Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(rejects(bmp));
  // The data pointer of an empty vector may be null, so the length has to be checked before any
  // byte is looked at.
  EXPECT_TRUE(rejects({}));
}

// Writes v in little-endian order over four bytes, so 0x10000 becomes 00 00 01 00. The file comes
// in by value, which leaves the caller's good copy intact; at + 3 must lie inside it.
Bytes patched(Bytes b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

TEST(CursorFile, HostileStaticFilesAreRejected) {
  // With one entry, the 6-byte header and the 16-byte entry end at 22, where the image header
  // starts. Offsets 14 and 18 are thus the entry's image size and offset, and 26, 30, 36 and 38
  // the image's width, height, depth and compression.
  Bytes good = curSimple(curPicture(16, 16, white), 32, 0, 0);
  // The undamaged file has to load first, otherwise the rejections below would prove nothing about
  // the single field each one changes.
  ASSERT_EQ(read(good).frames.size(), 1u);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"truncated image", Bytes(good.begin(), good.end() - 70)},
      {"directory only", Bytes(good.begin(), good.begin() + 22)},
      {"image offset past the end", patched(good, 18, 0xFFFFFFF0u)},
      {"image size past the end", patched(good, 14, 0x7FFFFFFFu)},
      {"entry count beyond the file", [&] { Bytes b = good; b[4] = 0xFF; b[5] = 0xFF; return b; }()},
      {"no entries", [&] { Bytes b = good; b[4] = 0; return b; }()},
      {"header size past the image", patched(good, 22, 0x10000)},
      {"huge width", patched(good, 26, 0x40000000)},
      {"negative height", patched(good, 30, 0xFFFFFFE0u)},
      {"compressed", patched(good, 38, 1)},
      {"odd depth", [&] { Bytes b = good; b[36] = 7; return b; }()},
      {"palette beyond 256", [&] {
         // A one-bit image is used because it has a palette; the colour count sits 32 bytes into
         // the image header.
         Bytes b = curSimple(curPicture(8, 8, white), 1, 0, 0);
         return patched(b, 22 + 32, 100000);
       }()},
  };
  for (const Case& c : cases) EXPECT_TRUE(rejects(c.bytes)) << c.what;
}

TEST(CursorFile, HostileAnimatedFilesAreRejected) {
  Bytes frame = curSimple(curPicture(8, 8, white), 32, 0, 0);
  // Gives a fresh valid spec of two frames each time, so a case differs from a good file only in
  // what it sets itself.
  auto spec = [&] {
    AniSpec s;
    s.frames = {frame, frame};
    return s;
  };
  AniSpec badSeq = spec();
  // Two frames are numbered 0 and 1, so 2 is the first index out of range.
  badSeq.flags = 3, badSeq.seq = {0, 2};
  AniSpec shortSeq = spec();
  shortSeq.flags = 3, shortSeq.seq = {0}, shortSeq.steps = 3;
  AniSpec shortRate = spec();
  shortRate.rate = {1};
  AniSpec tooManyFrames = spec();
  tooManyFrames.frameCount = 3;
  AniSpec rawFrames = spec();
  rawFrames.flags = 0;
  AniSpec hugeSteps = spec();
  // At four bytes a step, 0x40000000 steps need 2^32 bytes, which wraps to 0 in 32 bits; a size
  // check done in that width would let the count through.
  hugeSteps.flags = 3, hugeSteps.seq = {0, 1}, hugeSteps.steps = 0x40000000;
  AniSpec badFrame = spec();
  // Thirty bytes keep the 22-byte directory and 8 bytes of the image header. Frame 0 stays good,
  // so this shows that one bad frame refuses the whole file.
  badFrame.frames[1] = Bytes(frame.begin(), frame.begin() + 30);
  // In a RIFF file the size is at 4, the first chunk's name at 12 and that chunk's size at 16. The
  // patches below hit these fields; a RIFF size of 3 does not even cover the four-byte form type.
  Bytes good = aniFile(spec());
  ASSERT_EQ(read(good).frames.size(), 2u);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"sequence index past the frames", aniFile(badSeq)},
      {"sequence shorter than the steps", aniFile(shortSeq)},
      {"rate shorter than the steps", aniFile(shortRate)},
      {"more frames announced than stored", aniFile(tooManyFrames)},
      {"raw bitmap frames", aniFile(rawFrames)},
      {"steps beyond any file", aniFile(hugeSteps)},
      {"damaged frame", aniFile(badFrame)},
      {"chunk size past the end", patched(good, 16, 0xFFFFFFFFu)},
      {"RIFF size below its own header", patched(good, 4, 3)},
      {"header chunk too short", patched(good, 16, 8)},
      {"no header", [&] { Bytes b = good; b[12] = 'x'; return b; }()},
      {"cut in the frame list", Bytes(good.begin(), good.end() - 40)},
  };
  for (const Case& c : cases) EXPECT_TRUE(rejects(c.bytes)) << c.what;
}

}  // namespace
