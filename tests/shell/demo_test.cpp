// The demo game (demo/), played through as a newcomer would: the title menu, the settings, the story with
// its name plates and ruby, a save with its thumbnail, the back-log, a choice, the movie, the ending, a load
// from the title, skip and automatic reading, and the quit dialog of the close box. Clicks come as a player
// makes them: the mouse arrives first, the button goes down a few frames later.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "menu/excmd.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "save/history.h"
#include "save/save.h"
#include "save/slots.h"
#include "script/cell.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/app.h"
#include "sound/movie.h"
#include "support/runner.h"

namespace {

std::string DemoCopy() {
  const std::string dir = MivoTempDir();
  std::filesystem::copy(std::string(MIVO_SOURCE_DIR) + "/demo", dir, std::filesystem::copy_options::recursive);
  return dir;
}

enum Kind { kClick, kKey, kCloseBox };
struct Input {
  int tick;
  Kind kind;
  int32_t x = 0, y = 0;  // kClick
  uint16_t dik = 0;      // kKey
};

void Push(uint32_t type, int32_t x, int32_t y, uint16_t dik = 0) {
  PLTEvent e{};
  e.type = type;
  e.x = x;
  e.y = y;
  e.dik = dik;
  PLTpushEvent(e);
}

// The events of frame `tick`: a click moves the mouse, presses 3 frames later and lets go 2 after that;
// a key is down for 2 frames.
void Play(const std::vector<Input>& inputs, int tick) {
  for (const Input& in : inputs) {
    const int t = tick - in.tick;
    if (in.kind == kClick && t == 0) Push(PLT_EV_MOUSEMOVE, in.x, in.y);
    if (in.kind == kClick && t == 3) Push(PLT_EV_BUTTONDOWN, in.x, in.y);
    if (in.kind == kClick && t == 5) Push(PLT_EV_BUTTONUP, in.x, in.y);
    if (in.kind == kKey && t == 0) Push(PLT_EV_KEYDOWN, 0, 0, in.dik);
    if (in.kind == kKey && t == 2) Push(PLT_EV_KEYUP, 0, 0, in.dik);
    if (in.kind == kCloseBox && t == 0) Push(PLT_EV_SYSCLOSE, 0, 0);
  }
}

// FNV-1a over the presented frame.
uint64_t FrameHash() {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : PLTheadlessLastFrame()) h = (h ^ b) * 1099511628211ull;
  return h;
}

// With MIVO_DEMO_FRAMES set to a folder, each checked frame is written there (PPM) to look at.
void DumpFrame(const char* name) {
  const char* dir = std::getenv("MIVO_DEMO_FRAMES");
  const std::vector<uint8_t>& f = PLTheadlessLastFrame();
  if (!dir || f.empty()) return;
  std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
  out << "P6 " << PLT_FRAME_W << " " << PLT_FRAME_H << " 255\n";
  for (size_t i = 0; i + 3 < f.size(); i += 4) out << f[i + 2] << f[i + 1] << f[i];
}

bool LayerOpen(int layer) { return (ExCmdLayerRec[layer].w[ExhFlags] & ExfOpen) != 0; }

constexpr uint16_t kUp = 200, kEscape = 1;
// Places on the screen: the title's items, the settings' rows, the story's buttons, the slots, the choices
// and the quit dialog's items.
constexpr int32_t kTitleStart = 314, kTitleLoad = 374, kTitleSettings = 434;
constexpr int32_t kRowSpeed = 174, kRowScreen = 384, kRowBack = 454;
constexpr int32_t kButtonsY = 570, kSaveX = 410, kLogX = 570, kSkipX = 650, kAutoX = 730;
constexpr int32_t kSlot1Y = 165, kSlotBackY = 532;
constexpr int32_t kChoiceHill = 220, kChoiceLake = 280;
constexpr int32_t kDialogY = 330, kDialogYes = 340, kDialogNo = 460;

