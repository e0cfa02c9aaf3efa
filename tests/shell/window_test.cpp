#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/modules.h"

namespace {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
    APPreset();
    FILsetQuietErrors(0);
  }
  void TearDown() override {
    FILsetQuietErrors(0);
    APPreset();
  }
};

TEST_F(Shell, WindowPositionStaysOnTheWorkArea) {
  // The headless desktop: 1920x1040 of work area, borders 4 with a 28-pixel caption (outer 808x632).
  DesktopWidth = 1920;
  DesktopHeight = 1080;
  struct Case {
    int32_t storedX, storedY;  // 0: none stored
    int32_t x, y;
  } cases[] = {
      {0, 0, 556, 224},                          // centred on the screen
      {0x10000 + 30, 0x10000 + 40, 30, 40},      // stored
      {0x10000 + 1500, 0x10000 + 900, 1112, 408},  // pulled back onto the work area
      {0x10000 - 50, 0x10000 - 20, 0, 0},
  };
  for (const Case& c : cases) {
    SAVsetGblValue(13, c.storedX);
    SAVsetGblValue(14, c.storedY);
    int32_t x = 0, y = 0;
    APPcalcWindowPos(&x, &y);
    EXPECT_EQ(x, c.x) << c.storedX;
    EXPECT_EQ(y, c.y) << c.storedY;
    EXPECT_EQ(SAVgetGblValue(13), x + 0x10000);  // a corrected or new position is stored
    EXPECT_EQ(SAVgetGblValue(14), y + 0x10000);
  }
  SAVreset();
}

TEST_F(Shell, DesktopWithoutIconsStillKeepsTheWindows) {
  const PLTDesktopWindow windows[] = {{3, 0, 0, 10, 10, 1, 0, 1}, {4, 0, 0, 10, 10, 0, 0, 0}, {5, 0, 0, 10, 10, 1, 0, 0}};
  PLTheadlessSetDesktop(nullptr, 0, windows, 3);
  EXPECT_TRUE(APPsaveDesktop());
  // Window 5 closes while the game plays full screen; window 6 opens.
  const PLTDesktopWindow later[] = {{3, 0, 0, 10, 10, 1, 0, 1}, {6, 0, 0, 10, 10, 1, 0, 0}};
  PLTheadlessSetDesktop(nullptr, 0, later, 2);
  EXPECT_TRUE(APPrestoreDesktop());
  ASSERT_EQ(PLTheadlessPlacements().size(), 1u);
  EXPECT_EQ(PLTheadlessPlacements()[0].window.id, 3u);
  EXPECT_EQ(PLTheadlessPlacements()[0].show, 3);  // maximised
  EXPECT_EQ(PLTheadlessPlacements()[0].after, 4u);
}

TEST_F(Shell, NoIconViewMeansNothingIsSavedOrRestored) {
  const PLTDesktopWindow windows[] = {{3, 0, 0, 10, 10, 1, 0, 0}};
  PLTheadlessSetDesktop(nullptr, -1, windows, 1);
  EXPECT_FALSE(APPsaveDesktop());
  EXPECT_TRUE(APPrestoreDesktop());  // no icon list was saved: nothing to put back
  EXPECT_TRUE(PLTheadlessPlacements().empty());
}

TEST_F(Shell, CloseBeforeTheEngineIsUpShutsNothingDown) {
  struct Case {
    uint32_t msg;
    bool quits;
  } cases[] = {{APP_WM_CLOSE, false}, {APP_WM_DESTROY, true}};
  for (const Case& c : cases) {
    PLTheadlessReset();
    EngineUp = 0;  // as during start-up
    PLTEvent e{};
    e.type = PLT_EV_USER;
    e.msg = c.msg;
    APPwndProc(e);
    EXPECT_EQ(WindowClosing, 0u) << c.msg;
    PLTEvent q{};
    EXPECT_EQ(PLTpollEvent(&q) && q.type == PLT_EV_QUIT, c.quits) << c.msg;
  }
}

TEST_F(Shell, ExitVoiceWaitIsBounded) {
  ExitVoiceGroup = 3;
  APPexitVoicePlaying = [] { return 1; };  // a voice that never ends
  PLTheadlessSetTime(1000);
  APPshutdownEngine(1);
  const uint32_t waited = PLTtimeMs() - 1000;
  EXPECT_GE(waited, 5000u);
  EXPECT_LT(waited, 5100u);
}

}  // namespace
