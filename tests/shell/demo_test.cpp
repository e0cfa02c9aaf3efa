#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window.h"
#include "shell/app.h"
#include "support/runner.h"

namespace {

uint32_t Pixel(const std::vector<uint8_t>& frame, int x, int y) {
  const uint8_t* p = &frame[(static_cast<size_t>(y) * PLT_FRAME_W + x) * 4];
  return p[0] | p[1] << 8 | p[2] << 16;  // B, G, R
}

TEST(Demo, ShowsItsPictureAndPlaysOn) {
  const std::string dir = MivoTempDir();
  std::filesystem::copy_file(std::string(MIVO_SOURCE_DIR) + "/demo/system.vqs", dir + "/system.vqs");
  MivoRunOptions o;
  o.ticks = 30;
  const MivoRun run = MivoRunHeadless(dir, o);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_EQ(run.ticks, 30);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_GE(run.presents, 1);
  // Later ticks change nothing, so they present nothing.
  EXPECT_LT(run.presents, 30);
  ASSERT_EQ(run.lastFrame.size(), size_t{PLT_FRAME_W} * PLT_FRAME_H * 4);
  EXPECT_EQ(Pixel(run.lastFrame, 10, 10), 0x203070u);
  EXPECT_EQ(Pixel(run.lastFrame, 105, 300), 0xF0C040u);
  EXPECT_EQ(Pixel(run.lastFrame, 400, 300), 0xC03020u);
}

}  // namespace
