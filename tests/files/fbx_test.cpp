/*
 * Checks FBX decoding at three levels: hand-coded blocks against known output, the test encoder
 * against the decoder, and the file layer that unpacks by extension. The byte tables pass through
 * FbxWrap, which adds a header stating the unpacked size, and then through unpack, which turns a
 * refusal into a text. One test drives FBXdecodeBlock itself through a cursor to see where a block
 * ends. The FbxFiles tests put files into a game folder and read them back by name.
 */
#include <gtest/gtest.h>

#include <random>

#include "files/fbx.h"
#include "files/fpk.h"
#include "files/scramble.h"
#include "game_dir.h"
#include "support/fbx_encoder.h"
#include "support/fpk_writer.h"

namespace {

// Unpacks a file image; "<bad>" when the unpacker refuses it.
std::string unpack(const std::vector<uint8_t>& file) {
  // A refused header gives size 0, so the string stays empty and FBXunpack reports the refusal.
  // That keeps "<bad>" apart from a valid file of size 0, which gives an empty string.
  uint32_t size = FBXgetSize(file.data(), file.size());
  std::string out(size, '\0');
  if (!FBXunpack(reinterpret_cast<uint8_t*>(out.data()), out.size(), file.data(), file.size())) return "<bad>";
  return out;
}

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(static_cast<uint8_t>(b));
  return v;
}

}  // namespace

// A control byte holds four 2-bit codes, lowest bits first. 0x38 gives 0, 2, 3, 0: code 0 copies
// the literal 0x41, code 2 reads 0x00 0x00 as distance 1 and length 4, code 3 reads 0xC0 as a
// marker. A marker drops the codes left in its control byte, so 0x03 starts a new one.
TEST(FbxDecode, GoldenBlocks) {
  // Code 1 reaches 255 + 2 = 257 bytes, and the long literal carries on from there: its operand
  // 0x00 0x00 means 258.
  std::vector<uint8_t> lit258 = bytes({0x03, 0x00, 0x00});
  for (int i = 0; i < 258; ++i) lit258.push_back(static_cast<uint8_t>('a' + i % 26));
  for (int b : {0x03, 0xC0, 0x03, 0xC0}) lit258.push_back(static_cast<uint8_t>(b));
  std::string alphabet;
  for (int i = 0; i < 258; ++i) alphabet += static_cast<char>('a' + i % 26);
  struct Case {
    const char* what;
    uint32_t size;
    std::vector<uint8_t> coded;
    std::string want;
  } cases[] = {
      {"literal, short match, two markers", 5, bytes({0x38, 0x41, 0x00, 0x00, 0xC0, 0x03, 0xC0}), "AAAAA"},
      {"control 0xC0 holds codes 0 0 0 3", 3, bytes({0xC0, 'a', 'b', 'c', 0xC0, 0x03, 0xC0}), "abc"},
      {"marker skips its bytes", 2, bytes({0x0C, 'Q', 0xC2, 0xEE, 0xEE, 0x0C, 'R', 0xC0, 0x03, 0xC0}), "QR"},
      {"code 1 copies n + 2", 4, bytes({0x31, 0x02, 'w', 'x', 'y', 'z', 0xC0, 0x03, 0xC0}), "wxyz"},
      {"long literal of 258", 258, lit258, alphabet},
      // 'x', then a long match: b = 0x40 | 0, w = distance 1, length 36 + 3
      {"long match", 40, bytes({0x3C, 'x', 0x40, 0x00, 0x03, 0xC0, 0x03, 0xC0}), std::string(40, 'x')},
      {"match of distance 2 repeats a pair", 6, bytes({0x09, 0x00, 'a', 'b', 0x00, 0x20, 0xC0, 0x03, 0xC0}), "ababab"},
      {"two blocks", 2, bytes({0x3C, 'a', 0xC0, 0x03, 0xC0, 0x3C, 'b', 0xC0, 0x03, 0xC0}), "ab"},
      {"output complete before the markers", 1, bytes({0x00, 'k'}), "k"},
      {"size 0 reads nothing", 0, {}, ""},
  };
  // Decoding stops once the stated size is written. In the code 1 case 0x31 holds 1, 0, 3, 0, yet
  // after "wxyz" the four bytes are complete and code 0 does not copy the 0xC0.
  for (const Case& c : cases) EXPECT_EQ(unpack(FbxWrap(c.size, c.coded)), c.want) << c.what;
}

