/*
 * Tests the script commands that reach outside the game: message boxes, quitting, the system menu,
 * configuration and opening a file. Most tests run a single command in the menu fixture and then
 * look at registers, globals and what the headless platform recorded. The SysCmdRun tests instead
 * play a small script through the whole program, because their effects show only over several
 * ticks or after an engine restart. Commands that hold up the game also have to restart the frame
 * clock, which shows in LastTickTime.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/appinfo.h"
#include "menu/fixture.h"
#include "message/font.h"
#include "message/textslot.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "save/slots.h"
#include "script/regs.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/syscmd.h"
#include "sound/snd.h"
#include "support/runner.h"

namespace {

// The menu tests' world with the shell's system commands bound as well.
class SysCmd : public MenuTest {
 protected:
  // The table tests call this again for each case, which gives them a fresh world with empty box
  // and event lists. The base class goes first, and the system commands are added to the world it
  // has set up.
  void SetUp() override {
    MenuTest::SetUp();
    SYSbindCommands();
  }
};

// Spelled in bytes so that the encoding of the source file cannot change the text compared. A hex
// escape swallows all hex digits after it, so a trail byte may be written as a plain letter only
// if that letter is not a hex digit.
const char kQuitQuestion[] =
    "\x83Q\x81[\x83\x80\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n"
    "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";

void putText(int32_t reg, const char* text) { SCRputRegText(reg, 64, text, std::strlen(text)); }

// The first argument packs the style in bytes: the lowest picks the icon, the next the buttons,
// the third the default button. 0x010302 is thus icon 2 (info), buttons 3 (yes/no) and default 1
// (the second button). The answer lands in the top byte of the result: 1 OK, 2 cancel, 3 yes, 4
// no. When nobody answers, the default button counts, here No, hence 0x4000000.
TEST_F(SysCmd, MsgBoxShowsTheStyleAndStoresTheAnswer) {
  struct Case {
    const char* args;
    int answer;  // 0: nobody answers, the default button is taken
    uint32_t style;
    int32_t result;
  } cases[] = {
      {"0x010302, 200, 300", PLT_IDYES, PLT_MB_ICONINFO | PLT_MB_YESNO | PLT_MB_DEFBUTTON2, 0x3000000},
      {"0x010302, 200, 300", 0, PLT_MB_ICONINFO | PLT_MB_YESNO | PLT_MB_DEFBUTTON2, 0x4000000},
      {"0x0203, 200, 300", PLT_IDCANCEL, PLT_MB_ICONWARNING | PLT_MB_OKCANCEL, 0x2000000},
      {"0x020401, 200, 300", PLT_IDNO, PLT_MB_ICONINFO | PLT_MB_YESNOCANCEL | PLT_MB_DEFBUTTON3, 0x4000000},
      {"0x020401, 200, 300", 0, PLT_MB_ICONINFO | PLT_MB_YESNOCANCEL | PLT_MB_DEFBUTTON3, 0x2000000},
      {"0x0105, 200, 300", 0, PLT_MB_OK, 0x1000000},  // unknown icon and buttons: plain OK box
      {"0x0200, 200, 300", 3, PLT_MB_OKCANCEL, 0},     // an answer that is none of the four
  };
  for (const Case& c : cases) {
    SetUp();
    // The register holds a backslash and an n, not a line feed; the command makes the line break
    // when it builds the box text.
    putText(200, "Line one\\nLine two");
    // A value no case expects, so that a result of 0 proves the register was written.
    RegArea[300] = -5;
    PLTheadlessSetTime(4321);
    PLTheadlessAnswer(c.answer);
    run("MsgBox", c.args);
    ASSERT_EQ(PLTheadlessBoxes().size(), 1u) << c.args;
    const PLTHeadlessBox& box = PLTheadlessBoxes()[0];
    EXPECT_EQ(box.style, c.style) << c.args;
    EXPECT_EQ(box.text, "Line one\nLine two");
    EXPECT_EQ(box.caption, APPinfoString(0));
    EXPECT_EQ(RegArea[300], c.result) << c.args;
    EXPECT_EQ(LastTickTime, 4321u);  // the time in the box is not caught up
  }
}

TEST_F(SysCmd, MsgBoxWithoutResultRegisterOrTextStillShowsTheBox) {
  // The last register serves as a guard: a register number out of range must be ignored, not
  // pulled back to the nearest valid one.
  RegArea[SCR_REG_COUNT - 1] = 7;
  run("MsgBox", "0, 5000, 4050");
  run("MsgBox", "0, -1");
  // There is no fresh SetUp between the two calls, so both boxes are in the list.
  ASSERT_EQ(PLTheadlessBoxes().size(), 2u);
  EXPECT_EQ(PLTheadlessBoxes()[0].text, "");
  EXPECT_EQ(RegArea[SCR_REG_COUNT - 1], 7);
}

TEST_F(SysCmd, BoxTextEscapesStepByCharacters) {
  struct Case {
    const char* in;
    // The size of the output with its closing zero, so 4 leaves room for three bytes. With "ab" in
    // place, a two-byte character no longer fits and is left out whole.
    size_t cap;
    const char* out;
  } cases[] = {
      {"a\\nb\\Nc", 64, "a\nb\nc"},
      {"back\\\\slash", 64, "back\\slash"},
      {"\\x\\y", 64, "xy"},                       // a backslash before anything else goes
      {"end\\", 64, "end"},                        // a lone backslash at the end goes too
      {"\x83\x5Cn\x95\x5C\\n", 64, "\x83\x5Cn\x95\x5C\n"},  // trail bytes 0x5C are not backslashes
      {"ab\x83\x5C", 4, "ab"},                     // never half a character
      {"abcdef", 4, "abc"},
  };
  for (const Case& c : cases) {
    char out[64];
    // The result is the length written, without the closing zero.
    const size_t n = SYSboxText(c.in, out, c.cap);
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(n, std::strlen(c.out)) << c.in;
  }
}

TEST_F(SysCmd, GameEndAsksOnlyWhenToldAndCancelGoesOn) {
  struct Case {
    const char* what;
    int32_t reg10;
    const char* args;
    int answer;
    size_t boxes;
    int32_t reg10After;
    // Whether the script is told to wait after the command. Cancelling lets it run on at once,
    // while a game that is ending must not execute another line.
    bool waits;
  } cases[] = {
      {"cancelled", 0, "1", PLT_IDCANCEL, 1, 0, false},
      {"confirmed", 0, "1", PLT_IDOK, 1, 1, true},
      {"no question", 0, "0", PLT_IDCANCEL, 0, 1, true},
      {"no argument", 0, "", PLT_IDCANCEL, 0, 1, true},
      {"quitting already", 1, "1", PLT_IDCANCEL, 0, 1, true},
  };
  for (const Case& c : cases) {
    SetUp();
    RegArea[10] = c.reg10;
    ScrResult = 0;
    // 0 and the 900 below tell the outcomes apart: only a cancelled question restarts the clock at
    // the current time. When the game is ending the clock is left alone.
    LastTickTime = 0;
    PLTheadlessSetTime(900);
    PLTheadlessAnswer(c.answer);
    run("GameEnd", c.args);
    ASSERT_EQ(PLTheadlessBoxes().size(), c.boxes) << c.what;
    if (c.boxes) {
      EXPECT_EQ(PLTheadlessBoxes()[0].text, kQuitQuestion);
      EXPECT_EQ(PLTheadlessBoxes()[0].style, PLT_MB_OKCANCEL | PLT_MB_ICONWARNING);
    }
    EXPECT_EQ(RegArea[10], c.reg10After) << c.what;
    // SCR_R_WAIT may consist of several bits, so the masked value is compared with the whole
    // constant and not just tested for nonzero.
    EXPECT_EQ((ScrResult & SCR_R_WAIT) == SCR_R_WAIT, c.waits) << c.what;
    EXPECT_EQ(LastTickTime, c.waits ? 0u : 900u) << c.what;
  }
}

TEST(SysCmdRun, GameEndCancelledGoesOnConfirmedClosesTheWindow) {
  // The assignment behind GameEnd is the probe: register 100 becomes 5 only if the script goes on
  // after the question. The loop then keeps the script alive until the six ticks are used up.
  const std::string script = ":start\n\tGameEnd 1\n\t@[100] = 5;\n:loop\n\tWait 1\n\tJump \"loop\"\n";
  for (int answer : {PLT_IDCANCEL, PLT_IDOK}) {
    MivoRunOptions o;
    o.ticks = 6;
    o.setUp = [answer] { PLTheadlessAnswer(answer); };
    const MivoRun run = MivoRunHeadless(MivoTempGame(script), o);
    ASSERT_EQ(run.boxes.size(), 1u);
    // Quitting from the script and running out of ticks both end with the normal exit code, so the
    // tick count has to tell them apart.
    EXPECT_EQ(run.exitCode, uint32_t(APP_EXIT_NORMAL));
    if (answer == PLT_IDCANCEL) {
      EXPECT_EQ(run.ticks, 6);
      EXPECT_EQ(RegArea[100], 5);
    } else {
      EXPECT_EQ(run.ticks, 1);  // the next logic frame saw register 10
      EXPECT_EQ(RegArea[100], 0);
    }
  }
}

// A negative first argument selects the system menu; then come item positions, closed by -1. A
// position without a command still posts, with 0xFFFF as the command. In the fifth place a 1
// suppresses the post, while a 0 does not, and the values after it make no difference.
TEST_F(SysCmd, WinMenuPostsTheCommandOfASystemMenuItem) {
  struct Case {
    const char* args;
    int32_t posted;  // -1: nothing posted
  } cases[] = {
      {"-1, 0, -1", 0xF120},          // restore, the first item
      {"-1, 6, -1", 0xF060},          // close
      {"-1, 5", 0xFFFF},              // the separator has no command
      {"-1, 9, -1", 0xFFFF},          // past the last item
      {"-1, 2, 1, -1", 0xFFFF},       // the system menu has no sub-menus
      {"-1, 0, -1, -1, 1", -1},       // the handle flag stops before the post
      {"0, 0, -1", -1},               // not negative: nothing
      {"-1, 0, -1, -1, 0, 1, 2, 3, 4", 0xF120},
  };
  for (const Case& c : cases) {
    SetUp();
    run("WinMenu", c.args);
    PLTEvent e{};
    const int got = PLTpollEvent(&e);
    EXPECT_EQ(got, c.posted >= 0) << c.args;
    if (got && c.posted >= 0) {
      EXPECT_EQ(e.type, PLT_EV_USER);
      // 0x111 is WM_COMMAND, with the command number in the event's first value.
      EXPECT_EQ(e.msg, 0x111u);
      EXPECT_EQ(e.a, c.posted) << c.args;
    }
  }
  // During a replay the command must not touch the real window, so the call that posted 0xF120
  // above now leaves the queue empty.
  enterReplay();
  run("WinMenu", "-1, 0, -1");
  PLTEvent e{};
  EXPECT_EQ(PLTpollEvent(&e), 0);
}

// Subcommands 1, 2 and 3 fill a group's first numbers, strings and second numbers; 17, 18 and 19
// read one entry back into a register. Their arguments are register, group and index from 0, so
// index 15 of the values 1 to 16 gives 16.
TEST_F(SysCmd, CfgCtrlGroupsHoldValuesAndStrings) {
  run("CfgCtrl", "1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16");
  run("CfgCtrl", "3, 2, -1, -2");
  // The third string has 0x5C as a trail byte. It must come through argument parsing and storage
  // unchanged, not as the start of an escape.
  run("CfgCtrl", "2, 2, \"abc\", \"\", \"\x83\x5Cxyz\"");
  run("CfgCtrl", "17, 100, 2, 15");
  EXPECT_EQ(RegArea[100], 16);
  run("CfgCtrl", "19, 100, 2, 1");
  EXPECT_EQ(RegArea[100], -2);
  run("CfgCtrl", "19, 100, 2, 2");
  EXPECT_EQ(RegArea[100], 0);  // omitted values are 0
  run("CfgCtrl", "18, 200, 2, 2");
  char text[64];
  SCRcopyRegText(200, text, sizeof text);
  EXPECT_STREQ(text, "\x83\x5Cxyz");
  EXPECT_STREQ(CfgGroup[2].strings[0], "abc");
}

TEST_F(SysCmd, CfgCtrlIgnoresBadGroupsIndexesAndRegisters) {
  // The first and last groups get nonzero contents, so that a stray write or clearing just inside
  // the table would show in the comparison.
  run("CfgCtrl", "1, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5");
  run("CfgCtrl", "1, 3, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6");
  run("CfgCtrl", "2, 3, \"keep\"");
  CfgGroupRec before[CFG_GROUPS];
  // The whole table is copied as raw bytes, which lets one memcmp catch a change in any group,
  // whichever one a bad index might hit.
  std::memcpy(before, CfgGroup, sizeof before);
  const char* cases[] = {
      "17, 100, 4, 0",  "17, 100, -1, 0", "17, 100, 0, 16", "17, 100, 0, -1", "17, 4050, 0, 0", "17, -1, 0, 0",
      "18, 4050, 3, 0", "19, 100, 4, 0",  "1, 4, 9, 9, 9",  "1, -1, 9, 9",    "2, 4, \"x\"",    "3, 17, 1",
      "0xFE00, 100, 15",
  };
  for (const char* args : cases) {
    // A mark that no case may overwrite: a failed read leaves the register as it was instead of
    // storing 0.
    RegArea[100] = 0x55;
    run("CfgCtrl", args);
    EXPECT_EQ(RegArea[100], 0x55) << args;
    EXPECT_EQ(std::memcmp(before, CfgGroup, sizeof before), 0) << args;
  }
  // In a replay even valid reads and writes are ignored: the register keeps its mark and group 0
  // keeps its 5.
  enterReplay();
  run("CfgCtrl", "17, 100, 0, 0");
  run("CfgCtrl", "1, 0, 1, 1");
  EXPECT_EQ(RegArea[100], 0x55);
  EXPECT_EQ(CfgGroup[0].first[0], 5);
}

TEST_F(SysCmd, CfgCtrlMasterVolumesFollowTheLevelTable) {
  struct Case {
    int32_t level, percent;
  } levels[] = {{0, 0}, {1, 33}, {50, 90}, {99, 99}, {100, -1}, {-1, -1}};
  // Levels 0 to 99 have a percentage, and the steps are uneven: level 1 is already 33 and level 50
  // is 90. Outside that range the answer is -1, which callers must not take for a volume.
  for (const Case& c : levels) EXPECT_EQ(SYSvolumePercent(c.level), c.percent) << c.level;

  struct Sub {
    int32_t sub, master, reg;
  } subs[] = {{32, SND_MASTER_BGM, 1}, {33, SND_MASTER_SE, 2}, {34, SND_MASTER_VOICE, 3}};
  for (const Sub& s : subs) {
    for (const Case& c : levels) {
      SetUp();
      // A mark that tells a stored level from a rejected one. The register receives the level as
      // given, not the percentage.
      RegArea[s.reg] = 77;
      const std::string args = "0xFF00, " + std::to_string(s.sub) + ", " + std::to_string(c.level);
      run("CfgCtrl", args.c_str());
      const int32_t want = c.percent < 0 ? 100 : c.percent;  // out of the table: nothing changes
      EXPECT_EQ(SoundMasterVolume[s.master], want) << args;
      // Each subcommand sets two neighbouring master volumes, and both have to follow.
      EXPECT_EQ(SoundMasterVolume[s.master + 1], want) << args;
      EXPECT_EQ(RegArea[s.reg], c.percent < 0 ? 77 : c.level) << args;
    }
  }
}

// -1 and 255 mean the same, one frame per tick at high priority. 0 also allows one frame but at
// normal priority. 1 gives 4 frames, 3 gives 16, and 2 as well as the unlisted 40 give 8.
TEST_F(SysCmd, CfgCtrlPrioritySetsTheFramesATickMayRun) {
  struct Case {
    const char* value;
    int32_t frames;
    int high;
  } cases[] = {{"-1", 1, 1}, {"255", 1, 1}, {"0", 1, 0}, {"1", 4, 0}, {"3", 16, 0}, {"2", 8, 0}, {"40", 8, 0}};
  for (const Case& c : cases) {
    SetUp();
    run("CfgCtrl", ("0xFF00, 1, " + std::string(c.value)).c_str());
    EXPECT_EQ(MaxFramesPerTick, c.frames) << c.value;
    EXPECT_EQ(PLTheadlessPriority(), c.high) << c.value;
  }
  // With 3, a tick that is far behind catches up to 16 frames.
  run("CfgCtrl", "0xFF00, 1, 3");
  LastTickTime = 0;
  int32_t sleep = 0;
  // 480 ms after the last tick the lateness is 464, which is 29 frames on top of the one due; the
  // 30 are cut to 16.
  EXPECT_EQ(APPframeClockDue(16 * 30, &sleep), 16);
}

TEST_F(SysCmd, CfgCtrlMessageFontAndOptionSettings) {
  run("CfgCtrl", "0xFF00, 16, 1");
  EXPECT_EQ(FontKindSetting[1], 1);
  // The sense is reversed: 0 turns smoothing on and 3 turns it off.
  run("CfgCtrl", "0xFF00, 17, 0");
  EXPECT_EQ(MsgSmoothWords[1], 1);
  run("CfgCtrl", "0xFF00, 17, 3");
  EXPECT_EQ(MsgSmoothWords[1], 0);
  // All eight values go to registers 15 to 22. The first and second become speed and wait of
  // message setting 0, the fifth and sixth those of setting 1.
  run("CfgCtrl", "0xFF00, 18, 11, 12, 0, 0, 15, 16, 0, 1");
  const int32_t staged[8] = {11, 12, 0, 0, 15, 16, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RegArea[15 + i], staged[i]) << i;
  EXPECT_EQ(MsgSettings[0].speed, 11);
  EXPECT_EQ(MsgSettings[0].autoWait, 12);
  EXPECT_EQ(MsgSettings[1].speed, 15);
  EXPECT_EQ(MsgSettings[1].autoWait, 16);
  run("CfgCtrl", "0xFF00, 48, 0x10000");
  EXPECT_EQ(RegArea[23], 0x10000);
  // The option word is kept twice, in register 23 and in SaveOptionsCopy, and the two must stay
  // equal. The test value does not fit in 16 bits, so a cut to a short would show.
  EXPECT_EQ(SaveOptionsCopy, 0x10000);
  run("CfgCtrl", "0xFF00, 2, 3");
  EXPECT_EQ(RegArea[4], 3);

  enterReplay();
  run("CfgCtrl", "0xFF00, 16, 2");
  run("CfgCtrl", "0xFF00, 48, 5");
  EXPECT_EQ(FontKindSetting[1], 1);
  EXPECT_EQ(RegArea[23], 0x10000);
  EXPECT_EQ(SaveOptionsCopy, 0x10000);
}

// The top byte is the kind in use; below it stand the faces found for kinds 2, 1 and 0, the last
// in the lowest byte. A choice of 0 or more counts as the kind's own face, so {0, 1, 0} gives 02,
// 01, 00 from high to low. -1 and -2 select the fallbacks, and -3 becomes FF.
TEST_F(SysCmd, CfgCtrlReportsTheFaceKindsInUse) {
  struct Case {
    int32_t current, chosen[3];
    int32_t want;
  } cases[] = {
      {2, {0, 1, 0}, 0x02020100},
      {1, {-1, -1, -1}, 0x01010201},  // each kind's first fallback: mincho, brush, mincho
      {0, {-2, -2, -2}, 0x00000002},  // the second: brush, gothic, gothic
      {2, {-3, 0, -3}, 0x02FF01FF},   // nothing found for gothic and brush
  };
  for (const Case& c : cases) {
    SetUp();
    FontKindSetting[0] = c.current;
    std::memcpy(FontChosenFace, c.chosen, sizeof c.chosen);
    run("CfgCtrl", "0xFE00, 100, 16");
    EXPECT_EQ(RegArea[100], c.want) << std::hex << c.want;
  }
}

TEST(SysCmdRun, CfgCtrlSwitchesFullScreenOnlyForZeroAndOne) {
  struct Case {
    const char* mode;
    uint32_t full;
  } cases[] = {{"0", 0}, {"1", 1}, {"5", 1}};
  for (const Case& c : cases) {
    // Neither start value can come from the program, so a hook that never reaches tick 3 fails the
    // test instead of passing by chance.
    uint32_t seen = 9;
    int shown = -1;
    MivoRunOptions o;
    o.ticks = 4;
    o.beforeTick = [&](int tick) {
      if (tick != 3) return;
      // Both the program's own flag and the platform's window are read during the run, so that the
      // shutdown cannot alter them and a switch of just one of them is noticed.
      seen = FullScreen;
      shown = PLTheadlessWindow().fullScreen;
    };
    const std::string script = std::string(":start\n\tCfgCtrl 0xFF00, 0, ") + c.mode + "\n:loop\n\tWait 1\n\tJump \"loop\"\n";
    MivoRunHeadless(MivoTempGame(script), o);  // starts in full screen
    EXPECT_EQ(seen, c.full) << c.mode;
    EXPECT_EQ(shown, int(c.full)) << c.mode;
  }
}

// Makes missing parent folders first, since opening a stream for writing does not create them. An
// existing file is overwritten.
void touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(SysCmdRun, ShellExitOpensOnlyFilesOfTheGameFolder) {
  struct Case {
    const char* command;
    int handler;      // what the desktop's handler answers
    const char* opened;  // under the game folder; null: nothing opened
  } cases[] = {
      {"tools/setup.exe", 1, "tools/setup.exe"},
      {"TOOLS:Setup.EXE", 1, "tools/setup.exe"},  // ':' is a separator too, names are case-blind
      {"tools/setup.exe", 0, "tools/setup.exe"},  // the handler failed
      {"missing.exe", 1, nullptr},
      {"tools/setup.exe -silent", 1, nullptr},    // a command line is not a file
      {"../outside.exe", 1, nullptr},
      {"/etc/hostname", 1, nullptr},
      {"", 1, nullptr},
  };
  for (const Case& c : cases) {
    const std::string dir = MivoTempGame(std::string(":start\n\tShellExit \"") + c.command +
                                         "\"\n\t@[100] = 3;\n:loop\n\tWait 1\n\tJump \"loop\"\n");
    touch(std::filesystem::path(dir) / "tools" / "setup.exe");
    // This file really exists beside the game folder, so the "../outside.exe" case fails because
    // of where the file lies and not because it is missing.
    touch(std::filesystem::path(dir).parent_path() / "outside.exe");
    std::vector<std::string> opened;
    uint32_t upAfter = 0;
    MivoRunOptions o;
    o.ticks = 3;
    o.setUp = [&] { PLTheadlessOpenAnswer(c.handler); };
    o.beforeTick = [&](int tick) {
      // Opening a file takes the engine down and up again; by tick 2 it has to be running, whether
      // or not a file was opened.
      if (tick == 2) upAfter = EngineUp;
    };
    const MivoRun run = MivoRunHeadless(dir, o);
    // A handler that fails has still been called, so its file is in the opened list, but the
    // script author gets the same box as for a missing file.
    const bool ok = c.opened && c.handler;
    if (c.opened) {
      ASSERT_EQ(PLTheadlessOpened().size(), 1u) << c.command;
      // The path handed to the desktop is the full one with the spelling found on disk, which is
      // why "TOOLS:Setup.EXE" also ends as tools/setup.exe.
      EXPECT_EQ(PLTheadlessOpened()[0], dir + "/" + c.opened);
    } else {
      EXPECT_TRUE(PLTheadlessOpened().empty()) << c.command;
    }
    ASSERT_EQ(run.boxes.size(), ok ? 0u : 1u) << c.command;
    if (!ok) {
      EXPECT_EQ(run.boxes[0].text, "SCRcomShellExit:ExeFile nothing!!");
    }
    EXPECT_EQ(RegArea[100], 3) << c.command;  // the script went on after the restart
    EXPECT_EQ(upAfter, 1u);
    EXPECT_EQ(run.exitCode, uint32_t(APP_EXIT_NORMAL));
  }
}

}  // namespace
