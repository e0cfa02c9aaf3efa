/*
 * Runs GetAppInfo and SetAppInfo command lines and checks the registers, the stored items and the
 * window caption. Get takes a register, a count of 4-byte registers and a key; Set takes a key and
 * a register. Each test starts from reset items and the main task as the current one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/appinfo.h"
#include "fixture.h"
#include "script/cell.h"
#include "support/script_files.h"

namespace {

class AppInfo : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    APPappInfoReset();
    ScrCurTask = CellTable[SCR_MAIN_TASK];
    ScrCurTaskId = SCR_MAIN_TASK;
  }
  void command(const std::string& line) {
    MivoRunCommand(line);
  }
  std::string text(int32_t reg) {
    char buf[300];
    SCRcopyRegText(reg, buf, sizeof buf);
    return buf;
  }
  // Static, so that the caption hook's lambda can reach it without a capture.
  static std::string gCaption;
};
std::string AppInfo::gCaption;

}  // namespace

TEST_F(AppInfo, GetCopiesItemsIntoRegisters) {
  command("GetAppInfo 10, 2, 256");
  // Two registers are 8 bytes, which leaves room for seven characters and the terminator.
  EXPECT_EQ(text(10), "%s Ver.");  // the first seven characters
  command("GetAppInfo 30, 1, 258");
  EXPECT_EQ(RegArea[30], 1);
  RegArea[40] = 77;
  for (const char* c : {"GetAppInfo 40, 4, 260", "GetAppInfo -1, 4, 258", "GetAppInfo 40, 0, 258"}) command(c);
  EXPECT_EQ(RegArea[40], 77);  // an unknown key, a negative register, no room: nothing
  // One register has room for 3 bytes and a terminator; the third byte would start another
  // two-byte character, so it is left out.
  APPinfoSetString(512, "\x83\x5C\x83\x5C\x83\x5C\x83\x5C");
  command("GetAppInfo 50, 1, 512");
  EXPECT_EQ(text(50), "\x83\x5C");  // never half a character
}

TEST_F(AppInfo, SetTakesItemsFromRegistersAndRenamesTheWindow) {
  ScrHook.setCaption = [](const char* t) { gCaption = t; };
  gCaption.clear();
  SCRputRegText(100, 16, "New Title", 9);
  command("SetAppInfo 0, 100");
  EXPECT_STREQ(APPinfoString(0), "New Title");
  EXPECT_EQ(gCaption, "New Title");
  RegArea[5] = 3;
  command("SetAppInfo 259, 5");
  EXPECT_EQ(APPinfoNumber(259), 3u);
  gCaption.clear();
  command("SetAppInfo 0, -1");  // nothing stored, the caption set again
  EXPECT_EQ(gCaption, "New Title");
  std::memset(reinterpret_cast<char*>(RegArea) + 200 * 4, 'x', 400);
  command("SetAppInfo 513, 200");
  EXPECT_EQ(std::strlen(APPinfoString(513)), 255u);
}
