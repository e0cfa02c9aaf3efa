// Picture loading: the converters, the three loaders, hostile headers and an outside reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "display/display.h"
#include "display/image.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "support/bmp_writer.h"

namespace {

using mivo_test::WriteBmp;

// Pictures live in memory here, keyed by name; Resolve hands the name back unchanged as the path,
// so Load can look it up in the same map.
std::map<std::string, std::vector<uint8_t>> g_files;
// Counts calls of Load, so a test can prove that an unresolved name never gets that far.
int g_loads;

int Resolve(char* out, size_t size, const char* name) {
  if (!g_files.count(name)) return 0;
  std::snprintf(out, size, "%s", name);
  return 1;
}
// The extra byte makes an empty file a non-null buffer of size 0, which keeps it distinct from a
// file that is not found. The buffer belongs to the caller until it goes back through Release.
uint8_t* Load(const char* path, size_t* size) {
  ++g_loads;
  auto it = g_files.find(path);
  if (it == g_files.end()) return nullptr;
  auto* b = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
  if (!it->second.empty()) std::memcpy(b, it->second.data(), it->second.size());
  *size = it->second.size();
  return b;
}
void Release(uint8_t* p) { std::free(p); }
// Names containing "unlisted" get id 0, which drives the loader into its unresolved log entry;
// other names get 40.
int32_t FileIdOf(const char* path) { return std::string(path).find("unlisted") == std::string::npos ? 40 : 0; }

// The in-memory callbacks replace the global file layer for each test, and TearDown puts the real
// one back so that later fixtures do not read from g_files.
struct ImageTest : ::testing::Test {
  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
    DXGLreset();
    g_files.clear();
    g_loads = 0;
    DXGLfiles = {Resolve, Load, Release};
    DXGLfileIdHook = FileIdOf;
  }
  void TearDown() override {
    DXGLreset();
    DXGLfiles = DXGLfileLayer;
  }
  // Copies only as many bytes as the surface has per pixel into a zeroed value, so 16- and 24-bit
  // pixels read back with their upper bits 0. This relies on little-endian byte order.
  static uint32_t Px(SurfId id, int x, int y) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint32_t v = 0;
    std::memcpy(&v, DXGLlockSurf(id, 1) + y * s->pitch + x * s->bytesPerPixel, s->bytesPerPixel);
    return v;
  }
  // The display depth at load time decides the depth of the new surface, so it is switched for the
  // load and then put back to 32.
  static void LoadAt(uint32_t bits, const char* name) {
    DXGLDisplayFormat.bits = bits;
    ASSERT_EQ(DXGLloadSurf(1, name, 0), 1);
    DXGLDisplayFormat.bits = 32;
  }
};

// Red rises and green falls with the index, so a wrong index shows up as a wrong colour: entry 5
// is 0x05FA23.
std::vector<uint32_t> Palette() {
  std::vector<uint32_t> p(256);
  for (int i = 0; i < 256; ++i) p[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 & 255);
  p[3] = 0x00FF00FF;
  p[4] = 0xAAFF00FF;  // same colour, reserved byte set
  return p;
}

