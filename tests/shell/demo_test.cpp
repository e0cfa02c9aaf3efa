#include <gtest/gtest.h>

#include <filesystem>

#include "platform/events.h"
#include "platform/window.h"
#include "shell/app.h"
#include "support/runner.h"

namespace {

uint32_t Pixel(const std::vector<uint8_t>& frame, int x, int y) {
  const uint8_t* p = &frame[(static_cast<size_t>(y) * PLT_FRAME_W + x) * 4];
  return p[0] | p[1] << 8 | p[2] << 16;  // B, G, R
}

TEST(Demo, ShowsItsFirstPictureAndPlaysOn) {
  const std::string dir = MivoTempDir();
  std::filesystem::copy(std::string(MIVO_SOURCE_DIR) + "/demo", dir, std::filesystem::copy_options::recursive);
  MivoRunOptions o;
  o.ticks = 30;
  const MivoRun run = MivoRunHeadless(dir, o);
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_EQ(run.ticks, 30);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
  EXPECT_GE(run.presents, 2);  // the message text appears character by character
  ASSERT_EQ(run.lastFrame.size(), size_t{PLT_FRAME_W} * PLT_FRAME_H * 4);
  // The rectangles above the message window; the page waits for a click, so the scene has not begun.
  EXPECT_EQ(Pixel(run.lastFrame, 10, 10), 0x203070u);
  EXPECT_EQ(Pixel(run.lastFrame, 105, 300), 0xF0C040u);
  EXPECT_EQ(Pixel(run.lastFrame, 400, 300), 0xC03020u);
}

// Clicks until the message pages are read: the demo then goes on to its scene, with grass at the bottom.
TEST(Demo, ClicksReadTheMessageAndTheSceneFollows) {
  const std::string dir = MivoTempDir();
  std::filesystem::copy(std::string(MIVO_SOURCE_DIR) + "/demo", dir, std::filesystem::copy_options::recursive);
  MivoRunOptions o;
  o.ticks = 400;
  o.beforeTick = [](int tick) {
    if (tick < 60 || tick % 40 > 1) return;
    PLTEvent e{};
    e.type = tick % 40 == 0 ? PLT_EV_BUTTONDOWN : PLT_EV_BUTTONUP;
    e.x = 400;
    e.y = 300;
    PLTpushEvent(e);
  };
  const MivoRun run = MivoRunHeadless(dir, o);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
  ASSERT_EQ(run.lastFrame.size(), size_t{PLT_FRAME_W} * PLT_FRAME_H * 4);
  EXPECT_NE(Pixel(run.lastFrame, 400, 300), 0xC03020u);  // the first picture is gone
  const uint32_t grass = Pixel(run.lastFrame, 10, 590);
  EXPECT_GT(grass >> 8 & 0xFF, grass & 0xFF) << std::hex << grass;  // green over blue
  EXPECT_GT(grass >> 8 & 0xFF, grass >> 16 & 0xFF) << std::hex << grass;
}

}  // namespace