// In the first case 0x0C copies Z and meets a marker; then 0x0F holds two codes 3, where 0x80
// neither counts nor resets and 0xC0 is the second marker, 6 bytes in. In the second case the
// literal a restarts the count, so two more markers are needed and the block takes 7 bytes.
TEST(FbxDecode, BlockEndsAtTheSecondMarkerInARow) {
  struct Case {
    const char* what;
    std::vector<uint8_t> coded;
    int64_t written;
    long used;
  } cases[] = {
      {"the 0x80 class keeps the count", bytes({0x0C, 'Z', 0xC0, 0x0F, 0x80, 0xC0, 0x00, 'Y'}), 1, 6},
      {"a data op resets it", bytes({0x03, 0xC0, 0x0C, 'a', 0xC0, 0x03, 0xC0, 0x00, 'Y'}), 1, 7},
  };
  for (const Case& c : cases) {
    uint8_t out[4] = {};
    FbxCursor cursor{out, c.coded.data(), c.coded.data() + c.coded.size(), 0, 2};
    EXPECT_EQ(FBXdecodeBlock(&cursor), c.written) << c.what;
    EXPECT_EQ(cursor.in - c.coded.data(), c.used) << c.what;
    // The cursor keeps its place in input and output, so this call goes on at 0x00 'Y' and fills
    // out[1].
    EXPECT_EQ(FBXdecodeBlock(&cursor), 1) << c.what;
    EXPECT_EQ(out[1], 'Y') << c.what;
  }
}

// The bounds hold on both sides. With size 3, one literal and a match of 4 would make 5 bytes;
// 0x00 0x20 asks for distance 2 when one byte is written; 0xC9 skips 9 bytes when one is left.
TEST(FbxDecode, MalformedDataIsRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"literal past the unpacked size", FbxWrap(1, bytes({0x01, 0x00, 'a', 'b'}))},
      {"long literal past the size", FbxWrap(10, bytes({0x03, 0x3F, 0xFF, 'a'}))},
      {"match before the start", FbxWrap(5, bytes({0x02, 0x00, 0x00}))},
      {"distance beyond what was written", FbxWrap(8, bytes({0x08, 'a', 0x00, 0x20}))},
      {"match past the size", FbxWrap(3, bytes({0x08, 'a', 0x00, 0x00}))},
      {"input ends in an operand", FbxWrap(4, bytes({0x01, 0x05, 'a'}))},
      {"input ends before the size", FbxWrap(4, bytes({0x00, 'a', 0x00}))},
      {"input ends after a marker", FbxWrap(4, bytes({0x0C, 'a', 0xC0}))},
      {"marker skips past the end", FbxWrap(4, bytes({0x03, 0xC9, 0x00}))},
      {"blocks that write nothing", FbxWrap(4, bytes({0xFF, 0x80, 0x80, 0x80, 0x80, 0xFF, 0x80}))},
      {"no coded data", FbxWrap(4, {})},
  };
  for (const Case& c : cases) EXPECT_EQ(unpack(c.file), "<bad>") << c.what;
  std::vector<uint8_t> header = FbxWrap(0, {});
  EXPECT_EQ(FBXisFbx(header.data(), 15), 0);
  // The fourth byte belongs to the signature: with 0x02 there the file is not recognised and its
  // size reads as 0.
  header[3] = 0x02;
  EXPECT_EQ(FBXgetSize(header.data(), header.size()), 0u);
  EXPECT_EQ(FBXisFbx(header.data(), header.size()), 0);
  std::vector<uint8_t> small = FbxWrap(5, bytes({0x38, 0x41, 0x00, 0x00, 0xC0, 0x03, 0xC0}));
  uint8_t out[4];
  EXPECT_EQ(FBXunpack(out, sizeof out, small.data(), small.size()), 0);  // does not fit the buffer
}

