#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window.h"
#include "shell/app.h"
#include "support/runner.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Pixel(const std::vector<uint8_t>& frame, int x, int y) {
  const uint8_t* p = &frame[(static_cast<size_t>(y) * PLT_FRAME_W + x) * 4];
  return {p[2], p[1], p[0]};  // stored B, G, R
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
  const Rgb sky = Pixel(run.lastFrame, 400, 10), grass = Pixel(run.lastFrame, 10, 590);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_GT(grass.g, grass.r);
  EXPECT_GT(grass.g, grass.b);
}

}  // namespace
