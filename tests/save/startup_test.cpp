#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"
#include "save/save.h"
#include "script/regs.h"
#include "shell/app.h"
#include "support/runner.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The file a game wrote overrides start-up's defaults, and once the boot script ran ILoadGbl every
// change is on disk at once.
TEST(SaveStartUp, GlobalFileOverridesDefaultsAndScriptChangesAreWritten) {
  const std::string dir =
      MivoTempGame(":start\n\tILoadGbl\n\tIGblFlgSet 77\n\tIGblValSet 100, 8, 1\n:loop\n\tWait 60\n\tJump \"loop\"\n");
  MivoRunOptions o;
  o.ticks = 3;
  o.setUp = [&] {
    // The game's file, under the key start-up sets: flag 1000 clear, value 8 = 3.
    FILsetProgramDir(dir.c_str());
    FILsetPackKeyMode(FIL_KEY_GIVEN);
    FILmakePackKey(FILstartupKeyValue);
    SAVreset();
    SAVsetGblValue(8, 3);
    SAVsetGblValue(9, 1);
    GblRewrite = 1;
    ASSERT_EQ(SAVwriteGlobal(), 1);
    SAVreset();
  };
  bool checked = false;
  o.beforeTick = [&](int tick) {
    if (tick != 1) return;
    checked = true;
    EXPECT_EQ(FullScreen, 0u);
    EXPECT_EQ(RegArea[8], 3);
  };
  MivoRunHeadless(dir, o);
  EXPECT_TRUE(checked);
  const std::vector<uint8_t> bytes = readFile(dir + "/Mivo_gbl.dat");
  ASSERT_EQ(bytes.size(), sizeof(GlobalDataFile));
  GlobalDataFile f;
  std::memcpy(&f, bytes.data(), sizeof f);
  EXPECT_EQ(f.flags[77 / 32] >> (77 % 32) & 1, 1u);
  EXPECT_EQ(f.values[100], 3u);  // register 8 as start-up set it from the file
}

// Start-up removes what interrupted writes left, in every folder the engine writes to (the save folder the
// boot script names included), under the game folder and under the secondary root; nothing else.
TEST(SaveStartUp, TemporariesOfInterruptedWritesAreRemoved) {
  namespace fs = std::filesystem;
  const std::string dir =
      MivoTempGame(":start\n\tIFNameSet 1, \"MySaves\", \"s\", \"dat\", \"MivoS100\"\n:loop\n\tWait 60\n\tJump \"loop\"\n");
  const fs::path data = MivoTempDir();
  const fs::path second = data / "mivo" / fs::path(dir).filename();
  const std::vector<fs::path> ours = {fs::path(dir) / ".mivo-a1B2c3", fs::path(dir) / "Save" / ".mivo-zzzzzz",
                                      fs::path(dir) / "MySaves" / ".mivo-Q9q9Q9", second / ".mivo-000000",
                                      second / "Save" / ".mivo-AAAAAA", second / "MySaves" / ".mivo-BBBBBB"};
  const std::vector<fs::path> others = {fs::path(dir) / "Save" / ".mivo-keep", fs::path(dir) / "Graph" / ".mivo-CCCCCC",
                                        second / "MySaves" / "s00.dat"};
  for (const fs::path& p : ours) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "half";
  }
  for (const fs::path& p : others) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "keep";
  }
  const char* home = std::getenv("XDG_DATA_HOME");
  const std::string keep = home ? home : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  MivoRunOptions o;
  o.ticks = 3;
  MivoRunHeadless(dir, o);
  home ? setenv("XDG_DATA_HOME", keep.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  for (const fs::path& p : ours) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : others) EXPECT_TRUE(fs::exists(p)) << p;
}