TEST(FbxDecode, EncoderRoundTrips) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({42});
  std::vector<uint8_t> noise(5000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  inputs.push_back(noise);
  std::vector<uint8_t> runs;
  // Runs of 700 equal bytes, with about one byte in 16 raised by 1, mix long matches with short
  // breaks.
  for (int i = 0; i < 20000; ++i) runs.push_back(static_cast<uint8_t>((i / 700) * 3 + (rng() % 16 == 0)));
  inputs.push_back(runs);
  std::vector<uint8_t> flat(70000, 0x55);
  inputs.push_back(flat);
  for (const auto& input : inputs) {
    for (size_t ops : {size_t{0}, size_t{1}, size_t{7}}) {
      for (bool matches : {true, false}) {
        std::vector<uint8_t> file = FbxEncode(input, {"BMP", ops, matches});
        std::string out = unpack(file);
        EXPECT_EQ(out, std::string(input.begin(), input.end())) << input.size() << " ops " << ops << " m " << matches;
      }
    }
  }
}

using FbxFiles = GameDir;

TEST_F(FbxFiles, LoadUnpacksByExtension) {
  std::string text = "an FBX-packed script text, text, text, text";
  std::vector<uint8_t> file = FbxEncode({text.begin(), text.end()}, {"VQS"});
  put(game, "Script/start.FBX", file);
  EXPECT_EQ(load("script\\start.fbx"), text);
  // Offset and length count unpacked bytes. The text has 43, so offset 40 leaves "ext", and length
  // 0 means up to the end.
  EXPECT_EQ(load("Script\\start.fbx", 3, 6), "FBX-pa");
  EXPECT_EQ(load("Script\\start.fbx", 40, 0), "ext");
  put(game, "Script/start.raw", file);
  EXPECT_EQ(load("Script\\start.raw"), std::string(file.begin(), file.end()));  // only the extension decides
  put(game, "empty.fbx", FbxWrap(0, {}));
  EXPECT_EQ(load("empty.fbx"), "");
  put(game, "not.fbx", {'F', 'B', 'X', 0x02, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(load("not.fbx"), "<error 1>");
  put(game, "short.fbx", {'F', 'B', 'X', 0x01});
  EXPECT_EQ(load("short.fbx"), "<error 1>");
  put(game, "bad.fbx", FbxWrap(9, bytes({0x02, 0x00, 0x00})));
  EXPECT_EQ(load("bad.fbx"), "<error 1>");
  put(game, "huge.fbx", FbxWrap(0x7FFFFFFF, bytes({0x00, 'a'})));  // more than the coded bytes could give
  EXPECT_EQ(load("huge.fbx"), "<error 1>");
  EXPECT_EQ(load("gone.fbx"), "<error 32>");
}

TEST_F(FbxFiles, ReadIntoNeedsTheUnpackedSize) {
  std::vector<uint8_t> data(300, 'p');
  put(game, "pic.fbx", FbxEncode(data));
  std::vector<uint8_t> buf(300);
  uint32_t size = 1;
  // One byte short of the 300 unpacked bytes: the read is refused and size keeps its old value.
  // The error is FIL_ERR_NOT_FBX, not the FIL_ERR_MEMORY that a plain file gives.
  FBXreadInto("pic.fbx", buf.data(), 299, &size, 0, 0);
  EXPECT_EQ(FileError, FIL_ERR_NOT_FBX);
  EXPECT_EQ(size, 1u);
  FILreadInto("PIC.FBX", buf.data(), 300, &size, 0, 0);
  EXPECT_EQ(FileError, 0u);
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(buf, data);
}

TEST_F(FbxFiles, ScrambledMemberIsUnscrambledFirst) {
  // The keys must exist before the scrambled member is read; without the right key its bytes would
  // not be an FBX image to unpack.
  startUpKeys();
  std::string text = "scrambled and packed";
  put(game, "g.fpk", FpkBuild({{"a.fbx", FbxEncode({text.begin(), text.end()}), FPK_SCRAMBLED}}, {"Graph\\"}));
  ASSERT_EQ(FPKmount("g.fpk", 0), 1);
  EXPECT_EQ(load("Graph\\A.FBX"), text);
}
