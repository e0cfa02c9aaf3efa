// Pictures found and read through the file layer from a game folder on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "display/display.h"
#include "display/image.h"
#include "display/surface.h"
#include "files/fileio.h"
#include "files/resolve.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "support/bmp_writer.h"

namespace {

// Each test gets its own folder tree, with Game as the program directory. The secondary root is
// named but not created, so pictures can only come from Game.
struct FilesTest : ::testing::Test {
  std::filesystem::path root;
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps runs at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("mivo-display-" + std::to_string(rd()));
    std::filesystem::create_directories(root / "Game" / "Graph");
    PLTuseHeadless(1);
    PLTheadlessReset();
    FILreset();
    FILsetProgramDir((root / "Game").c_str());
    FILsetSecondaryRoot((root / "second").c_str());
    DXGLreset();
    DXGLfiles = DXGLfileLayer;
  }
  void TearDown() override {
    DXGLreset();
    FILreset();
    std::filesystem::remove_all(root);
  }
};

TEST_F(FilesTest, LoadsFromTheGraphFolderByBareName) {
  const auto bmp = mivo_test::WriteBmp(5, 2, 24, [](int x, int y) { return uint32_t(0x010000 * x + y); });
  std::ofstream(root / "Game" / "Graph" / "bg01.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  // The name has neither folder nor extension; the lookup must supply Graph and .bmp.
  ASSERT_EQ(DXGLloadSurf(3, "bg01", 0), 1);
  const DXGLSurf* s = DXGLgetSurf(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 5);
  uint32_t px;
  // Row 1, column 4 at 4 bytes a pixel: 0x010000 * 4 + 1 = 0x040001.
  std::memcpy(&px, DXGLlockSurf(3, 1) + s->pitch + 4 * 4, 4);
  EXPECT_EQ(px, 0x040001u);
  EXPECT_EQ(DXGLloadSurf(4, "missing", 0), 0);
  // The successful load raised no box, so the single one belongs to the missing picture.
  ASSERT_EQ(PLTheadlessBoxes().size(), 1u);
  EXPECT_NE(PLTheadlessBoxes()[0].text.find("missing"), std::string::npos);
}

}  // namespace
