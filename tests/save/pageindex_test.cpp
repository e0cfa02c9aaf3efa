/*
 * Checks how the index from page number to script file, text offset and attribute word is filled
 * and queried. A direct scan of script text covers the parsing rules; IPageInit then either scans
 * the registered scripts or takes a ready-made PageInfo file instead. The fixture writes real
 * files into a temporary game folder and resets the file, script and save state around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "platform/files.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/interp.h"
#include "support/runner.h"
#include "support/script_files.h"

namespace {

class PageIndexTest : public ::testing::Test {
 protected:
  std::string game;

  void SetUp() override {
    game = MivoTempDir();
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    SCRreset();
    SCRunbindAll();
    SAVbindCommands();
    SAVreset();
  }
  void TearDown() override {
    SAVreset();
    SCRreset();
    FILreset();
  }
  // Remembered folder listings are dropped after the write, so that the next lookup sees the new
  // or changed file.
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(game + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    PLTforgetListings();
  }
  void command(const std::string& line) {
    MivoRunCommand(line);
  }
};

}  // namespace

TEST_F(PageIndexTest, ScanSkipsCommentsMessageBlocksAndTheFileEnd) {
  const std::string text =
      "; IPageStart 1\n"
      "  // IPageStart 2\n"
      "IPageStart 3, 0x10001\n"
      "{ text IPageStart 4 \x83\x7D }\n"  // a trail byte '}' does not close the block
      "ipagestart 5\n"
      "IPageStart 32000\n"
      "#FileEnd\n"
      "IPageStart 6\n";
  // The 9 is an arbitrary file id that marks what this scan found; pages it skipped keep 0, which
  // means not indexed. A start without a second argument gets attribute 0, and 32000 is the first
  // page number past the tables.
  HISscanPages(text.c_str(), 9);
  EXPECT_EQ(PageIndex.file[1], 0u);
  EXPECT_EQ(PageIndex.file[2], 0u);
  EXPECT_EQ(PageIndex.file[3], 9u);
  EXPECT_EQ(PageIndex.offset[3], text.find("IPageStart 3"));
  EXPECT_EQ(PageIndex.attr[3], 0x10001u);
  EXPECT_EQ(PageIndex.file[4], 0u);
  EXPECT_EQ(PageIndex.file[5], 9u);
  EXPECT_EQ(PageIndex.attr[5], 0u);
  EXPECT_EQ(PageIndex.file[6], 0u);
  uint32_t attr = 0;
  EXPECT_EQ(HISgetPagePos(3, &attr), text.find("IPageStart 3"));
  EXPECT_EQ(attr, 0x10001u);
  EXPECT_EQ(HISgetPagePos(32000, &attr), 0u);
}

TEST_F(PageIndexTest, IPageInitScansRegisteredScriptsAndDropsWhatItLoaded) {
  put("a.vqs", "IPageStart 10, 2\nWait 1\n");
  put("b.vqs", "\n\nIPageStart 11\n");
  put("c.bmp", "IPageStart 12\n");  // not a script
  command("IFileSet 0, \"a.vqs\"");
  command("IFileSet 1, \"c.bmp\"");
  command("IFileSet 2, \"missing.vqs\"");  // skipped silently
  command("IFileSet 3, \"B.VQS\"");
  command("IPageInit");
  EXPECT_EQ(PageIndex.file[10], 1u);
  EXPECT_EQ(PageIndex.attr[10], 2u);
  // File ids are slot plus one, so B.VQS in slot 3 has id 4. Its page start follows two line
  // breaks, hence offset 2.
  EXPECT_EQ(PageIndex.file[11], 4u);
  EXPECT_EQ(PageIndex.offset[11], 2u);
  EXPECT_EQ(PageIndex.file[12], 0u);
  EXPECT_STREQ(HISgetIFileName(PageIndex.file[11]), "B.VQS");
  EXPECT_LT(SCRfindSlot("a.vqs"), 0);  // loaded for the scan only
}

TEST_F(PageIndexTest, PageInfoWinsWhenItHasTheRightSize) {
  put("a.vqs", "IPageStart 10\n");
  command("IFileSet 0, \"a.vqs\"");
  std::vector<char> info(sizeof(PageInfoFile));
  const uint32_t id = 7, offset = 99, attr = 3;
  // After 8 leading bytes come three tables of 32000 four-byte entries, for file id, offset and
  // attribute. They start at 8, 128008 and 256008, and page 20 lies 80 bytes into each.
  std::memcpy(info.data() + 8 + 4 * 20, &id, 4);
  std::memcpy(info.data() + 128008 + 4 * 20, &offset, 4);
  std::memcpy(info.data() + 256008 + 4 * 20, &attr, 4);
  put("PageInfo", std::string(info.data(), info.size() - 1));  // one byte short: the scan runs
  command("IPageInit");
  EXPECT_EQ(PageIndex.file[10], 1u);
  EXPECT_EQ(PageIndex.file[20], 0u);
  put("PageInfo", std::string(info.data(), info.size()));
  command("IPageInit");
  // Page 10 exists only in the script, so the 0 shows that PageInfo replaces the scan and is not
  // merged with it.
  EXPECT_EQ(PageIndex.file[10], 0u);
  EXPECT_EQ(PageIndex.file[20], 7u);
  EXPECT_EQ(HISgetPagePos(20, nullptr), 99u);
  EXPECT_EQ(PageIndex.attr[20], 3u);
}