const std::vector<Input> kWalk = {
    {40, kClick, 400, kTitleSettings},  {90, kClick, 400, kRowSpeed},      // text speed: fast
    {130, kClick, 400, kRowScreen},     {170, kClick, 400, kRowBack},      // window; back to the title
    {220, kClick, 400, kTitleStart},    {360, kClick, 400, 300},           // page 1, then page 2
    {560, kClick, kSaveX, kButtonsY},   {610, kClick, 400, kSlot1Y},       // save into slot 1
    {660, kClick, 400, kSlotBackY},     {850, kClick, 400, 300},           // back to page 2, then page 3
    {1000, kClick, kLogX, kButtonsY},   {1050, kKey, 0, 0, kUp},           // the back-log, one page back
    {1100, kKey, 0, 0, kEscape},        {1280, kClick, 400, 300},          // back to page 3; the choice
    {1340, kClick, 400, kChoiceLake},   {1500, kClick, 400, 300},          // the lake; page 7
    {1560, kClick, 400, 300},           {1850, kClick, 400, 300},          // the movie; the end; the title
    {1880, kCloseBox},                  {1920, kClick, kDialogNo, kDialogY},  // the quit dialog: no
    {1960, kClick, 400, kTitleLoad},    {2010, kClick, 400, kSlot1Y},      // load slot 1: page 2
    {2060, kClick, kSkipX, kButtonsY},  {2150, kClick, 400, kChoiceHill},  // skip to the choice; the hill
    {2200, kClick, kAutoX, kButtonsY},  {2420, kCloseBox},                 // reading on; the quit dialog
    {2460, kClick, kDialogYes, kDialogY},                                  // yes: the demo ends
};

struct Check {
  int tick;
  const char* name;
  std::function<void()> check;
  uint64_t frame = 0;  // the frame's hash, 0 when not compared
};

TEST(DemoWalk, EveryScreenOfTheDemo) {
  const std::string game = DemoCopy();
  SaveSlotFile slot{};
  int slotRead = 0;
  const std::vector<Check> checks = {
      {35, "title",
       [] {
         EXPECT_TRUE(CellTable[100]);  // the title picture
         EXPECT_EQ(HisPage.id, HIS_NO_PAGE);
       },
       0xf2975b2124973cacull},
      {125, "settings",
       [] {
         EXPECT_EQ(RegArea[1010], 2);  // fast
         EXPECT_EQ(SAVgetGblValue(100), 2);
       },
       0x109c19b5158de9d4ull},
      {165, "window mode",
       [] {
         EXPECT_EQ(FullScreen, 0u);
         EXPECT_EQ(SAVtestGblFlag(1000), 0);
         EXPECT_EQ(PLTheadlessWindow().fullScreen, 0);
       }},
      {350, "page 1", [] { EXPECT_EQ(HisPage.id, 1u); }, 0x850591e1e64b0351ull},
      {600, "save screen", [] { EXPECT_TRUE(CellTable[120]); }},
      {650, "saved",
       [&] {
         slotRead = SAVreadSlot(0, &slot);
       }},
      {700, "back to page 2", [] { EXPECT_FALSE(CellTable[120]); }},
      {1040, "back-log", [] { EXPECT_EQ(RegArea[155], 1); }, 0x5063f79829a22c3eull},  // page 2, the one before page 3
      {1090, "back-log, a page back", [] { EXPECT_EQ(RegArea[155], 0); }},
      {1250, "page 3 again",
       [] {
         EXPECT_EQ(HisPage.id, 3u);
         EXPECT_EQ(EngineMode & ENG_REPLAY, 0u);
       }},
      {1420, "the lake", [] { EXPECT_EQ(RegArea[1040], 1); }},
      {1660, "the movie", [] { EXPECT_EQ(MOVanyActive(), 1); }},
      {1860, "the ending returns to the title", [] { EXPECT_TRUE(CellTable[100]); }},
      {1905, "quit dialog", [] { EXPECT_TRUE(LayerOpen(1)); }, 0x3937b99a8a8a31e2ull},
      {1950, "quit dialog: no", [] { EXPECT_FALSE(LayerOpen(1)); }},
      {2050, "loaded page 2", [] { EXPECT_EQ(HisPage.id, 2u); }},
      {2140, "skipped to the choice", [] { EXPECT_EQ(HisPage.id, 4u); }},
      {2190, "an unread page stops skipping",
       [] {
         EXPECT_EQ(HisPage.id, 5u);
         EXPECT_EQ(EngineMode & ENG_SKIP, 0u);
       }},
      {2410, "read on by itself to page 7", [] { EXPECT_EQ(HisPage.id, 7u); }},
  };
  MivoRunOptions o;
  o.ticks = 2600;
  o.beforeTick = [&](int tick) {
    Play(kWalk, tick);
    for (const Check& c : checks) {
      if (c.tick != tick) continue;
      SCOPED_TRACE(c.name);
      c.check();
      DumpFrame(c.name);
      if (c.frame) {
        EXPECT_EQ(FrameHash(), c.frame) << "frame hash 0x" << std::hex << FrameHash()
                                         << " (MIVO_DEMO_FRAMES=folder writes the frames to look at)";
      }
    }
  };
  const MivoRun run = MivoRunHeadless(game, o);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  // Yes in the quit dialog ends the demo before the walk's last frame.
  EXPECT_EQ(run.exitCode, APP_EXIT_NORMAL);
  EXPECT_LT(run.ticks, o.ticks);

  // The save: page 2, with a thumbnail of the story screen (sky above, the message window below).
  ASSERT_EQ(slotRead, 1);
  EXPECT_EQ(slot.snapshot.pageId, 2u);
  const uint8_t* top = slot.snapshot.thumb + (10 * 112 + 56) * 3;  // B, G, R
  EXPECT_GT(top[0], top[2] + 40);
  EXPECT_TRUE(std::filesystem::exists(game + "/Save/Mivo_s00.dat"));

  // The global data file: settings, the pages read, the choice record of page 4 (the lake, then the hill).
  std::ifstream f(game + "/Mivo_gbl.dat", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), sizeof(GlobalDataFile));
  auto g = std::make_unique<GlobalDataFile>();
  std::memcpy(g.get(), bytes.data(), sizeof *g);
  auto bit = [](const uint32_t* words, int i) { return (words[i / 32] >> (i % 32)) & 1; };
  EXPECT_EQ(g->values[100], 2u);
  EXPECT_EQ(g->values[101], 80u);
  EXPECT_EQ(g->values[102], 80u);
  EXPECT_EQ(bit(g->flags, 1000), 0u);
  EXPECT_EQ(bit(g->flags, 900), 1u);
  for (int page : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(bit(g->readPages, page), page == 4 ? 0u : 1u) << page;
  bool choice = false;
  for (const ChoiceRecord& r : g->choices) choice |= r.page == 4 && r.choices == 0x3;
  EXPECT_TRUE(choice);
}