TEST_F(ImageTest, EveryDepthConvertsIntoEverySurfaceDepth) {
  // One picture per file depth, 3 wide (odd strides) and 2 high: the bottom file row is the last image row.
  const auto pal = Palette();
  struct File {
    int bits;
    uint32_t top, bottom;  // raw file pixels of column 0
  };
  // The 16-bit values test full channels and channels of 1; the 32-bit ones have a nonzero top
  // byte, to show where it survives and where it is dropped.
  const File files[] = {{8, 5, 200}, {16, 0x7FFF, 0x0421}, {24, 0x00123456, 0x00ABCDEF}, {32, 0x80123456, 0x01ABCDEF}};
  for (const File& f : files) {
    g_files["pic"] = WriteBmp(3, 2, f.bits, [&](int x, int y) { return x ? 0 : y ? f.bottom : f.top; }, pal);
    for (uint32_t to : {16u, 24u, 32u}) {
      SCOPED_TRACE(::testing::Message() << f.bits << " -> " << to);
      LoadAt(to, "pic");
      // Works out the expected pixel separately from the converters. The early returns are the
      // pairs that keep the raw value whole: palette entries and 32-bit pixels into 32 bits, and
      // 16-bit pixels into 16.
      auto want = [&](uint32_t raw) -> uint32_t {
        uint32_t rgb;
        if (f.bits == 8) {
          rgb = pal[raw];
          if (to == 32) return rgb;
        } else if (f.bits == 16) {
          if (to == 16) return raw;
          // A 5-bit channel is widened by filling the low three bits with ones, so 31 becomes 0xFF
          // and 1 becomes 0x0F, but 0 stays 0 so that black remains black.
          auto e = [](uint32_t v) { return v ? v << 3 | 7 : 0; };
          rgb = e(raw >> 10 & 31) << 16 | e(raw >> 5 & 31) << 8 | e(raw & 31);
        } else {
          if (f.bits == 32 && to == 32) return raw;
          rgb = raw & 0xFFFFFF;
        }
        // Packs to 5-5-5 by dropping the low three bits of each channel: 0x123456 gives 2, 6 and
        // 10, which is 0x08CA.
        if (to == 16) return (rgb & 0xF80000) >> 9 | (rgb & 0xF800) >> 6 | (rgb & 0xF8) >> 3;
        return rgb & 0xFFFFFF;
      };
      EXPECT_EQ(Px(1, 0, 0), want(f.top));
      EXPECT_EQ(Px(1, 0, 1), want(f.bottom));
      // The last column of the last row catches stride errors. For 8-bit files raw 0 is palette
      // entry 0, which is 0x00FF00 and not black.
      EXPECT_EQ(Px(1, 2, 1), want(0));
    }
  }
  // Checked against a literal, so this widening does not rest on the formula above.
  g_files["pic"] = WriteBmp(1, 1, 16, [](int, int) { return 0x0421; });
  LoadAt(32, "pic");
  EXPECT_EQ(Px(1, 0, 0), 0x000F0F0Fu);
}

TEST_F(ImageTest, SixteenBitPictureOnePixelWideStaysInItsRow) {
  // A 16-bit row of one pixel is 2 bytes of data and 2 of padding in the file. Each row holds a
  // different value, so padding or a neighbour written over a row would show.
  g_files["thin"] = WriteBmp(1, 3, 16, [](int, int y) { return 0x1000u + y; });
  LoadAt(16, "thin");
  EXPECT_EQ(DXGLgetSurf(1)->width, 1);
  EXPECT_EQ(Px(1, 0, 0), 0x1000u);
  EXPECT_EQ(Px(1, 0, 2), 0x1002u);
}

TEST_F(ImageTest, KeyedConvertersCompareTheirOwnValues) {
  struct Case {
    int fileBits, toBits;
    uint32_t raw, key;
    bool skipped;
  };
  // The comparison depends on the pair. 32 to 32 compares the top byte too, while 32 to 24 ignores
  // it. 8-bit files compare the whole palette entry, so entry 4 is drawn even into 24 bits. 16 to
  // 32 compares the widened colour: 0x7C1F becomes 0xFF00FF. Into 16 bits the packed pixel is
  // compared, where 24-bit files accept a key with its upper half set and 32-bit files do not.
  const Case cases[] = {
      {24, 32, 0x00FF00FF, 0x00FF00FF, true},   {24, 24, 0x00FF00FF, 0x00FF00FF, true},
      {32, 32, 0x00FF00FF, 0x00FF00FF, true},   {32, 32, 0x01FF00FF, 0x00FF00FF, false},
      {32, 24, 0x01FF00FF, 0x00FF00FF, true},   {8, 32, 3, 0x00FF00FF, true},
      {8, 32, 4, 0x00FF00FF, false},            {8, 24, 4, 0x00FF00FF, false},
      {16, 32, 0x7C1F, 0x00FF00FF, true},       {24, 16, 0x00FF00FF, 0xFFFF7C1F, true},
      {32, 16, 0x00FF00FF, 0xFFFF7C1F, false},  {32, 16, 0x00FF00FF, 0x00007C1F, true},
  };
  const auto pal = Palette();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fileBits << "->" << c.toBits << " raw " << c.raw);
    DXGLreset();
    DXGLDisplayFormat.bits = c.toBits;
    ASSERT_EQ(DXGLcreateSurf(2, 4, 1, 0), 1);
    DXGLDisplayFormat.bits = 32;
    // The background fits in 16 bits, so it reads back as the same value at every surface depth.
    DXGLfillRect(2, nullptr, 0x1234);
    // The second pixel never equals the key, so it must be drawn in every case; a loader that drew
    // nothing would not pass.
    g_files["k"] = WriteBmp(2, 1, c.fileBits, [&](int x, int) { return x ? (c.fileBits == 8 ? 9u : 0x10u) : c.raw; }, pal);
    ASSERT_EQ(DXGLloadSurfAdjust(2, 1, 0, "k", 0, c.key), 1);
    EXPECT_EQ(Px(2, 1, 0) == 0x1234u, c.skipped);
    EXPECT_NE(Px(2, 2, 0), 0x1234u);
    // The picture starts at x = 1, so column 0 must keep the background.
    EXPECT_EQ(Px(2, 0, 0), 0x1234u);
  }
}

