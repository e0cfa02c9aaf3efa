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
  std::filesystem::copy(std::string(MIVO_SOURCE_DIR) + "/demo", dir, std::filesystem::copy_options::recursive);
  MivoRunOptions o;
  o.ticks = 30;
  const MivoRun run = MivoRunHeadless(dir, o);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_EQ(run.ticks, 30);
  EXPECT_TRUE(run.boxes.empty());
  // The scene moves on every tick, so every tick presents.
  EXPECT_EQ(run.presents, 30);
  ASSERT_EQ(run.lastFrame.size(), size_t{PLT_FRAME_W} * PLT_FRAME_H * 4);
  EXPECT_EQ(Pixel(run.lastFrame, 10, 10), 0x152A7Au);  // the top of the sky
}

}  // namespace