// Clicks as quick as the window system may deliver them: the button goes down and up within one frame, so
// every menu sees the press and the release together. After taking a choice a menu must let a frame pass
// before it looks again, or it takes the same click for ever and the frame never ends.
void ClickQuickly(const std::string& game) {
  alarm(30);
  struct Quick {
    int tick;
    int32_t x, y;
  };
  static const Quick kQuick[] = {
      {40, 400, kTitleSettings}, {80, 400, kRowSpeed},     {100, 400, kRowScreen},  {120, 400, kRowBack},
      {160, 400, kTitleStart},   {300, kSaveX, kButtonsY}, {340, 400, kSlot1Y},    {380, 400, kSlotBackY},
      {560, kLogX, kButtonsY},   {600, 400, 300},          {640, kSkipX, kButtonsY}, {700, 400, 300},
  };
  MivoRunOptions o;
  o.ticks = 800;
  o.beforeTick = [](int tick) {
    for (const Quick& q : kQuick) {
      if (q.tick - 3 == tick) Push(PLT_EV_MOUSEMOVE, q.x, q.y);
      if (q.tick != tick) continue;
      Push(PLT_EV_BUTTONDOWN, q.x, q.y);
      Push(PLT_EV_BUTTONUP, q.x, q.y);
    }
  };
  const MivoRun run = MivoRunHeadless(game, o);
  std::_Exit(run.boxes.empty() && run.ticks == o.ticks ? 0 : 1);
}

TEST(DemoDeathTest, QuickClicksAreTakenOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ClickQuickly(DemoCopy()), ::testing::ExitedWithCode(0), "");
}

void ClickAllOver(const std::string& game) {
  alarm(30);
  MivoRunOptions o;
  o.ticks = 900;
  o.beforeTick = [](int tick) {
    const int32_t x = 200 + (tick * 37) % 500, y = 150 + (tick * 53) % 430;
    if (tick % 6 == 0) Push(PLT_EV_MOUSEMOVE, x, y);
    if (tick % 6 == 2) Push(PLT_EV_BUTTONDOWN, x, y);
    if (tick % 6 == 4) Push(PLT_EV_BUTTONUP, x, y);
  };
  const MivoRun run = MivoRunHeadless(game, o);
  std::_Exit(run.boxes.empty() ? 0 : 1);
}

// A click every few frames on whatever is under the mouse never stops the demo: every loop that waits for
// input yields a frame.
TEST(DemoDeathTest, RapidClicksNeverStopTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string game = DemoCopy();
  EXPECT_EXIT(ClickAllOver(game), ::testing::ExitedWithCode(0), "");
}

}  // namespace
