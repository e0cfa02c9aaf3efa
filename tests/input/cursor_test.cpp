// Cursor loading, its search, and the shape shown.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "input_fixture.h"
#include "support/cursor_files.h"

namespace {

// Stands in for the disk, keyed by the exact path. Lookups here are case-sensitive, so a test must
// spell the path as the search builds it.
std::map<std::string, Bytes> gFiles;
std::vector<std::string> gTried;
// The hooks set in SetUp read these globals at each call, so a test can change a value between two
// calls without installing the hook again.
int gAniFlag = 0;
int32_t gHide = 0;
int gHidden = 0;

// A null out is a question whether the file exists, and only those calls are recorded. The read
// that follows a hit is left out, so gTried holds the search order alone. A missing file returns 0
// and leaves out untouched.
int fakeRead(const char* path, std::vector<uint8_t>* out) {
  if (!out) gTried.push_back(path);
  auto it = gFiles.find(path);
  if (it == gFiles.end()) return 0;
  if (out) *out = it->second;
  return 1;
}

uint32_t grey(int32_t, int32_t) { return 0xFF808080u; }

class CursorTest : public InputTest {
 protected:
  void SetUp() override {
    // The base class clears CURhook, so it has to run before the hooks are set below.
    InputTest::SetUp();
    gFiles.clear();
    gTried.clear();
    gAniFlag = 0;
    gHide = 0;
    gHidden = 0;
    CURhook.readFile = fakeRead;
    CURhook.dataRoot = [] { return "Data"; };
    CURhook.aniFlag = [] { return gAniFlag; };
    CURhook.cursorHide = [] { return gHide; };
    CURhook.msgHidden = [] { return gHidden; };
  }
  void TearDown() override {
    // The fake hooks go before the base class shuts down and resets the modules, and they do not
    // reach the next test.
    CURhook = CURHooks{};
    InputTest::TearDown();
  }
};

TEST_F(CursorTest, SearchOrderWithAndWithoutAnimatedCursors) {
  gAniFlag = 1;
  EXPECT_STREQ(CURload("hand.cur"), "hand.OVL");  // found nowhere: the name with the last extension
  EXPECT_EQ(CursorState.handle, 0);
  std::vector<std::string> expect;
  // The extension is the outer loop: a .ANI in the last folder wins over a .CUR in the first.
  // Three extensions in four folders make 12 probes, and the .cur given in the name is not tried
  // first.
  for (const char* ext : {"ANI", "CUR", "OVL"})
    for (const char* dir : {"", "Cursor\\", "Data\\", "Data\\Cursor\\"})
      expect.push_back(std::string(dir) + "hand." + ext);
  EXPECT_EQ(gTried, expect);

  gTried.clear();
  gAniFlag = 0;
  CURload("hand");
  EXPECT_EQ(gTried, (std::vector<std::string>{"hand.OVL", "Cursor\\hand.OVL", "Data\\hand.OVL",
                                              "Data\\Cursor\\hand.OVL"}));
}

TEST_F(CursorTest, LoadsTheFirstFoundAndDoesNotReloadTheSamePath) {
  gAniFlag = 1;
  gFiles["Data\\Cursor\\hand.CUR"] = curSimple(curPicture(16, 16, grey), 32, 1, 1);
  // The given extension is replaced, and the four .ANI probes fail before the .CUR is found. The
  // result is the full path of the hit.
  EXPECT_STREQ(CURload("hand.xyz"), "Data\\Cursor\\hand.CUR");
  int32_t handle = CursorState.handle;
  EXPECT_GT(handle, PLT_CURSOR_ARROW);
  CURload("hand.ani");  // the same file found again
  EXPECT_EQ(CursorState.handle, handle);
  // An empty name unloads the cursor: handle and path are both cleared.
  CURload("");
  EXPECT_EQ(CursorState.handle, 0);
  EXPECT_STREQ(CursorState.path, "");
}

TEST_F(CursorTest, ArrowNameAndDamagedFiles) {
  // The arrow needs no file; its name is matched regardless of case and stored in lower case.
  EXPECT_STREQ(CURload("_ARROW_"), "_arrow_");
  EXPECT_EQ(CursorState.handle, PLT_CURSOR_ARROW);
  // Six bytes are a cursor header that announces one entry and then ends. The search finds the
  // file, but the load fails and reports the same as for a missing name, without the folder.
  gFiles["Cursor\\bad.OVL"] = Bytes{0, 0, 2, 0, 1, 0};
  EXPECT_STREQ(CURload("bad"), "bad.OVL");
  EXPECT_EQ(CursorState.handle, 0);
}

TEST_F(CursorTest, VisibilityFollowsShownFlagModeAndTheMessageWindow) {
  gFiles["c.OVL"] = curSimple(curPicture(8, 8, grey), 32, 0, 0);
  CURload("c");
  struct Case {
    const char* what;
    int32_t mode, shown, hide, hidden;
    bool visible;
  } cases[] = {
      {"mode 1", 1, 0, 0, 0, true},
      {"mode 1, window hidden", 1, 0, 0, 1, false},
      {"mode 1, cursors hidden", 1, 0, 0x001, 0, false},
      {"mode 1, page waits held", 1, 0, 0x100, 0, false},
      {"shown regardless", 1, 1, 0x101, 1, true},
      {"mode 0", 0, 0, 0, 0, false},
  };
  // One loaded cursor serves all cases. The handle stays in CursorState while hidden, and only the
  // shape given to the platform changes. A nonzero shown outranks mode, both hide bits and the
  // hidden window.
  for (const Case& c : cases) {
    CursorState.mode = c.mode;
    CursorState.shown = c.shown;
    gHide = c.hide;
    gHidden = c.hidden;
    CURupdate(0);
    EXPECT_EQ(PLTcursorShown(), c.visible ? CursorState.handle : PLT_CURSOR_NONE) << c.what;
  }
  // Forgetting takes the shape off the screen at once, with no CURupdate in between.
  CURforget();
  EXPECT_EQ(CursorState.handle, 0);
  EXPECT_EQ(PLTcursorShown(), PLT_CURSOR_NONE);
}

TEST_F(CursorTest, ShapeOutlivesAnInputRestart) {
  gFiles["c.OVL"] = curSimple(curPicture(8, 8, grey), 32, 0, 0);
  CURload("c");
  CursorState.shown = 1;
  // Only the devices are restarted, not the cursor module, so the handle loaded above has to stay
  // valid.
  DILshutdown();
  DILinit(nullptr);  // the engine's restart around an external program
  CURupdate(1);
  EXPECT_EQ(PLTcursorShown(), CursorState.handle);
  EXPECT_GT(CursorState.handle, PLT_CURSOR_ARROW);
}

TEST_F(CursorTest, AnimatedCursorStepsByItsRates) {
  AniSpec s;
  // Both frames look alike, so the test compares frame indices and not pixels.
  s.frames = {curSimple(curPicture(8, 8, grey), 32, 0, 0), curSimple(curPicture(8, 8, grey), 32, 0, 0)};
  s.flags = 3;
  s.seq = {1, 0};
  s.rate = {6, 12};  // 100 ms, then 200 ms
  gFiles["a.OVL"] = aniFile(s);
  CURload("a");
  CursorState.shown = 1;
  CURupdate(1);
  // The first call, at 1000, starts the clock with step 0, which is frame 1. Step 1 follows at
  // 1100 and lasts 200 ms, so the 300 ms cycle starts over at 1300. The times 1099 and 1299 check
  // the last millisecond of each step.
  struct Step {
    uint32_t ms;
    int32_t frame;
  } steps[] = {{1000, 1}, {1099, 1}, {1100, 0}, {1299, 0}, {1300, 1}, {1400, 0}};
  for (const Step& st : steps) {
    CURanimate(st.ms);
    EXPECT_EQ(PLTcursorFrameShown(), st.frame) << st.ms;
  }
}

}  // namespace

namespace {

// Uses the plain fixture, whose default CURhook is in place, so fakeRead is not involved and a
// real file is found.
TEST_F(InputTest, CursorFilesAreReadFromTheGameFolder) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("mivo_cursor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir / "cursor");
  Bytes file = curSimple(curPicture(8, 8, grey), 32, 0, 0);
  // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
  // before CURload looks for them.
  std::ofstream(dir / "cursor" / "Hand.ovl", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                       static_cast<std::streamsize>(file.size()));
  // Held as a string of its own, so the old folder can be put back after the setter has changed
  // it.
  std::string before = FILprogramDir();
  FILsetProgramDir(dir.string().c_str());
  FILsetSecondaryRoot("");
  EXPECT_STREQ(CURload("hand"), "Cursor\\hand.OVL");  // names match the folder case-blind
  EXPECT_GT(CursorState.handle, PLT_CURSOR_ARROW);
  CURload("missing");
  EXPECT_EQ(CursorState.handle, 0);
  FILsetProgramDir(before.c_str());
  fs::remove_all(dir);
}

}  // namespace