TEST_F(ImageTest, AdjustClipsAndLogsThePositionAsGiven) {
  // Each pixel holds its own source position, x in the second byte and y in the lowest, so a read
  // shows which part of the picture was drawn.
  g_files["big"] = WriteBmp(100, 50, 24, [](int x, int y) { return uint32_t(x) << 8 | uint32_t(y); });
  // The log stores a surface id plus one.
  SurfRebuildLog.surf[0] = 3 + 1;
  ASSERT_EQ(DXGLcreateSurf(3, 60, 40, 0), 1);
  ASSERT_EQ(DXGLloadSurfAdjust(3, -10, -5, "big", 0x20, 0xFFFFFFFF), 1);
  // At position -10, -5 the surface corner shows picture pixel (10, 5), and the far corner (59,
  // 39) shows (69, 44).
  EXPECT_EQ(Px(3, 0, 0), 10u << 8 | 5u);
  EXPECT_EQ(Px(3, 59, 39), 69u << 8 | 44u);
  ASSERT_EQ(SurfRebuildLog.count[0], 2u);  // the create, then this load
  const SurfRebuildOp& op = SurfRebuildLog.op[0][1];
  EXPECT_EQ(SurfRebuildLog.fileId[0][1], 40);
  // The low half is the position as a signed 16-bit number: -10 is 0xFFF6 and -5 is 0xFFFB.
  // Clipping must not turn them into 0 in the log.
  EXPECT_EQ(op.w[0], 60u << 16 | 0xFFF6u);
  EXPECT_EQ(op.w[1], 40u << 16 | 0xFFFBu);
  EXPECT_EQ(op.w[2], 0x20u);
  EXPECT_EQ(op.w[3], 0xFFFFFFFFu);
  // Nothing left to draw.
  EXPECT_EQ(DXGLloadSurfAdjust(3, 60, 0, "big", 0, 0xFFFFFFFF), 0);
  // At -100 the last picture column falls on x = -1, just outside, as x = 60 is just past the
  // right edge.
  EXPECT_EQ(DXGLloadSurfAdjust(3, -100, 0, "big", 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(DXGLloadSurfAdjust(99, 0, 0, "big", 0, 0xFFFFFFFF), 0);
}

TEST_F(ImageTest, LoadLogsOneOperationOrAnUnresolvedOne) {
  g_files["a"] = WriteBmp(4, 3, 24, [](int, int) { return 0x102030u; });
  g_files["unlisted"] = WriteBmp(4, 3, 24, [](int, int) { return 0x102030u; });
  SurfRebuildLog.surf[5] = 7 + 1;
  // The memory flag travels inside the id. The surface still lands in slot 7, and the flag
  // reappears as a capability bit beside 0x10 in the third logged word.
  ASSERT_EQ(DXGLloadSurf(7 | SurfIdSystemMem, "a", 0x10), 1);
  EXPECT_EQ(SurfRebuildLog.count[5], 1u);
  EXPECT_EQ(SurfRebuildLog.fileId[5][0], 40);
  EXPECT_EQ(SurfRebuildLog.op[5][0].w[0], 4u);
  EXPECT_EQ(SurfRebuildLog.op[5][0].w[1], 3u);
  EXPECT_EQ(SurfRebuildLog.op[5][0].w[2], 0x10u | DXGLCapsSystemMem);
  ASSERT_EQ(DXGLloadSurf(7, "unlisted", 0), 1);
  // A file without an id cannot be replayed from the log, so the count drops to 0 and the last
  // word is set to all ones.
  EXPECT_EQ(SurfRebuildLog.count[5], 0u);
  EXPECT_EQ(SurfRebuildLog.op[5][0].w[3], 0xFFFFFFFFu);
  // Four loads into position fill the log; a fifth is refused and the log stays as it was.
  ASSERT_EQ(DXGLloadSurf(7, "a", 0), 1);
  // The plain load takes entry 0, so x = 0, 1 and 2 take entries 1 to 3. The load at x = 3 finds
  // the log full but still succeeds, which is why the last entry holds position 2.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(DXGLloadSurfAdjust(7, i, 0, "a", 0, 0xFFFFFFFF), 1);
  EXPECT_EQ(SurfRebuildLog.count[5], 4u);
  EXPECT_EQ(SurfRebuildLog.op[5][3].w[0] & 0xFFFF, 2u);
  // With the flag set, a load leaves the log alone. Without it, the count would restart at 1.
  SurfReloadFlag = 1;
  ASSERT_EQ(DXGLloadSurf(7, "a", 0), 1);
  EXPECT_EQ(SurfRebuildLog.count[5], 4u);
}

TEST_F(ImageTest, MissingAndHostilePicturesFailThroughTheReport) {
  EXPECT_EQ(DXGLloadSurf(1, "nothing", 0), 0);
  // Resolving failed, so nothing was read.
  EXPECT_EQ(g_loads, 0);
  ASSERT_EQ(PLTheadlessBoxes().size(), 1u);
  EXPECT_NE(PLTheadlessBoxes()[0].text.find("nothing"), std::string::npos);
  auto good = WriteBmp(5, 4, 24, [](int, int) { return 0x445566u; });
  // Overwrites a little-endian header field in a copy of the good picture, or of the one passed
  // in, so calls can be nested to change several fields. Offsets 10, 18, 22 and 28 are the BMP
  // pixel offset, width, height and bit count.
  auto with = [&](size_t at, uint32_t v, int bytes, std::vector<uint8_t> b = {}) {
    if (b.empty()) b = good;
    for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // The values sit on particular edges. 0xFFFFFFFB is width -5, and 0xFFFFFFFC is height -4, the
  // BMP way to mark top-down rows. 0xB505 is 46341, whose square just exceeds 2^31. 0x2001 by
  // 0x2000 is one column more than the 8192 by 8192 picture that PicturesUpToTheLimitsLoad
  // accepts.
  std::vector<Case> cases = {
      {"empty", {}},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"pixel offset past the end", with(10, 0xFFFFFFF0u, 4)},
      {"pixel offset inside the header", with(10, 8, 4)},
      {"width 0", with(18, 0, 4)},
      {"negative width", with(18, 0xFFFFFFFBu, 4)},
      {"top-down rows", with(22, 0xFFFFFFFCu, 4)},
      {"huge height", with(22, 0x7FFFFFFF, 4)},
      {"huge width", with(18, 0x7FFFFFFF, 4)},
      {"8 bits without a palette", with(28, 8, 2)},
      // Sides near 2^31 once wrapped the row arithmetic of 24- and 32-bit files past the size check.
      {"huge width and height, 24 bits", with(18, 0x7FFFFFFF, 4, with(22, 0x7FFFFFFF, 4))},
      {"huge width and height, 32 bits", with(18, 0x7FFFFFFF, 4, with(22, 0x7FFFFFFF, 4, with(28, 32, 2)))},
      {"a side past the limit", with(18, DXGLPictureMaxSide + 1, 4, with(22, 1, 4))},
      // Unconverted bit counts skip the size check: their claimed surface is what must be bounded.
      {"4 bits claiming 2 GB", with(18, 0xB505, 4, with(22, 0xB505, 4, with(28, 4, 2)))},
      {"1 bit one pixel past the limit", with(18, 0x2001, 4, with(22, 0x2000, 4, with(28, 1, 2)))},
  };
  for (const Case& c : cases) {
    g_files["bad"] = c.file;
    EXPECT_EQ(DXGLloadSurf(1, "bad", 0), 0) << c.what;
    // A refused picture must not leave a surface behind in the slot.
    EXPECT_EQ(DXGLgetSurf(1), nullptr) << c.what;
  }
  ASSERT_EQ(DXGLcreateSurf(2, 8, 8, 0), 1);
  // "bad" still holds the last case of the loop, so the positioned loader has to refuse it as
  // well.
  EXPECT_EQ(DXGLloadSurfAdjust(2, 0, 0, "bad", 0, 0xFFFFFFFF), 0);
  // Every refused file went through the error report, naming the picture.
  EXPECT_EQ(PLTheadlessBoxes().size(), 1 + cases.size() + 1);
  EXPECT_NE(PLTheadlessBoxes().back().text.find("bad"), std::string::npos);
  // An unknown bit count still makes a surface of the picture's size, left unconverted.
  g_files["odd"] = with(28, 4, 2);
  // The same bit count as in the refused cases, but with 5 by 4 pixels it stays within the limit.
  EXPECT_EQ(DXGLloadSurf(1, "odd", 0), 1);
  EXPECT_EQ(DXGLgetSurf(1)->width, 5);
  EXPECT_EQ(Px(1, 0, 0), 0u);
}

TEST_F(ImageTest, PicturesUpToTheLimitsLoad) {
  // Exactly the longest side allowed; the refused case above has one pixel more.
  g_files["wide"] = WriteBmp(DXGLPictureMaxSide, 1, 24, [](int x, int) { return uint32_t(x); });
  ASSERT_EQ(DXGLloadSurf(1, "wide", 0), 1);
  EXPECT_EQ(Px(1, DXGLPictureMaxSide - 1, 0), uint32_t(DXGLPictureMaxSide - 1));
  // An unconverted picture of exactly the pixel limit, on a 16-bit display to keep the test light.
  auto odd = WriteBmp(1, 1, 24, [](int, int) { return 0u; });
  // 8192 squared is 67,108,864 pixels, which takes 128 MiB at 16 bits and would take twice that at
  // 32.
  const uint32_t side = 0x2000;
  for (size_t at : {18, 22})
    for (int i = 0; i < 4; ++i) odd[at + i] = uint8_t(side >> (8 * i));
  // The bit count goes from 24 to 4. The file still has the data of a single pixel, which is
  // enough because nothing is converted.
  odd[28] = 4;
  g_files["odd"] = odd;
  DXGLDisplayFormat.bits = 16;
  EXPECT_EQ(DXGLloadSurf(2, "odd", 0), 1);
  DXGLDisplayFormat.bits = 32;
  EXPECT_TRUE(PLTheadlessBoxes().empty());
}

TEST_F(ImageTest, AlphaMergeWalksTheIntersection) {
  DXGLDisplayFormat.bits = 32;
  ASSERT_EQ(D3DGLcreate(nullptr, 800, 600, 32, 0x300), 1);
  // Kept so that the test can later prove the same surface is in the primary slot after the merge.
  DXGLSurf* primary = DXGLSurfTable[SurfPrimary];
  ASSERT_EQ(DXGLcreateSurf(10, 6, 4, 0), 1);
  ASSERT_EQ(DXGLcreateSurf(11, 5, 4, 0), 1);  // alpha surface narrower than the colour one
  DXGLfillRect(10, nullptr, 0x00646464);
  // Mask columns: 255, 0, 128; the colour picture is 4 wide, the mask 3 wide and 1 high.
  g_files["col"] = WriteBmp(4, 2, 24, [](int, int) { return 0x00C8C8C8u; });
  g_files["mask"] = WriteBmp(3, 1, 24, [](int x, int) { return x == 0 ? 0xFFFFFFu : x == 1 ? 0u : 0x808080u; });
  // At x = 2 the picture covers columns 2 to 5 and the mask columns 2 to 4, while the alpha
  // surface ends at column 4. Only columns 2 to 4 of row 0 lie inside everything.
  ASSERT_EQ(DXGLloadSurfAlpha(10, 11, 2, 0, "col", "mask", 0), 1);
  EXPECT_EQ(Px(10, 2, 0), 0x00C8C8C8u);  // mask 255: the picture, alpha 255
  EXPECT_EQ(Px(11, 2, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Px(10, 3, 0), 0x00646464u);  // mask 0: both kept
  EXPECT_EQ(Px(11, 3, 0), 0u);
  // The destination alpha was 0, so the old colour has no weight: the result is the full 0xC8 and
  // not a blend with 0x64.
  EXPECT_EQ(Px(10, 4, 0), 0x00C8C8C8u);  // a = 0, s = 128: A = 128, the picture's pixel
  EXPECT_EQ(Px(11, 4, 0) & 0xFF, 128u);
  EXPECT_EQ(Px(10, 5, 0), 0x00646464u);  // outside the alpha surface
  EXPECT_EQ(Px(10, 2, 1), 0x00646464u);  // below the mask
  EXPECT_EQ(DXGLSurfTable[SurfPrimary], primary);
  EXPECT_EQ(DXGLSurfTable[SurfBackBuffer], nullptr);
  // A mask that cannot be found: nothing drawn, the primary is back.
  EXPECT_EQ(DXGLloadSurfAlpha(10, 11, 0, 0, "col", "nomask", 0), 0);
  EXPECT_EQ(DXGLSurfTable[SurfPrimary], primary);
  // Presenting needs the primary in its slot, so this shows that the failed load left the display
  // usable.
  EXPECT_EQ(DXGLpresent(0), 1);
}

std::filesystem::path TempDir() {
  // The process id keeps test runs at the same time in separate folders.
  auto d = std::filesystem::temp_directory_path() / ("mivo_bmp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  // The stream-buffer iterators read raw bytes without skipping whitespace; a file that cannot be
  // opened gives an empty vector.
  return {std::istreambuf_iterator<char>(f), {}};
}

// ImageMagick writes the files and decodes them again as the outside reference.
TEST_F(ImageTest, ImageMagickFilesDecodeAsImageMagickReadsThem) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const auto dir = TempDir();
  // An odd width forces row padding: 23 pixels of 24 bits are 69 bytes, stored as 72.
  const int w = 23, h = 7;
  std::string ppm = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
  // Three different gradients, so swapped channels or axes would show. The blue product reaches
  // 660 and wraps around in its byte.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ppm += {char(x * 11), char(y * 37), char(x * y * 5)};
  std::ofstream(dir / "in.ppm", std::ios::binary) << ppm;
  const struct {
    const char* name;
    const char* options;
  } kinds[] = {
      {"p8.bmp", "-type palette -compress none"},
      {"p24.bmp", "-type truecolor"},
      {"p32.bmp", "-alpha on -channel A -fx 0.5 +channel -define bmp3:alpha=true"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    const auto bmp = dir / k.name, raw = dir / (std::string(k.name) + ".rgb");
    const std::string make = "convert " + (dir / "in.ppm").string() + " " + k.options + " BMP3:" + bmp.string();
    ASSERT_EQ(std::system(make.c_str()), 0);
    // The reference is decoded from the BMP and not taken from in.ppm, so a colour changed while
    // writing the file does not count as a loader error.
    ASSERT_EQ(std::system(("convert " + bmp.string() + " rgb:" + raw.string()).c_str()), 0);
    const auto file = ReadAll(bmp), ref = ReadAll(raw);
    ASSERT_EQ(ref.size(), size_t(w * h * 3));
    // Confirms the bit count that was really written; otherwise a case could pass while testing a
    // different converter.
    ASSERT_EQ(file[28], std::string(k.name) == "p8.bmp" ? 8 : std::string(k.name) == "p24.bmp" ? 24 : 32);
    g_files[k.name] = file;
    LoadAt(32, k.name);
    int colours = 0;
    std::map<uint32_t, int> seen;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* r = &ref[3 * (y * w + x)];
        const uint32_t want = uint32_t(r[0]) << 16 | uint32_t(r[1]) << 8 | r[2];
        // The reference has no alpha, while the 32-bit file may carry it in the top byte, so only
        // the colour is compared.
        ASSERT_EQ(Px(1, x, y) & 0xFFFFFF, want) << x << "," << y;
        // The old count is 0 only the first time a colour is seen, so this counts distinct
        // colours.
        colours += seen[want]++ == 0;
      }
    // Guards against a nearly uniform picture, which would match even if pixels were read from the
    // wrong place.
    EXPECT_GE(colours, 17);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
