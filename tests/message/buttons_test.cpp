// SEKWaitSet, MWBTSet and MWBTUpdate run by the interpreter over scripts made in code, with a hit-map
// picture painted in code and the mouse placed by the test.
#include "message/buttons.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "message/commands.h"
#include "message/hooks.h"
#include "message/message.h"
#include "message/textslot.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"

namespace {

// Script text by file name, which readFile hands to the interpreter. Entries are never erased, but
// Runs starts at 0 in every test object, so a later test simply overwrites t0.vqs and the names
// after it.
std::map<std::string, std::string> Files;
int32_t MouseX, MouseY;

int readFile(const char* name, const char*, std::vector<char>& out, char*, size_t) {
  auto it = Files.find(name);
  if (it == Files.end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return 1;
}

// Hit map 200 (64 x 16) in four strips of 16 pixels: 0 (nothing), 4 (button 0), 9 (button 1), 0xFC (index
// 63, past the table). Sheet 300 has ten frames, frame k at source x = 10 k.
constexpr int32_t HitCell = 50, Btn0 = 60, Btn1 = 61;

// Fixture that rebuilds the whole world in SetUp. Table-driven tests also call SetUp by hand at
// the top of each row, so it has to begin with the resets instead of counting on TearDown, which
// runs once per test.
class ButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DXGLreset();
    DXGLresetSurfaces();
    SCRreset();
    SNDreset();
    MSGreset();
    MsgHook = MsgHooks{};
    SCRunbindAll();
    SCRbindCommands();
    MSGbindCommands();
    MSGinit();
    ScrReadFile = readFile;
    ScrHook.mouseX = [] { return MouseX; };
    ScrHook.mouseY = [] { return MouseY; };
    MouseX = MouseY = 0;
    ASSERT_TRUE(DXGLcreateSurf(200, 64, 16, 0));
    // The button index sits in bits 2 to 7 and the low two bits are ignored: 9 is binary 1001,
    // which shifted right by two gives 2, meaning button 1. Index 0 means no button.
    const uint32_t strip[4] = {0, 4, 9, 0xFC};
    for (int i = 0; i < 4; ++i) {
      // The right edge is exclusive, so strip 2 covers x 32 to 47 and a mouse at 40 reads the
      // value 9.
      DXGLRect r{16 * i, 0, 16 * i + 16, 16};
      ASSERT_TRUE(DXGLfillRect(200, &r, strip[i]));
    }
    Cell* hit = CELalloc(HitCell);
    hit->srcSurf = 200;
    hit->srcRect[2] = 64;
    hit->srcRect[3] = 16;
    ASSERT_TRUE(DXGLcreateSurf(300, 100, 10, 0));
    // Frame k gets source x 10 * k, which is what lets frameOf read the frame back from the cell's
    // source rectangle.
    for (int k = 0; k < 10; ++k) Frames[k] = {10 * k, 0, 10, 10, 0, 0};
    ASSERT_TRUE(DXGLsetCellTable(300, Frames, 1));
    for (int32_t n : {Btn0, Btn1}) CELalloc(n)->srcSurf = 300;
  }
  void TearDown() override {
    ScrReadFile = nullptr;
    ScrHook.mouseX = ScrHook.mouseY = nullptr;
    SCRreset();
    DXGLresetSurfaces();
  }
  // Each run gets a script of its own: the interpreter keeps the scripts it has read.
  void run(const std::string& commands) {
    const std::string name = "t" + std::to_string(Runs++) + ".vqs";
    Files[name] = commands;
    // A failed assertion here only leaves run; the calling test goes on to its own checks.
    ASSERT_TRUE(SCRstartMain(name.c_str()));
    // Stops at the first step that reports the end of the program; the limit of ten keeps a script
    // that never ends from hanging the test.
    for (int i = 0; i < 10 && !SCRstep(); ++i) {
    }
  }
  // Turns source x 30 back into frame 3. The cell must exist, so a test that frees a cell may not
  // ask for its frame.
  static int32_t frameOf(int32_t cell) { return CellTable[cell]->srcRect[0] / 10; }
  SurfFrameRect Frames[11] = {};  // the list ends at the zero entry
  int Runs = 0;
};

// Each command gives the button index, its cell, its base frame and the cell that holds the hit
// map.
const std::string Define = "MWBTSet 0, 60, 0, 50\r\nMWBTSet 1, 61, 0, 50\r\n";

