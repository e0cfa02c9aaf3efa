/*
 * Checks how a resource name and a kind turn into the path of a file in the game folder, the
 * secondary root or a mounted pack. Tests lay out files in fresh folders, call the resolver
 * through the fixture and compare the path, the flags and, where order matters, the candidates
 * seen by a probe hook. The input flags choose between resource names and full disk paths and
 * decide whether a resource search gets a further pass for the secondary root. The candidate list
 * is refilled by each fixture call, while the resolver keeps its own list of places for the miss
 * report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/fpk.h"
#include "files/resolve.h"
#include "game_dir.h"
#include "support/fpk_writer.h"

namespace {

// Kept outside the fixture because the hook is a plain function and has no access to the test
// object.
std::vector<std::string> probes;
// Disk candidates get a "disk:" prefix, so comparing one list of strings checks the names, their
// order and their form together.
void record(const char* candidate, int diskForm) { probes.push_back((diskForm ? "disk:" : "") + std::string(candidate)); }

}  // namespace

class Resolve : public GameDir {
 protected:
  char out[FIL_PATH_MAX] = {};
  // Starts at a value no test expects from a search, so a call that leaves the flags alone can be
  // told from one that stores 0.
  uint32_t flags = 0xDEAD;

  // The base set-up resets the file layer, so the probe is installed after it.
  void SetUp() override {
    GameDir::SetUp();
    probes.clear();
    FILsetResolveProbe(record);
  }
  int resolve(const char* name, const char* kind, uint32_t in = FIL_RESOLVE_DEFAULT) {
    probes.clear();
    return FILresolvePath(out, sizeof out, &flags, name, kind, in);
  }
  // Disk paths keep the root as it was set and join the rest with a backslash, so expected paths
  // are built in the same mixed form.
  std::string M(const std::string& rel) { return FILprogramDir() + std::string("\\") + rel; }
  std::string S(const std::string& rel) { return FILsecondaryRoot() + std::string("\\") + rel; }
};

TEST_F(Resolve, KindTableHasItsRecords) {
  EXPECT_EQ(ResourceKindCount, 42);  // 41 records and the closing empty kind
  int graph = 0;
  // The comparison is case-sensitive and adds 1 for each match.
  for (int i = 0; i < ResourceKindCount; ++i) graph += std::string(ResourceKindTable[i].kind) == "Graph";
  EXPECT_EQ(graph, 5);
}

// A miss walks the whole candidate list, so it shows the full order: the name as given, the kind's
// extensions in its place, then the same under the kind's folder. The kind is passed as "graph"
// and still matches the "Graph" records.
TEST_F(Resolve, ProbeOrderOfAMiss) {
  EXPECT_EQ(resolve("bg01.png", "graph"), 0);
  std::vector<std::string> rel = {"bg01.png", "bg01.png", "bg01.png", "bg01.BMP", "bg01.DDS", "bg01.FBX",
                                  "bg01.png", "Graph\\bg01.png", "Graph\\bg01.BMP", "Graph\\bg01.DDS",
                                  "Graph\\bg01.FBX"};
  std::vector<std::string> want = rel;
  want.insert(want.end(), rel.begin(), rel.end());  // pass 3 repeats the names in resource form
  EXPECT_EQ(probes, want);
  EXPECT_EQ(out, S("Graph\\bg01.FBX"));  // the disk form of the last candidate
  EXPECT_EQ(flags, 0u);
}

// The places looked in, for the load errors: each once (names differing only in case are one file here),
// the game folder's first, then the secondary root's; the report names the first and lists them all.
TEST_F(Resolve, PlacesLookedInOfAMiss) {
  // The 11 names of a pass hold bg01.png four times, so 8 distinct places remain for each root and
  // 16 in all.
  EXPECT_EQ(resolve("bg01.png", "Graph"), 0);
  std::vector<std::string> rel = {"bg01.png", "bg01.BMP", "bg01.DDS", "bg01.FBX", "Graph\\bg01.png",
                                  "Graph\\bg01.BMP", "Graph\\bg01.DDS", "Graph\\bg01.FBX"};
  std::vector<std::string> want;
  for (const std::string& r : rel) want.push_back(M(r));
  for (const std::string& r : rel) want.push_back(S(r));
  std::vector<std::string> got;
  for (int i = 0; i < FILresolveTriedCount(); ++i) got.push_back(FILresolveTried(i));
  EXPECT_EQ(got, want);
  char first[FIL_DISK_PATH_MAX];
  testing::internal::CaptureStderr();
  // The report works from the places left by the last resolve, so no other search may come between
  // the two calls.
  FILreportMiss("Test", "bg01.png", first, sizeof first);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, M("bg01.png"));
  EXPECT_NE(err.find("Test : bg01.png not found"), std::string::npos) << err;
  // Printed paths use forward slashes, although the recorded places hold backslashes after the
  // root.
  EXPECT_NE(err.find(std::string(FILprogramDir()) + "/Graph/bg01.FBX\n"), std::string::npos) << err;
  EXPECT_EQ(err.find('\\'), std::string::npos) << err;
  // Quiet errors list nothing, but still name the first place.
  FILsetQuietErrors(1);
  testing::internal::CaptureStderr();
  FILreportMiss("Test", "bg01.png", first, sizeof first);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  FILsetQuietErrors(0);
  EXPECT_EQ(first, M("bg01.png"));
}

TEST_F(Resolve, FolderPartIsKept) {
  // The indexes follow the order of a full miss: 3 is the first replaced extension and 8 the same
  // extension under the kind's folder, which goes in front of the name's own folder.
  resolve("ev\\bg01", "Graph", FIL_RESOLVE_RESOURCE);
  ASSERT_EQ(probes.size(), 11u);  // no pass 3 without the secondary-root bit
  EXPECT_EQ(probes[3], "ev\\bg01.BMP");
  EXPECT_EQ(probes[8], "Graph\\ev\\bg01.BMP");
}

// A kind without records adds no extensions and no folder, which leaves one candidate for each
// root.
TEST_F(Resolve, UnknownKindTriesTheBareNameAndTheSecondaryRoot) {
  resolve("pic.bmp", "Image", FIL_RESOLVE_DISK);
  EXPECT_EQ(probes, (std::vector<std::string>{"disk:" + M("pic.bmp"), "disk:" + S("pic.bmp")}));
  FILsetSecondaryRoot("");
  resolve("pic.bmp", "Image", FIL_RESOLVE_DISK);
  EXPECT_EQ(probes.size(), 1u);
}

// The returned path is built from the request and the kind table, not read back from the disk:
// Graph/BG01.bmp is reported as Graph\bg01.BMP.
TEST_F(Resolve, HitsCarryHowTheyWereFound) {
  put("Graph/BG01.bmp", "x");
  put("plain.txt", "x");
  put(second, "Movie/op.WMV", {'x'});
  put(second, "only2.dat", {'x'});
  struct Case {
    const char* name;
    const char* kind;
    uint32_t in;
    // An empty path marks an expected miss.
    std::string path;
    uint32_t flags;
  } cases[] = {
      {"bg01", "Graph", FIL_RESOLVE_DEFAULT, "Graph\\bg01.BMP", FIL_RESOLVE_KIND},
      {"plain.txt", "Dat", FIL_RESOLVE_DEFAULT, "plain.txt", 0},
      {"bg01", "Graph", FIL_RESOLVE_DISK, M("Graph\\bg01.BMP"), FIL_RESOLVE_KIND},
      {"op", "Movie", FIL_RESOLVE_DISK, S("Movie\\op.WMV"), FIL_RESOLVE_SECONDARY | FIL_RESOLVE_KIND},
      {"only2.dat", "Dat", FIL_RESOLVE_DEFAULT, "only2.dat", 0},  // the lookup itself reached the secondary root
      {"only2.dat", "Dat", FIL_RESOLVE_RESOURCE | FIL_RESOLVE_KIND, "", 0},
  };
  for (const Case& c : cases) {
    int found = resolve(c.name, c.kind, c.in);
    EXPECT_EQ(found, c.path.empty() ? 0 : 1) << c.name;
    if (!c.path.empty()) {
      EXPECT_EQ(out, c.path) << c.name;
    }
    EXPECT_EQ(flags, c.flags) << c.name;
  }
}

TEST_F(Resolve, PackHitsCarryThePackBits) {
  // The pack holds a scrambled entry, so the keys are set before it is built and mounted.
  startUpKeys();
  put(game, "Mivo_Grp.fpk",
      FpkBuild({{"bg01.FBX", FpkBytes("x")}, {"bg02.FBX", FpkBytes("y"), FPK_SCRAMBLED}}, {"Graph\\"}));
  ASSERT_EQ(FPKmount("Mivo_Grp.fpk", 0), 1);
  EXPECT_EQ(resolve("bg01", "Graph"), 1);
  EXPECT_EQ(out, std::string("Graph\\bg01.FBX"));
  EXPECT_EQ(flags, 0x10100u);
  EXPECT_EQ(resolve("bg02", "Graph"), 1);
  // The scrambled entry adds 0x200 to the flags of the plain one; the rest is equal.
  EXPECT_EQ(flags, 0x10300u);
}

// Both files exist, so the order of the kind's extensions decides and AVI wins over WMV.
TEST_F(Resolve, DiskFormTakesTheFirstExtensionThatExists) {
  put("Movie/op.AVI", "a");
  put("Movie/op.WMV", "w");
  EXPECT_EQ(resolve("op", "Movie", FIL_RESOLVE_DISK), 1);
  EXPECT_EQ(out, M("Movie\\op.AVI"));
  EXPECT_EQ(flags, FIL_RESOLVE_KIND);
  char native[FIL_DISK_PATH_MAX];
  ASSERT_EQ(FILmapPath(out, native, sizeof native), 1);  // what the movie player opens
  EXPECT_EQ(slurp(native), "a");
}

TEST_F(Resolve, AbsoluteAndDriveNamesStayOutside) {
  // The file really exists beside the game folder, so the misses below show that neither name form
  // reaches it.
  put(game.parent_path(), "outside.bmp", {'x'});
  EXPECT_EQ(resolve("C:\\outside.bmp", "Graph"), 0);
  EXPECT_STREQ(out, "C:\\outside.bmp");
  put(second, "rooted.bmp", {'x'});
  // A name that starts with a backslash loses its folders and is looked up by file name alone
  // under the secondary root. Without that pass, as in the last call, it is a miss.
  EXPECT_EQ(resolve("\\somewhere\\rooted.bmp", "Graph"), 1);
  EXPECT_EQ(out, S("rooted.bmp"));
  EXPECT_EQ(flags, FIL_RESOLVE_SECONDARY);
  EXPECT_EQ(resolve("\\outside.bmp", "Graph", FIL_RESOLVE_RESOURCE), 0);
}

TEST_F(Resolve, OverlongCandidatesAreMisses) {
  // The folder prefix takes 6 bytes, so the candidate would need 261. The file itself exists,
  // which leaves the length limit as the reason for the miss; with 200 letters it needs 206 and is
  // found.
  std::string longName(255, 'a');  // "Graph\" and the name would not fit 259 bytes
  put("Graph/" + longName, "x");
  EXPECT_EQ(resolve(longName.c_str(), "Graph"), 0);
  for (const std::string& p : probes) EXPECT_EQ(p.find("Graph"), std::string::npos) << p;
  std::string fits(200, 'a');
  put("Graph/" + fits, "x");
  EXPECT_EQ(resolve(fits.c_str(), "Graph"), 1);
  EXPECT_EQ(out, "Graph\\" + fits);
}

// A null buffer, a zero size and a null name are each refused before the flags are written, so the
// starting value survives.
TEST_F(Resolve, BadArgumentsChangeNothing) {
  EXPECT_EQ(FILresolvePath(nullptr, 10, &flags, "x", "Graph", 0), 0);
  EXPECT_EQ(FILresolvePath(out, 0, &flags, "x", "Graph", 0), 0);
  EXPECT_EQ(FILresolvePath(out, 10, &flags, nullptr, "Graph", 0), 0);
  EXPECT_EQ(flags, 0xDEADu);
}

TEST_F(Resolve, OutPathIsCutToItsBuffer) {
  put("Graph/abcdef.BMP", "x");
  // Eight bytes hold seven characters and the terminator, so "Graph\abcdef.BMP" is cut after "a".
  // The search still counts as a hit, and the flags pointer may be null.
  char small[8];
  EXPECT_EQ(FILresolvePath(small, sizeof small, nullptr, "abcdef", "Graph", FIL_RESOLVE_DEFAULT), 1);
  EXPECT_STREQ(small, "Graph\\a");
}
