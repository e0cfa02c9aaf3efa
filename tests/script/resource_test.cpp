// Scripts and data files read through the file layer from a game folder on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "files/fileio.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

class Resources : public ::testing::Test {
 protected:
  std::filesystem::path game;
  void SetUp() override {
    std::random_device rd;
    game = std::filesystem::temp_directory_path() / ("mivo-script-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(game / "Script");
    std::filesystem::create_directories(game / "Dat");
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    PLTuseHeadless(1);
    PLTheadlessReset();
    SCRreset();
    ScrReadFile = SCRreadResource;
    SCRunbindAll();
    SCRbindCommands();
  }
  void TearDown() override {
    FILreset();
    std::filesystem::remove_all(game);
  }
  void put(const std::string& rel, const std::string& text) {
    std::ofstream(game / rel, std::ios::binary) << text;
  }
};

}  // namespace

TEST_F(Resources, BootScriptIncludesAndDataComeFromTheGameFolder) {
  put("Script/system.vqs", "#include common\n:Start\nRegLoad 10, 1, \"table\"\n@[1] = SHARED;\nWait 1\n");
  put("Script/common.vqs", "#define SHARED 77\n");
  put("Dat/table.dat", "WXYZ");
  ASSERT_EQ(SCRstartMain("system.vqs"), 1);
  EXPECT_EQ(SCRstep(), 0);
  EXPECT_EQ(RegArea[1], 77);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&RegArea[10]), 4), "WXYZ");
  EXPECT_TRUE(PLTheadlessBoxes().empty());
}

// The box names the first place looked in, relative to the game folder, not the last candidate (under
// Script\ or the secondary root).
TEST_F(Resources, AMissingScriptNamesWhereItWasLookedFor) {
  EXPECT_EQ(SCRstartMain("system.vqs"), 0);
  ASSERT_FALSE(PLTheadlessBoxes().empty());
  EXPECT_EQ(PLTheadlessBoxes().back().text, "Script Load Error:[system.vqs]\n");
}