// With base frame 0 the expected frame is twice the state, plus one when pointed: enabled gives 2
// or 3, pressed and pointed 5, locked 6 or 7, and a disabled or removed button 0.
TEST_F(ButtonsTest, PointingAndFrames) {
  struct Case {
    const char* what;
    int32_t mouseX;
    // Bit masks with bit n for button n: enabled 3 is both buttons, 2 is button 1 alone.
    int32_t enabled, removed, pressed, locked;
    std::string update;
    // The pointed register holds the button index plus one, with 0 for none. The last row shows
    // that the count limits only the frames: button 1 is still reported as 2 while its cell stays
    // at frame 0.
    int32_t pointed, frame0, frame1;
  } cases[] = {
      {"bits 2..7 zero point at nothing", 5, 3, 0, 0, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 0, 2, 2},
      {"value 4 points at button 0", 20, 3, 0, 0, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 1, 3, 2},
      {"value 9 points at button 1", 40, 3, 0, 0, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 2, 2, 3},
      {"an index past the table points at nothing", 60, 3, 0, 0, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 0, 2, 2},
      {"a disabled button is not pointed", 20, 2, 0, 0, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 0, 0, 2},
      {"a removed button is not pointed", 20, 3, 1, 0, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 0, 0, 2},
      {"pressed shows state 2", 20, 3, 0, 1, 0, "MWBTUpdate 2, -1, -1, -1, -1, 0", 1, 5, 2},
      {"locked is pointed only when mask 3 has it", 20, 3, 0, 0, 1, "MWBTUpdate 2, -1, -1, -1, 0, 0", 0, 6, 2},
      {"locked and mask 3 set", 20, 3, 0, 0, 1, "MWBTUpdate 2, -1, -1, -1, 1, 0", 1, 7, 2},
      {"mask 1 without the bit", 20, 3, 0, 0, 0, "MWBTUpdate 2, -1, 2, -1, -1, 0", 0, 2, 2},
      {"buttons past count keep their frame", 40, 3, 0, 0, 0, "MWBTUpdate 1, -1, -1, -1, -1, 0", 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MouseX = c.mouseX;
    SCRsetReg(MwbtRegEnabled, c.enabled);
    SCRsetReg(MwbtRegRemoved, c.removed);
    SCRsetReg(MwbtRegPressed, c.pressed);
    SCRsetReg(MwbtRegLocked, c.locked);
    // No update yields 77, so finding it in MwbtRegPointedBefore proves that the old result is
    // saved before the new one is written.
    SCRsetReg(MwbtRegPointed, 77);
    run(Define + c.update + "\r\n");
    EXPECT_EQ(SCRgetReg(MwbtRegPointed), c.pointed);
    EXPECT_EQ(SCRgetReg(MwbtRegPointedBefore), 77);
    EXPECT_EQ(frameOf(Btn0), c.frame0);
    EXPECT_EQ(frameOf(Btn1), c.frame1);
  }
}

TEST_F(ButtonsTest, UnchangedButtonKeepsItsDirtyFlag) {
  MouseX = 20;
  SCRsetReg(MwbtRegEnabled, 3);
  for (int32_t n : {Btn0, Btn1}) CellTable[n]->shown = 1;
  const std::string update = "MWBTUpdate 2, -1, -1, -1, -1, 0\r\n";
  run(Define + update);
  // The first update moved the cells from frame 0 to 3 and 2, so the flags are cleared by hand
  // before the update that should change nothing.
  CellTable[Btn0]->dirty = CellTable[Btn1]->dirty = 0;
  run(update);
  EXPECT_EQ(CellTable[Btn0]->dirty, 0u);
  EXPECT_EQ(CellTable[Btn1]->dirty, 0u);
  MouseX = 40;  // the mouse moves to button 1: both change
  // Button 0 goes from frame 3 to 2 and button 1 from 2 to 3. The definitions came with the first
  // script and still hold for this one.
  run(update);
  EXPECT_EQ(CellTable[Btn0]->dirty, 1u);
  EXPECT_EQ(CellTable[Btn1]->dirty, 1u);
  EXPECT_EQ(SCRgetReg(MwbtRegPointedBefore), 1);
  EXPECT_EQ(SCRgetReg(MwbtRegPointed), 2);
}

TEST_F(ButtonsTest, MissingCellsAndBadIndexesAreSkipped) {
  MouseX = 20;
  SCRsetReg(MwbtRegEnabled, 3);
  CELfree(Btn1);
  run(Define + "MWBTSet 32, 60, 4, 50\r\nMWBTSet -1, 60, 4, 50\r\nMWBTUpdate 99, -1, -1, -1, -1, 0\r\n");
  EXPECT_EQ(frameOf(Btn0), 3);
  // Both out-of-range commands carry base frame 4, so a 0 shows that neither was wrapped or
  // clamped onto button 0.
  EXPECT_EQ(MsgWinButtonState[0].baseFrame, 0);
  EXPECT_EQ(SCRgetReg(MwbtRegPointed), 1);
}

TEST_F(ButtonsTest, VoiceWaitSettings) {
  struct Case {
    const char* what;
    std::string command;
    int32_t word, channels[4], reg40;
  } cases[] = {
      {"op 1 sets the bit of set 1, the channels go to -1", "SEKWaitSet 1, 2", 3, {-1, -1, -1, -1}, 0},
      {"another op copies the word into the register", "SEKWaitSet 255, 40", 1, {-1, -1, -1, -1}, 1},
      {"the channels given", "SEKWaitSet 0, 0, 3, 4", 0, {3, 4, -1, -1}, 0},
      {"a divisor of 0 leaves the word", "SEKWaitSet 19, 0, 1, 2, 3, 4", 1, {1, 2, 3, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    VoiceWaitWord = 1;
    // 9 matches no expected channel, so every -1 below was really written by the command.
    std::fill(std::begin(VoiceChannels), std::end(VoiceChannels), 9);
    run(c.command + "\r\n");
    EXPECT_EQ(VoiceWaitWord, c.word);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(VoiceChannels[s], c.channels[s]) << s;
    EXPECT_EQ(SCRgetReg(40), c.reg40);
  }
}

TEST_F(ButtonsTest, SoundAndMessageSeeTheVoiceSettings) {
  // Op 0 stores the word as given. Here 2 has only bit 1 set, so the wait is off for setting set 0
  // and on for set 1, as the checks on voiceWaitOn show.
  run("SEKWaitSet 0, 2, 7, 8\r\n");
  ASSERT_TRUE(SndHook.voiceSlotChannel && MsgHook.voiceChannel && SndHook.voiceWaitOn);
  EXPECT_EQ(SndHook.voiceSlotChannel(1), 8);
  EXPECT_EQ(MsgHook.voiceChannel(0), 7);
  // Slot 4 lies past the four voice channels and reads as -1.
  EXPECT_EQ(MsgHook.voiceChannel(4), -1);
  EXPECT_EQ(*MsgHook.voiceWaitWord(), 2);
  MsgSettingSelect = 0;
  EXPECT_EQ(SndHook.voiceWaitOn(), 0);
  MsgSettingSelect = 1;
  EXPECT_EQ(SndHook.voiceWaitOn(), 1);
  MsgSettingSelect = 0;
}

}  // namespace

namespace {

std::vector<std::string> Probes;

// Every arrival on a button asks the sound layer for "SEcmove" once; the lookups of one request are counted
// by a lone request first.
TEST_F(ButtonsTest, MoveSoundOncePerArrival) {
  // Answering 0 means no sound file is ever found, so only the lookups are observed. The lambda
  // captures nothing, which is why Probes stands at namespace scope.
  SndHook.exists = [](const char* name) {
    if (std::string(name).find("SEcmove") != std::string::npos) Probes.push_back(name);
    return 0;
  };
  Probes.clear();
  SNDpcmReplay("SEcmove", 31, -1, -1, 100, 100);
  const size_t perRequest = Probes.size();
  // With a count of 0 every product below would be 0 and the steps expecting a sound would pass in
  // silence.
  ASSERT_GT(perRequest, 0u);
  SCRsetReg(MwbtRegEnabled, 3);
  // The last argument, 262144, is bit 18 alone; the final update of this test passes 0 there and
  // must stay silent.
  const std::string update = "MWBTUpdate 2, -1, -1, -1, -1, 262144\r\n";
  run(Define);
  struct Step {
    int32_t mouseX;
    size_t requests;
  } steps[] = {{5, 0}, {20, 1}, {20, 0}, {40, 1}, {20, 1}, {5, 0}, {40, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.mouseX);
    Probes.clear();
    MouseX = s.mouseX;
    run(update);
    EXPECT_EQ(Probes.size(), perRequest * s.requests);
  }
  Probes.clear();
  // Leaves the buttons first, so the next update is a true arrival and its silence can only come
  // from the 0 in the last argument.
  MouseX = 5;
  run(update);
  MouseX = 20;
  run("MWBTUpdate 2, -1, -1, -1, -1, 0\r\n");
  EXPECT_TRUE(Probes.empty());
  // TearDown does not touch this hook, so the test puts the default back itself.
  SndHook.exists = SndHooks{}.exists;
}

}  // namespace
