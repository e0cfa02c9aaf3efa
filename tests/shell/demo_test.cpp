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

TEST(Demo, BootsIntoItsSceneAndPlaysOn) {
  const std::string dir = MivoTempDir();
  std::filesystem::copy(std::string(MIVO_SOURCE_DIR) + "/demo", dir, std::filesystem::copy_options::recursive);
  MivoRunOptions o;
  o.ticks = 30;
  const MivoRun run = MivoRunHeadless(dir, o);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_EQ(run.ticks, 30);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
  EXPECT_GE(run.presents, 2);  // the scene moves
  ASSERT_EQ(run.lastFrame.size(), size_t{PLT_FRAME_W} * PLT_FRAME_H * 4);
  // Sky above, grass below.
  const uint32_t sky = Pixel(run.lastFrame, 400, 10), grass = Pixel(run.lastFrame, 10, 590);
  EXPECT_GT(sky & 0xFF, (sky >> 16 & 0xFF) + 40) << std::hex << sky;
  EXPECT_GT(grass >> 8 & 0xFF, (grass & 0xFF) + 20) << std::hex << grass;
  EXPECT_GT(grass >> 8 & 0xFF, (grass >> 16 & 0xFF) + 20) << std::hex << grass;
}

}  // namespace
