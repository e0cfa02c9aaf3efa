/*
 * Checks the file layer from name to bytes: how a game path is matched to a file on disk, which
 * root answers, what a read or write reports, and what is left on disk after a failure. Most tests
 * place files directly in the game folder or the secondary root, then go through the FIL functions
 * by name. They share global state: FileError holds the outcome of the last call, and LastOpenRoot
 * tells which root answered. The last two tests need no folders and check path splitting and the
 * heap call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "files/fileio.h"
#include "game_dir.h"
#include "platform/lock.h"

using FileLayer = GameDir;

// Length 0 means up to the end, and a length past the end is cut: offset 4 with length 100 gives
// the 6 bytes left of 10. An offset past the end, 12 here, gives empty content and no error.
TEST_F(FileLayer, LoadsLooseFilesWithRanges) {
  put("data.txt", "0123456789");
  struct Case {
    uint32_t offset, length;
    const char* want;
  } cases[] = {{0, 0, "0123456789"}, {4, 0, "456789"}, {4, 3, "456"}, {4, 100, "456789"}, {12, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(load("data.txt", c.offset, c.length), c.want) << c.offset << "," << c.length;
  EXPECT_EQ(FileError, 0u);
  EXPECT_EQ(load("missing.txt"), "<error 32>");
}

TEST_F(FileLayer, LoadedBufferIsZeroFilledAndSized) {
  put("empty.bin", "");
  uint32_t size = 99;
  uint8_t* data = FILload("empty.bin", &size, 0, 0);
  // An empty file still gives a block, so null can stand for failure; the block has to be freed
  // like any other.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  FILfree(data);
}

// Doubled separators and "." are dropped, and ".." takes back the folder before it, even "x",
// which does not exist on disk.
TEST_F(FileLayer, NamesMapCaseBlindAcrossSeparators) {
  put("Graph/Sub/BG01.bmp", "pic");
  for (const char* name : {"Graph\\Sub\\BG01.bmp", "graph\\sub\\bg01.BMP", "GRAPH/SUB/bg01.bmp", "Graph\\\\Sub\\.\\bg01.bmp",
                           "Graph\\x\\..\\Sub\\bg01.bmp"})
    EXPECT_EQ(load(name), "pic") << name;
}

// ".." is allowed while the path stays inside, so the refusal depends on where the path ends up,
// not on the dots.
TEST_F(FileLayer, NamesLeavingTheGameFolderAreRefused) {
  // The file really exists beside the game folder, so an error below comes from the path check and
  // not from a missing file.
  put(game.parent_path(), "outside.txt", {'x'});
  std::string absolute = (game.parent_path() / "outside.txt").string();
  for (const char* name : {"..\\outside.txt", "Graph\\..\\..\\outside.txt", "C:\\outside.txt", "\\outside.txt",
                           absolute.c_str()})
    EXPECT_EQ(load(name), "<error 32>") << name;
  EXPECT_FALSE(FILexists("../outside.txt"));
}

TEST_F(FileLayer, Cp932NamesFoundAsUtf8OrRawBytes) {
  // "表" is 0x95 0x5C in CP932: its trail byte is '\', which must not split the name.
  const std::string cp932 = "\x95\x5C" "a.txt";
  put("\xE8\xA1\xA8" "A.txt", "utf8");  // the same name stored as UTF-8, other case
  EXPECT_EQ(load(cp932.c_str()), "utf8");
  put("dir/" + std::string("\x82\xA0") + ".txt", "raw");  // "あ" stored as raw CP932 bytes
  EXPECT_EQ(load("DIR\\\x82\xA0.TXT"), "raw");
  const std::string folder = "\x95\x5C\\b.txt";  // a folder whose name ends in the trail byte 0x5C
  put("\xE8\xA1\xA8/b.txt", "inside");
  EXPECT_EQ(load(folder.c_str()), "inside");
}

// The game folder reports as root -1 and the secondary root as 0. An empty path switches the
// secondary root off.
TEST_F(FileLayer, SecondaryRootIsSearchedAfterTheGameFolder) {
  put(second, "both.txt", {'2'});
  put(second, "only.txt", {'2'});
  put("both.txt", "1");
  EXPECT_EQ(load("both.txt"), "1");
  EXPECT_EQ(LastOpenRoot, -1);
  EXPECT_EQ(load("only.txt"), "2");
  EXPECT_EQ(LastOpenRoot, 0);
  FILsetSecondaryRoot("");
  EXPECT_EQ(load("only.txt"), "<error 32>");
}

// The failed first load may leave a folder listing behind; a miss must not hide a file that
// appears afterwards.
TEST_F(FileLayer, ListingsSeeFilesAddedLater) {
  EXPECT_EQ(load("late.txt"), "<error 32>");
  put("late.txt", "here");
  EXPECT_EQ(load("LATE.TXT"), "here");
}

TEST_F(FileLayer, ReadIntoNeedsRoom) {
  put("data.txt", "0123456789");
  char buf[16] = {};
  uint32_t size = 77;
  // Ten bytes do not fit into 4, and nothing is copied in part: the buffer stays zero and size
  // stays 77. The caller must look at FileError before using either.
  FILreadInto("data.txt", buf, 4, &size, 0, 0);
  EXPECT_EQ(FileError, FIL_ERR_MEMORY);
  EXPECT_EQ(size, 77u);
  EXPECT_EQ(buf[0], 0);
  FILreadInto("data.txt", buf, sizeof buf, &size, 2, 3);
  EXPECT_EQ(FileError, 0u);
  EXPECT_EQ(std::string(buf, size), "234");
  FILreadInto("nothing", buf, sizeof buf, &size, 0, 0);
  EXPECT_EQ(FileError, FIL_ERR_NOT_FOUND);
  // Still the 3 from the read before, as a failed read does not touch size.
  EXPECT_EQ(size, 3u);
}

TEST_F(FileLayer, WriteReplacesTheFileWhole) {
  put("Save/keep.dat", "old");
  // The name finds the existing keep.dat in another case, so the write replaces that file. A
  // second file beside it would show in the count of entries below.
  FILwrite("save\\KEEP.dat", "new data", 8);
  EXPECT_EQ(FileError, 0u);
  EXPECT_EQ(slurp(game / "Save" / "keep.dat"), "new data");
  EXPECT_EQ(load("Save\\keep.dat"), "new data");  // the listing was refreshed by the write
  FILwrite("fresh.dat", "x", 1);
  EXPECT_EQ(load("FRESH.DAT"), "x");
  size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(game / "Save")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

// A denied write falls back to the secondary root, and later loads must find the new file there.
// With that root switched off nothing can take the write, and it ends as a create error.
TEST_F(FileLayer, ReadOnlyGameFolderWritesToTheSecondaryRoot) {
  put("Save/slot.dat", "shipped");
  PLTsetWriteFault(PLT_FAULT_DENIED);
  FILwrite("Save\\Slot.dat", "mine", 4);
  EXPECT_EQ(FileError, 0u);
  EXPECT_EQ(slurp(game / "Save" / "slot.dat"), "shipped");
  // The name is spelt as the caller gave it, "Slot.dat", as this root had no file to match.
  EXPECT_EQ(slurp(second / "Save" / "Slot.dat"), "mine");  // the root and its folders are made
  FILwrite("new.dat", "n", 1);
  EXPECT_EQ(load("new.dat"), "n");
  EXPECT_EQ(LastOpenRoot, 0);
  FILsetSecondaryRoot("");
  FILwrite("other.dat", "n", 1);
  EXPECT_EQ(FileError, FIL_ERR_CREATE);
}

// Folders are not made in the game folder, and a missing one does not send the write to the
// secondary root as a denied one does. A path leaving the game folder fails with the same error.
TEST_F(FileLayer, WriteToAMissingFolderFailsWithCreateError) {
  FILwrite("NoSuchFolder\\a.dat", "x", 1);
  EXPECT_EQ(FileError, FIL_ERR_CREATE);
  EXPECT_FALSE(std::filesystem::exists(game / "NoSuchFolder"));
  FILwrite("..\\escape.dat", "x", 1);
  EXPECT_EQ(FileError, FIL_ERR_CREATE);
}

// The new content goes to a temporary file that is renamed over the target at the end, so a fault
// at any of the four steps leaves "previous" readable. A failure to create has its own error;
// write, sync and rename share FIL_ERR_WRITE.
TEST_F(FileLayer, FailedWriteLeavesTheOldFileIntact) {
  put("Mivo_gbl.dat", "previous");
  struct Case {
    int fault;
    uint32_t error;
  } cases[] = {{PLT_FAULT_CREATE, FIL_ERR_CREATE}, {PLT_FAULT_WRITE, FIL_ERR_WRITE}, {PLT_FAULT_SYNC, FIL_ERR_WRITE},
               {PLT_FAULT_RENAME, FIL_ERR_WRITE}};
  for (const Case& c : cases) {
    PLTsetWriteFault(c.fault);
    FILwrite("Mivo_gbl.dat", "half-written replacement", 24);
    EXPECT_EQ(FileError, c.error) << c.fault;
    EXPECT_EQ(slurp(game / "Mivo_gbl.dat"), "previous") << c.fault;
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(game)) entries += e.is_regular_file();
    // One entry means that the temporary file was removed after the failure too.
    EXPECT_EQ(entries, 1u) << c.fault;
  }
}

// An interrupted write leaves its temporary file beside the target. While this process holds the
// single-instance lock no write of another copy can be under way, so the engine's own temporaries in a
// folder it writes to go, under both roots; nothing else does.
TEST_F(FileLayer, TemporariesOfInterruptedWritesGoWhileTheLockIsHeld) {
  // The pattern is ".mivo-" and exactly six letters or digits: "short" has 5 characters and
  // "Ab3xZ90" has 7, so both stay.
  const std::vector<std::filesystem::path> ours = {game / ".mivo-Ab3xZ9", game / "Save" / ".mivo-000000",
                                                   second / "Save" / ".mivo-QqQqQq"};
  const std::vector<std::filesystem::path> others = {
      game / ".mivo-short",          game / ".mivo-Ab3xZ90",         game / "x.mivo-AAAAAA",
      game / ".MIVO-ABCDEF",         game / "Save" / ".mivo-A_b-c!", game / "Save" / ".mivo-ABCDEF.dat",
      game / "Save" / "Mivo_s00.dat", game / "Other" / ".mivo-ZZZZZZ",  // a folder no write went to
      game / ".mivo-DIRDIR" / "inside",                                 // a folder of that name stays whole
  };
  for (const auto& p : ours) put(p.parent_path(), p.filename().string(), {'t'});
  for (const auto& p : others) put(p.parent_path(), p.filename().string(), {'k'});
  // The name fits the pattern, but it is a link and not a regular file, so neither it nor its
  // target may go.
  std::filesystem::create_symlink(game / "Save" / "Mivo_s00.dat", game / ".mivo-LINKED");
  EXPECT_EQ(FILremoveTemporaries(""), 0);  // the lock is not held: another copy may be writing
  EXPECT_EQ(FILremoveTemporaries("Save"), 0);
  for (const auto& p : ours) EXPECT_TRUE(std::filesystem::exists(p)) << p;

  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string keep = runtime ? runtime : "";
  setenv("XDG_RUNTIME_DIR", game.parent_path().c_str(), 1);  // the lock file goes with the test's folders
  ASSERT_TRUE(PLTlockInstance("TALVERO_GAMES_CLASS"));
  // An unset variable is not the same as an empty one, so it is removed again if it was not there
  // before.
  runtime ? setenv("XDG_RUNTIME_DIR", keep.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
  // Counts the files removed in the folder named, without going into its subfolders: one here,
  // then two for "save", one under either root.
  EXPECT_EQ(FILremoveTemporaries(""), 1);
  EXPECT_EQ(FILremoveTemporaries("save"), 2);  // names match case-blind, as every name does
  EXPECT_EQ(FILremoveTemporaries("NoSuchFolder"), 0);
  PLTunlockInstance();
  for (const auto& p : ours) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  for (const auto& p : others) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  EXPECT_TRUE(std::filesystem::is_symlink(game / ".mivo-LINKED"));
  EXPECT_TRUE(std::filesystem::exists(game / "Save" / "Mivo_s00.dat"));
}

// The last dot counts, but one in a folder name does not: "a.b\c" has no extension. Where there is
// none the result is an empty string, not null.
TEST(FilePaths, ExtensionAndFileName) {
  struct Case {
    const char* path;
    const char* ext;
    const char* file;
  } cases[] = {
      {"Graph\\bg01.BMP", "BMP", "bg01.BMP"}, {"name.vqs", "vqs", "name.vqs"}, {"a.b\\c", "", "c"},
      {"file.", "", "file."},                {"C:dir\\x.y.z", "z", "x.y.z"}, {"noext", "", "noext"},
      {"dir\\\x95\x5C.txt", "txt", "\x95\x5C.txt"},  // the trail byte '\' is not a separator
      {"\x95\x5C", "", "\x95\x5C"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(FILfindExtension(c.path), c.ext) << c.path;
    EXPECT_STREQ(FILfindFileName(c.path), c.file) << c.path;
  }
}

TEST(FileHeap, ReallocMovesAndZeroFills) {
  // A null block with old size 0 makes this a plain allocation.
  char* block = static_cast<char*>(FILrealloc(0, nullptr, 0, 3));
  std::memcpy(block, "abc", 3);
  // The result must replace the old pointer, as the block may have moved. With the flag the two
  // bytes past the old size of 3 are zero.
  block = static_cast<char*>(FILrealloc(FIL_HEAP_ZERO_MEMORY, block, 3, 5));
  ASSERT_NE(block, nullptr);
  // The length is given because a string built from the literal alone would end at the first zero
  // byte.
  EXPECT_EQ(std::string(block, 5), std::string("abc\0\0", 5));
  FILfree(block);
}
