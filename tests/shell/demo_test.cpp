#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/events.h"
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

// A click in the sound scene plays its sound and the scene goes on: the loop that waits for clicks must
// yield after each one, or the same click is seen again in the same frame for ever. Run in a child with
// an alarm, so a scene that never yields fails instead of hanging the suite.
TEST(DemoDeathTest, SoundSceneGoesOnAfterClicks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = MivoTempDir();
  std::filesystem::copy(std::string(MIVO_SOURCE_DIR) + "/demo", dir, std::filesystem::copy_options::recursive);
  std::ofstream(dir + "/system.vqs") << ":start\n\tExtJump \"sound\", \"sound\"\n";
  EXPECT_EXIT(
      {
        alarm(10);
        MivoRunOptions o;
        o.ticks = 40;
        o.beforeTick = [](int tick) {
          PLTEvent e{};
          e.x = 400;
          e.y = 300;
          if (tick % 10 == 5) e.type = PLT_EV_BUTTONDOWN;
          if (tick % 10 == 7) e.type = PLT_EV_BUTTONUP;
          if (e.type) PLTpushEvent(e);
        };
        const MivoRun run = MivoRunHeadless(dir, o);
        std::_Exit(run.ticks == 40 && run.boxes.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
