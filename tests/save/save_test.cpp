#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"
#include "platform/files.h"
#include "save/ifile.h"
#include "save/save.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "support/runner.h"
#include "support/script_files.h"

namespace {

namespace fs = std::filesystem;

class Save : public ::testing::Test {
 protected:
  fs::path game;

  void SetUp() override {
    game = MivoTempDir();
    FILreset();
    FILresetScramble();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    SCRreset();
    SCRunbindAll();
    SAVbindCommands();
    SAVreset();
  }
  void TearDown() override {
    PLTsetWriteFault(PLT_FAULT_NONE);
    EngineMode = 0;
    ReplayTask = nullptr;
    ScrCurTask = nullptr;
    SAVreset();
    FILreset();
  }

  // Runs one command line through its bound handler.
  void command(const std::string& line) {
    MivoRunCommand(line);
  }

  fs::path globalFile() const { return game / "Mivo_gbl.dat"; }
  std::vector<uint8_t> fileBytes() const {
    std::ifstream in(globalFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void putFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream(globalFile(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    PLTforgetListings();
  }
  void forgetFile() const {
    fs::remove(globalFile());
    PLTforgetListings();
  }
  // A file written with some state, then the state changed back to the start-up defaults.
  std::vector<uint8_t> savedImage() {
    SAVsetGblFlag(5);
    SAVsetGblFlag(1023);
    SAVsetGblValue(1279, -7);
    SAVmarkPageRead(31999);
    ChoiceRecords[255] = {42, 0x10003};
    command("ISaveGbl");  // the switch was off: only turns it on
    EXPECT_FALSE(fs::exists(globalFile()));
    EXPECT_EQ(SAVwriteGlobal(), 1);
    return fileBytes();
  }
};

}  // namespace

TEST_F(Save, GlobalFileRoundTrip) {
  std::vector<uint8_t> image = savedImage();
  ASSERT_EQ(image.size(), sizeof(GlobalDataFile));
  // Only the date and magic are scrambled; the tables follow plain.
  GlobalDataFile f;
  std::memcpy(&f, image.data(), sizeof f);
  EXPECT_EQ(f.flags[0], 1u << 5);
  EXPECT_EQ(f.flags[31], 1u << 31);
  EXPECT_EQ(f.values[1279], uint32_t(-7));
  EXPECT_EQ(f.readPages[999], 1u << 31);
  EXPECT_EQ(f.choices[255].choices, 0x10003u);
  uint32_t n = 28;
  ASSERT_EQ(FILunscramble(f.header, &n), 1);
  EXPECT_EQ(n, 20u);
  EXPECT_EQ(std::memcmp(f.header + 12, "MivoG100", 8), 0);
  EXPECT_GE(f.header[0] | f.header[1] << 8, 2000);  // the year of writing

  SAVreset();
  EXPECT_EQ(SAVreadGlobal(), 1);
  EXPECT_EQ(SAVtestGblFlag(5), 1);
  EXPECT_EQ(SAVtestGblFlag(1023), 1);
  EXPECT_EQ(SAVtestGblFlag(6), 0);
  EXPECT_EQ(SAVgetGblValue(1279), -7);
  EXPECT_EQ(SAVisPageRead(31999), 1);
  EXPECT_EQ(ChoiceRecords[255].page, 42u);
}

TEST_F(Save, BadGlobalFileKeepsTables) {
  std::vector<uint8_t> good = savedImage();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1), longer = good, badTrailer = good, badMagic = good;
  longer.push_back(0);
  badTrailer[21] ^= 1;  // the stored length
  badMagic[13] ^= 0x40;
  // A forged header: the right magic under another scrambler key.
  std::vector<uint8_t> forged = good;
  uint8_t header[28] = {};
  std::memcpy(header + 12, "MivoG100", 8);
  uint32_t n = 20;
  const uint32_t key = ScrambleKey;
  ScrambleKey = key + 1;
  ASSERT_EQ(FILscramble(header, &n, sizeof header), 1);
  ScrambleKey = key;
  std::memcpy(forged.data(), header, sizeof header);
  const Case cases[] = {{"short", shorter}, {"long", longer}, {"trailer", badTrailer},
                        {"magic", badMagic}, {"other key", forged}, {"empty", {}}};
  for (const Case& c : cases) {
    SAVreset();
    SAVsetGblValue(8, 2);
    putFile(c.bytes);
    EXPECT_EQ(SAVreadGlobal(), 0) << c.what;
    EXPECT_EQ(SAVgetGblValue(8), 2) << c.what;
    EXPECT_EQ(SAVtestGblFlag(5), 0) << c.what;
    EXPECT_EQ(SAVgetGblValue(1279), 0) << c.what;
  }
  forgetFile();
  EXPECT_EQ(SAVreadGlobal(), 0);  // missing
  EXPECT_EQ(SAVgetGblValue(8), 2);
}

TEST_F(Save, MagicFollowsTheGlobalNames) {
  savedImage();
  SAVreset();
  command("IFNameSet 0, \"Sub\", \"Mivo_gbl\", \"dat\", \"MivoG200\"");
  EXPECT_EQ(SAVreadGlobal(), 0);  // written under the old magic; the folder takes no part
  command("IFNameSet 0, \"\", \"Mivo_gbl\", \"dat\", \"MivoG100\"");
  EXPECT_EQ(SAVreadGlobal(), 1);
}

TEST_F(Save, RewriteOnlyOnChangeOnceSwitchedOn) {
  SAVsetGblFlag(3);  // the switch is off: memory only
  EXPECT_FALSE(fs::exists(globalFile()));
  command("ILoadGbl");  // nothing to read, but the switch is on now
  EXPECT_EQ(SAVtestGblFlag(3), 1);
  EXPECT_FALSE(fs::exists(globalFile()));

  struct Case {
    const char* what;
    void (*change)();
    bool writes;
  } cases[] = {
      {"set flag", [] { SAVsetGblFlag(7); }, true},
      {"set flag again", [] { SAVsetGblFlag(7); }, false},
      {"clear flag", [] { SAVclearGblFlag(7); }, true},
      {"clear clear flag", [] { SAVclearGblFlag(7); }, false},
      {"value", [] { SAVsetGblValue(9, 1); }, true},
      {"same value", [] { SAVsetGblValue(9, 1); }, false},
      {"page", [] { SAVmarkPageRead(12); }, true},
      {"page again", [] { SAVmarkPageRead(12); }, false},
      {"flag out of range", [] { SAVsetGblFlag(1024); }, false},
      {"value out of range", [] { SAVsetGblValue(-1, 5); }, false},
      {"page out of range", [] { SAVmarkPageRead(32000); }, false},
  };
  for (const Case& c : cases) {
    forgetFile();
    c.change();
    EXPECT_EQ(fs::exists(globalFile()), c.writes) << c.what;
  }
  ASSERT_EQ(SAVwriteGlobal(), 1);
  SAVreset();
  ASSERT_EQ(SAVreadGlobal(), 1);
  EXPECT_EQ(SAVtestGblFlag(3), 1);
  EXPECT_EQ(SAVgetGblValue(9), 1);
  EXPECT_EQ(SAVisPageRead(12), 1);
  EXPECT_EQ(SAVtestGblFlag(1024), 0);
  EXPECT_EQ(SAVgetGblValue(-1), 0);
}

TEST_F(Save, FailedWriteKeepsOldFileAndSaysSo) {
  command("ISaveGbl");
  SAVsetGblFlag(1);
  std::vector<uint8_t> before = fileBytes();
  ASSERT_EQ(before.size(), sizeof(GlobalDataFile));
  PLTsetWriteFault(PLT_FAULT_WRITE);
  SAVsetGblFlag(2);
  EXPECT_EQ(FileError, FIL_ERR_WRITE);
  EXPECT_EQ(SAVwriteGlobal(), 0);
  PLTsetWriteFault(PLT_FAULT_NONE);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(SAVtestGblFlag(2), 1);  // the change itself is kept
}

TEST_F(Save, FlagAndValueCommands) {
  command("IGblFlgSet 5");
  EXPECT_EQ(SAVtestGblFlag(5), 1);
  command("IGblFlgGet 100, 5");
  EXPECT_EQ(RegArea[100], 1);
  command("IGblFlgSet 5, 0");
  EXPECT_EQ(SAVtestGblFlag(5), 0);
  command("IGblFlgSet 6, 3");
  command("IGblFlgMsk 6");
  EXPECT_EQ(SAVtestGblFlag(6), 0);
  command("IGblFlgGet 100, 6");
  EXPECT_EQ(RegArea[100], 0);

  RegArea[200] = 11, RegArea[201] = 22, RegArea[202] = 33;
  command("IGblValSet 1278, 200, 3");  // the third value is past the table
  EXPECT_EQ(SAVgetGblValue(1278), 11);
  EXPECT_EQ(SAVgetGblValue(1279), 22);
  command("IGblValGet 300, 1277, 4");
  EXPECT_EQ(RegArea[300], 0);
  EXPECT_EQ(RegArea[301], 11);
  EXPECT_EQ(RegArea[302], 22);
  EXPECT_EQ(RegArea[303], 0);  // value 1280 reads 0
  // Far-off indexes and counts touch nothing outside the tables and do not run away.
  command("IGblValGet 4048, 1278, 2147483647");
  EXPECT_EQ(RegArea[4048], 11);
  EXPECT_EQ(RegArea[4049], 22);
  command("IGblValSet -2147483647, 0, 2147483647");
  EXPECT_EQ(SAVgetGblValue(0), 0);  // registers below 0 are none
  command("IGblValGet -2147483647, 1278, 2147483647");
}

TEST_F(Save, ReplayGuardStopsCommands) {
  Cell* task = CellTable[SCR_MAIN_TASK];
  ASSERT_NE(task, nullptr);
  EngineMode |= ENG_REPLAY;
  ReplayTask = ScrCurTask = task;
  command("IGblFlgSet 9");
  command("ISaveGbl");
  EXPECT_EQ(SAVtestGblFlag(9), 0);
  EXPECT_EQ(GblRewrite, 0u);
  ReplayTask = nullptr;  // another task replays: this one acts
  command("IGblFlgSet 9");
  EXPECT_EQ(SAVtestGblFlag(9), 1);
}

TEST_F(Save, PathsOfTheThreeKinds) {
  struct Case {
    int32_t kind;
    const char* path;
    const char* magic;
  } defaults[] = {
      {-1, "Mivo_gbl.dat", "MivoG100"}, {5, "Save\\Mivo_s05.dat", "MivoS100"},
      {0x1FF, "Save\\Mivo_sFF.dat", "MivoS100"}, {-2, "Save\\Mivo_sFE.dat", "MivoS100"},
      {0x10003, "03.", ""},
  };
  for (const Case& c : defaults) {
    char path[SAV_PATH_CAP];
    uint8_t magic[8], want[8] = {};
    std::memcpy(want, c.magic, std::strlen(c.magic));
    SAVmakePath(path, magic, c.kind);
    EXPECT_STREQ(path, c.path) << c.kind;
    EXPECT_EQ(std::memcmp(magic, want, 8), 0) << c.kind;
  }
  char path[SAV_PATH_CAP];
  command("IFNameSet 1, \"\", \"Mivo_s\", \"dat\", \"MivoS100\"");
  SAVmakePath(path, nullptr, 10);
  EXPECT_STREQ(path, "Mivo_s0A.dat");  // no leading backslash
  command("IFNameSet 1, \"Data\\\", \"s\", \"long\", \"MAGIC-TOO-LONG\"");
  SAVmakePath(path, nullptr, 1);
  EXPECT_STREQ(path, "Data\\s01.lon");  // a folder ending in '\' gets no second one; the extension is cut
  EXPECT_EQ(std::memcmp(SaveKind[SAV_KIND_SLOT].magic, "MAGIC-TO", 8), 0);
  command("IFNameSet 1, \"\x95\x5C\", \"s\", \"dat\", \"m\"");  // the folder ends in a trail byte 0x5C
  SAVmakePath(path, nullptr, 2);
  EXPECT_STREQ(path, "\x95\x5C\\s02.dat");
  command("IFNameSet 2, \"Ring\", \"mem\", \"history\", \"R\"");
  SAVmakePath(path, nullptr, 0x10000);
  EXPECT_STREQ(path, "Ring\\mem00.history");
  command("IFNameSet 0, \"Sub\", \"g\", \"\x82\xA0\x82\xA0\", \"G\"");  // cut before a half character
  SAVmakePath(path, nullptr, -1);
  EXPECT_STREQ(path, "g.\x82\xA0");
  command("IFNameSet 3, \"x\", \"y\", \"z\", \"w\"");  // no such kind
  EXPECT_STREQ(SaveKind[SAV_KIND_CUSTOM].base, "mem");
}

TEST_F(Save, IFileRegistry) {
  command("IFileSet 4, \"main.vqs\", 3, 1, 2, 3, 4, 5, 6, 7, \"first\", \"second\"");
  command("IFileSet 9, \"bg01.bmp\", 5, 0, , , , , , , , \"b\"");
  command("IFileSet 2, \"bgm.ogg\", 3, 2");
  EXPECT_EQ(IFile[0].id, 5u);
  EXPECT_STREQ(HISgetIFileName(5), "main.vqs");
  EXPECT_STREQ(HISgetIFileName(10), "bg01.bmp");
  EXPECT_EQ(HISgetIFileName(0), nullptr);
  EXPECT_STREQ(IFile[1].texts[0], "");
  EXPECT_STREQ(IFile[1].texts[1], "b");

  struct Case {
    const char* cmd;
    int32_t count;
  } counts[] = {
      {"IFileNum 10, 0", 3},
      {"IFileNum 10, 0x100, 3", 1},            // first value not 3
      {"IFileNum 10, 0x1, 3", 2},              // first value 3
      {"IFileNum 10, 0x20000, 0, 1", 2},       // second value >= 1 (signed)
      {"IFileNum 10, 0x2000000, 0, 3", 2},     // second value AND 3 not 0
      {"IFileNum 10, 0x3, 3, 2", 1},           // both tests
  };
  for (const Case& c : counts) {
    RegArea[10] = -1;
    command(c.cmd);
    EXPECT_EQ(RegArea[10], c.count) << c.cmd;
  }
  command("IFileVal 20, 1, 0x1, 3");  // the second slot with first value 3: bgm.ogg
  EXPECT_EQ(RegArea[20], 3);
  EXPECT_EQ(RegArea[21], 2);
  RegArea[30] = 77;
  command("IFileVal 30, 2, 0x1, 3");  // no third passing slot
  EXPECT_EQ(RegArea[30], 77);
  command("IFileVal 4046, 0");  // registers past the end are skipped
  EXPECT_EQ(RegArea[4049], 3);

  command("IFileStr 40, 0, 1");
  char text[64];
  SCRcopyRegText(40, text, sizeof text);
  EXPECT_STREQ(text, "second");
  RegArea[4049] = 5;
  command("IFileStr 4049, 0, 1");  // "second" needs two registers: none below 4050
  EXPECT_EQ(RegArea[4049], 5);

  command("IFileReset 4");
  EXPECT_EQ(HISgetIFileName(5), nullptr);
  command("IFileSet 6, \"other.vqs\", 8");  // into the freed lowest slot, keeping what it held
  EXPECT_EQ(IFile[0].id, 7u);
  EXPECT_EQ(IFile[0].values[0], 8);
  EXPECT_EQ(IFile[0].values[7], 7);
  EXPECT_STREQ(IFile[0].texts[1], "second");
  command("IFileReset -1");
  command("IFileNum 10, 0");
  EXPECT_EQ(RegArea[10], 0);
}

TEST_F(Save, IFileRegistryHoldsAtMost1024) {
  for (int i = 0; i < SAV_IFILE_SLOTS; ++i) command("IFileSet " + std::to_string(i) + ", \"f.bmp\"");
  command("IFileSet 5000, \"extra.bmp\", 1");
  EXPECT_EQ(HISgetIFileName(5001), nullptr);
  command("IFileNum 10, 0");
  EXPECT_EQ(RegArea[10], SAV_IFILE_SLOTS);
  command("IFileSet 1, \"a-name-longer-than-thirty-one-bytes.vqs\"");  // still full
  command("IFileReset 3");
  command("IFileSet 1, \"a-name-longer-than-thirty-one-bytes.vqs\"");
  EXPECT_STREQ(IFile[3].name, "a-name-longer-than-thirty-one-b");
}

TEST_F(Save, TheSecondaryRootCopyIsReadFirst) {
  savedImage();  // the game folder's copy: flag 5 set
  const fs::path second = game / "second";
  FILsetSecondaryRoot(second.c_str());
  SAVclearGblFlag(5);
  PLTsetWriteFault(PLT_FAULT_DENIED);  // the game folder refuses the new file
  SAVsetGblFlag(6);
  PLTsetWriteFault(PLT_FAULT_NONE);
  ASSERT_TRUE(fs::exists(second / "Mivo_gbl.dat"));
  SAVreset();
  ASSERT_EQ(SAVreadGlobal(), 1);
  EXPECT_EQ(SAVtestGblFlag(5), 0);
  EXPECT_EQ(SAVtestGblFlag(6), 1);
  fs::resize_file(second / "Mivo_gbl.dat", 100);  // a damaged newer copy is refused, not passed over
  SAVreset();
  EXPECT_EQ(SAVreadGlobal(), 0);
}

// A read takes the copy where the next write goes, and that follows the last write attempt on the game
// folder: while it refuses writes the secondary root holds the newer file; once it takes them again, the
// write there drops the secondary copy, so that copy can never shadow a later save.
TEST_F(Save, ReadsFollowWhereTheLastWriteWent) {
  const fs::path second = MivoTempDir();
  FILsetSecondaryRoot(second.c_str());
  struct Step {
    int fault;
    int32_t value;
    bool secondaryCopy;
  } steps[] = {
      {PLT_FAULT_NONE, 100, false},
      {PLT_FAULT_DENIED, 1, true},  // refused
      {PLT_FAULT_NONE, 2, false},   // accepted again
      {PLT_FAULT_DENIED, 3, true},  // refused again
  };
  for (const Step& s : steps) {
    PLTsetWriteFault(s.fault);
    GblRewrite = 1;
    SAVsetGblValue(1, s.value);
    PLTsetWriteFault(PLT_FAULT_NONE);  // the outcome of the write governs, not the fault in force
    EXPECT_EQ(fs::exists(second / "Mivo_gbl.dat"), s.secondaryCopy) << s.value;
    SAVreset();
    ASSERT_EQ(SAVreadGlobal(), 1) << s.value;
    EXPECT_EQ(SAVgetGblValue(1), s.value);
  }
  // Before any write a probe of the game folder decides: the game folder holds 2, the secondary root 3.
  struct Probe {
    int fault;
    int32_t value;
  } probes[] = {{PLT_FAULT_NONE, 2}, {PLT_FAULT_DENIED, 3}};
  for (const Probe& p : probes) {
    FILreset();
    PLTsetWriteFault(p.fault);
    SAVreset();
    ASSERT_EQ(SAVreadGlobal(), 1) << p.fault;
    EXPECT_EQ(SAVgetGblValue(1), p.value) << p.fault;
  }
}
