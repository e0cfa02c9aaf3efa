#include <gtest/gtest.h>

#include <cstring>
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
