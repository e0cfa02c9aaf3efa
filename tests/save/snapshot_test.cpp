/*
 * Checks that a captured page scene survives the trip through CurSnapshot, the numbered slot files
 * and the in-memory ring, and that a restore rebuilds it. The fixture resets the engine's globals
 * around its tests, because they share that state and drive it through script commands as well as
 * direct calls. The usual path is to build a scene, capture it, undo the live scene, then restore
 * directly or post a load and step the scripts. Other tests cover page reset, name matching, the
 * registration tables, the thumbnail and emitters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calendar/evtmap.h"
#include "calendar/planner.h"
#include "compose/compose.h"
#include "display/image.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "files/fileio.h"
#include "files/scramble.h"
#include "input/cursor.h"
#include "menu/smenu.h"
#include "message/message.h"
#include "platform/files.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "save/slots.h"
#include "scene/extprm.h"
#include "scene/scene.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/syscmd.h"
#include "shell/wiring.h"
#include "support/bmp_writer.h"
#include "support/runner.h"
#include "support/script_files.h"

namespace {

namespace fs = std::filesystem;

// The page script: its page 3 starts at the IPageStart word, and the line after it marks a register.
const char kPage[] = "\n:start\nIPageStart 3\n@[101] = 55;\nWait 1\n";

// Engine state lives in globals, so the fixture brings it to a known start and swaps the script
// and picture readers for in-memory ones. Slot and ring files still go to a real temporary
// directory, where the tests read and damage them.
class Snapshot : public ::testing::Test {
 protected:
  fs::path game;

  void SetUp() override {
    game = MivoTempDir();
    MivoScriptFilesClear();
    MivoPicturesClear();
    FILreset();
    FILresetScramble();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    SCRreset();
    ScrHook = ScrHooks{};
    // SCRstep reaches a posted load through this hook. It has to be set after ScrHooks is cleared,
    // or the deferred-load tests would step without loading.
    ScrHook.pendingLoad = SAVrunPendingLoad;
    ScrReadFile = MivoScriptFileRead;
    // Some tests bind further command sets, such as HISbindCommands and SYSbindCommands; unbinding
    // first keeps those out of the next test.
    SCRunbindAll();
    SCRbindCommands();
    SAVbindCommands();
    SAVreset();
    DXGLresetSurfaces();
    DXGLresetLog();
    CELreset();
    MSGreset();
    CURreset();
    EVTreset();
    MNUresetSimple();
    DXGLfiles = MivoPictureFiles;
    // Lets a surface load note which registered file it came from. The unresolved-load test
    // removes this hook, so that the capture has to find the file by name.
    DXGLfileIdHook = [](const char* path) { return int32_t(HISfindIFileByName(path)); };
    HISreset();
  }
  void TearDown() override {
    // Cleared first: a test that stops at a failed assertion can leave a fault set, and it would
    // then hit later writes.
    PLTsetWriteFault(PLT_FAULT_NONE);
    HISreset();
    DXGLfiles = DXGLfileLayer;
    DXGLresetSurfaces();
    DXGLresetLog();
    CELreset();
    MSGreset();
    CURreset();
    EVTreset();
    MNUresetSimple();
    SAVreset();
    SCRreset();
    ScrHook = ScrHooks{};
    ScrReadFile = SCRreadResource;
    FILreset();
  }

  static void command(const std::string& line) {
    MivoRunCommand(line);
  }
  static Cell* mainTask() { return CellTable[SCR_MAIN_TASK]; }
  // For this script the offset is 8: one newline, the six characters of ":start" and another
  // newline.
  static uint32_t pageOffset() { return uint32_t(std::string(kPage).find("IPageStart")); }

  // The main task at page 3 of "page.vqs", registered with the picture and an animation script.
  void startPage() {
    MivoScriptFileAdd("page.vqs", kPage);
    MivoScriptFileAdd("anim.vqs", "\n:a\nWait 1\nWait 1\n");
    // Left four columns 0xFF0000, right four 0x00FF00, so one pixel from each side shows that the
    // picture was really loaded again and is not merely a surface of the right size.
    MivoPictureAdd("bg.bmp", mivo_test::WriteBmp(8, 4, 24, [](int x, int) { return x < 4 ? 0xFF0000u : 0x00FF00u; }));
    command("IFileSet 0, \"page.vqs\"");
    command("IFileSet 1, \"bg.bmp\"");
    HISscanPages(kPage, 1);
    ASSERT_EQ(SCRstartMain("page.vqs"), 1);
    // The main task has been started but not stepped, so the page position is filled in by hand.
    // Captures are expected to give this offset to the page's call frame.
    HisPage.lineOffset = pageOffset();
    HisPage.id = 3;
  }

  // A small scene: a loaded and a created surface, a cell with a task, one with a fill effect and its
  // parameters, one without a source; a register and a call frame.
  void buildScene() {
    startPage();
    command("ISurfSet 5");
    command("ISurfSet 6");
    ASSERT_EQ(DXGLloadSurf(5, "bg.bmp", 0), 1);
    CELrecordName(5, -1, "bg.bmp");
    ASSERT_EQ(DXGLcreateSurf(6, 10, 12, 0), 1);
    Cell* c = CELalloc(12);
    c->srcSurf = 5;
    c->x = 33;
    // The task start works on the current script slot, so that is pointed at anim.vqs for the call
    // and put back afterwards. The 4 is the offset of the first Wait, behind the four characters
    // of "\n:a\n".
    const int32_t saved = ScrCurSlot;
    ScrCurSlot = SCRloadScript("anim.vqs");
    ASSERT_EQ(CELstartTask(12, "anim", 4), 1);
    ScrCurSlot = saved;
    Cell* fill = CELalloc(14);
    fill->extEffect = 1;
    fill->extSlot = CELallocExtPrm(14);
    ExtPrmSlot[fill->extSlot].prm[3] = 77;
    CELalloc(13)->srcSurf = -1;  // no source, no fill: not rebuilt
    // Registration order fixes the snapshot slots: cell 12 goes to 0, 13 to 1 and 14 to 2, which
    // is why the effect parameters of cell 14 are later read from cells[2].
    for (int n : {12, 13, 14}) command("IChrSet " + std::to_string(n));
    RegArea[100] = 1234;
    EvtScheduleList.entries[2][3] = 9;
    EvtScheduleList.timers[4][15] = 600;
    EvtMapItem[1].cell = 77;
    EvtMapItemCount = 2;
    SimpleMenus[SMN_MENU].cell[2] = 44;
    SimpleMenus[SMN_MENU].companionCount = 1;
    SimpleMenus[SMN_MENU].area[3] = 600;
    // One caller frame below the page. A capture adds the page's own frame on top for the stored
    // copy, giving depth 2, and leaves the live row at depth 1.
    SCRpushFrame(SCR_MAIN_ROW, "caller.vqs", 9);
    History.count = 4;
    History.page[3] = 3;
  }

  // Undoes the scene so a restore has something to do.
  static void scramble() {
    RegArea[100] = 0;
    EVTreset();
    MNUresetSimple();
    // Cell 13 is left alive on purpose: only then does its absence after a restore show that the
    // restore clears registered cells before rebuilding.
    CELfree(12);
    CELfree(14);
    DXGLreleaseSurf(5);
    DXGLreleaseSurf(6);
    mainTask()->pc = 0;
    CallStack[SCR_MAIN_ROW].depth = 0;
  }

  // Mirrors the default slot naming: the low 8 bits as two upper-case hex digits, so both 5 and
  // 0x105 give "Mivo_s05.dat".
  fs::path slotFile(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "Mivo_s%02X.dat", n & 0xFF);
    return game / "Save" / name;
  }
  // A file that cannot be opened gives an empty vector, so callers check the size or compare with
  // known bytes.
  static std::vector<uint8_t> bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void put(const fs::path& p, const std::vector<uint8_t>& b) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the data is on file
    // before the listings are dropped. They must be dropped because this write goes round the
    // program's own file layer.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    PLTforgetListings();
  }
};

// Reads three bytes at y * pitch + x * bytesPerPixel, lowest byte first. A missing surface or
// failed lock gives 0xDEADBEEF, which no real pixel can equal because a real result has only 24
// bits.
uint32_t pixel(uint32_t id, int32_t x, int32_t y) {
  const DXGLSurf* s = DXGLgetSurf(id);
  const uint8_t* p = DXGLlockSurf(id, 1);
  if (!s || !p) return 0xDEADBEEF;
  p += y * s->pitch + x * s->bytesPerPixel;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

}  // namespace

TEST_F(Snapshot, CaptureThenRestoreRebuildsTheScene) {
  buildScene();
  SAVcaptureSnapshot(0);
  // A reference to the global, not a copy: the restore below reads the very snapshot that the
  // capture filled.
  const PageSnapshot& s = CurSnapshot;
  // Numbers are stored plus one so that 0 can mean an empty slot: surface 5 becomes 6, and file
  // number 1 becomes 2.
  EXPECT_EQ(s.surfaces.surf[0], 6u);
  EXPECT_EQ(s.surfaces.fileId[0][0], 2);  // bg.bmp is registered as number 1
  EXPECT_EQ(s.cells[0].cell.pc, 4u);      // relative to anim.vqs
  EXPECT_EQ(s.cells[2].prm.prm[3], 77);
  EXPECT_EQ(s.regs[100], 1234);
  // The page's own frame sits on top of the main row, and the live row is as it was.
  ASSERT_EQ(s.callDepth[SCR_MAIN_ROW], 2u);
  EXPECT_STREQ(s.callFrames[SCR_MAIN_ROW][1].script, "page.vqs");
  EXPECT_EQ(uint32_t(s.callFrames[SCR_MAIN_ROW][1].pcOffset), pageOffset());
  EXPECT_EQ(CallStack[SCR_MAIN_ROW].depth, 1u);

  scramble();
  ASSERT_EQ(SAVrestoreSnapshot(s), 1);
  EXPECT_EQ(pixel(5, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(5, 7, 3), 0x00FF00u);
  ASSERT_NE(DXGLgetSurf(6), nullptr);
  EXPECT_EQ(DXGLgetSurf(6)->height, 12);
  EXPECT_STREQ(SurfNameTable[5], "bg.bmp");
  EXPECT_EQ(SurfRebuildLog.count[0], 1u);  // each replayed operation logged itself again
  EXPECT_EQ(SurfRebuildLog.count[1], 1u);
  ASSERT_NE(CellTable[12], nullptr);
  EXPECT_EQ(CellTable[12]->x, 33);
  EXPECT_EQ(CellTable[12]->dirty, 1u);
  EXPECT_GE(CELtaskIndex(12), 0);
  EXPECT_EQ(CellTable[12]->pc, 4u);
  ASSERT_NE(CellTable[14], nullptr);
  // 0 means no parameter slot, so this is asserted before the value is used as an index. The slot
  // is looked up through the cell because a restore may hand out a different one.
  ASSERT_NE(CellTable[14]->extSlot, 0u);
  EXPECT_EQ(ExtPrmSlot[CellTable[14]->extSlot].prm[3], 77);
  EXPECT_EQ(CellTable[13], nullptr);  // freed by the tear-down, and nothing to rebuild it from
  EXPECT_EQ(RegArea[100], 1234);
  EXPECT_EQ(EvtScheduleList.entries[2][3], 9);
  EXPECT_EQ(EvtScheduleList.timers[4][15], 600);
  EXPECT_EQ(EvtMapItem[1].cell, 77);
  EXPECT_EQ(EvtMapItemCount, 2);
  EXPECT_EQ(SimpleMenus[SMN_MENU].cell[2], 44);
  EXPECT_EQ(SimpleMenus[SMN_MENU].companionCount, 1);
  EXPECT_EQ(SimpleMenus[SMN_MENU].area[3], 600);
  // The main task is back at the page, the page frame taken off, the caller's frame kept.
  EXPECT_EQ(mainTask()->pc, pageOffset());
  EXPECT_EQ(mainTask()->msgMode, 0u);
  ASSERT_EQ(CallStack[SCR_MAIN_ROW].depth, 1u);
  EXPECT_STREQ(CallStack[SCR_MAIN_ROW].frames[0].script, "caller.vqs");
  EXPECT_EQ(History.count, 3);  // the page start enters the page again
}

TEST_F(Snapshot, PageAttributesLimitTheCapture) {
  buildScene();
  SAVcaptureSnapshot(0);
  // A byte copy of the whole snapshot, so that the comparisons below also catch changes in fields
  // no single check names.
  const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&CurSnapshot),
                                    reinterpret_cast<const uint8_t*>(&CurSnapshot + 1));
  RegArea[100] = 5;
  History.count = 9;
  History.page[8] = 0x70;
  // No snapshot: nothing changes, but the frame is still pushed (its slot written) and popped.
  CallStack[SCR_MAIN_ROW].frames[1].pcOffset = 0;
  SAVcaptureSnapshot(0x10000);
  EXPECT_EQ(std::memcmp(before.data(), &CurSnapshot, before.size()), 0);
  // Index 1 lies above the live depth of 1, so this reads the popped frame's leftover slot; the
  // offset zeroed before the capture proves that it was written anew.
  EXPECT_EQ(uint32_t(CallStack[SCR_MAIN_ROW].frames[1].pcOffset), pageOffset());
  EXPECT_EQ(CallStack[SCR_MAIN_ROW].depth, 1u);
  // A continuation page rewrites only the history part.
  SAVcaptureSnapshot(1);
  const uint8_t* now = reinterpret_cast<const uint8_t*>(&CurSnapshot);
  EXPECT_EQ(CurSnapshot.historyCount, 9u);
  EXPECT_EQ(CurSnapshot.history[8], 0x70u);
  EXPECT_EQ(CurSnapshot.regs[100], 1234);
  // Register 100 is 5 in the live state but still 1234 in the snapshot. These two comparisons
  // extend that to the bytes before and after the history range, which together are everything
  // outside it.
  EXPECT_EQ(std::memcmp(before.data(), now, SNAP_HISTORY_FIRST), 0);
  EXPECT_EQ(std::memcmp(before.data() + SNAP_HISTORY_END, now + SNAP_HISTORY_END, before.size() - SNAP_HISTORY_END), 0);
}

TEST_F(Snapshot, RestoreWithoutThePageScriptReturnsZero) {
  buildScene();
  SAVcaptureSnapshot(0);
  // Index 0 is the caller and index 1 the page, so this makes the restore look for a page script
  // that was not registered.
  std::strcpy(CurSnapshot.callFrames[SCR_MAIN_ROW][1].script, "gone.vqs");
  EXPECT_EQ(SAVrestoreSnapshot(CurSnapshot), 0);
  CurSnapshot.callDepth[SCR_MAIN_ROW] = 0;  // no page frame at all
  EXPECT_EQ(SAVrestoreSnapshot(CurSnapshot), 0);
}

TEST_F(Snapshot, SlotFileBytesAndDate) {
  buildScene();
  SAVcaptureSnapshot(0);
  command("ISave 0x105");  // only the low 8 bits name the file
  std::vector<uint8_t> file = bytes(slotFile(5));
  ASSERT_EQ(file.size(), 0x30030u);
  uint32_t size = uint32_t(file.size());
  // Unscrambling works in place and lowers the size: 0x30030 is 196656, and the 8 bytes lost are
  // the trailer, leaving 196648.
  ASSERT_EQ(FILunscramble(file.data(), &size), 1);
  EXPECT_EQ(size, 196648u);
  SaveSlotFile img;
  std::memcpy(&img, file.data(), sizeof img);
  EXPECT_EQ(std::memcmp(img.magic, "MivoS100", 8), 0);
  // The snapshot starts behind a 24-byte header, and the sum covers the snapshot's 32-bit words
  // only.
  EXPECT_EQ(std::memcmp(file.data() + 24, &CurSnapshot, sizeof CurSnapshot), 0);
  EXPECT_EQ(img.sum, SAVsumWords(&CurSnapshot, sizeof CurSnapshot / 4));
  EXPECT_GE(img.date.part[0], 2000);

  command("IFileChk 5, 200");
  EXPECT_EQ(RegArea[200], img.date.part[0]);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(RegArea[200 + i], img.date.part[i]) << i;
  RegArea[211] = 9;
  command("IFileChk 6, 210");  // no such file
  EXPECT_EQ(RegArea[211], 0);
}

TEST_F(Snapshot, BadSlotFilesAreRefused) {
  buildScene();
  SAVcaptureSnapshot(0);
  command("ISave 5");
  const std::vector<uint8_t> good = bytes(slotFile(5));
  std::vector<uint8_t> flipped = good;
  uint32_t n = uint32_t(flipped.size());
  ASSERT_EQ(FILunscramble(flipped.data(), &n), 1);
  // The stored sum is left as it was and the data is scrambled again, so the file unscrambles
  // properly and only the sum check can turn it down.
  flipped[24 + 0x232E8 + 400] ^= 0x10;  // one bit of the registers
  ASSERT_EQ(FILscramble(flipped.data(), &n, uint32_t(flipped.size())), 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte long", [&] { auto b = good; b.push_back(0); return b; }()},
      {"a flipped bit under the sum", flipped},
      {"damaged trailer", [&] { auto b = good; b[b.size() - 3] ^= 0xFF; return b; }()},
  };
  for (const Case& c : cases) {
    put(slotFile(5), c.data);
    // The 7 makes a written 0 visible: a refused file must clear the month, not leave the register
    // alone.
    RegArea[201] = 7;
    command("IFileChk 5, 200");
    EXPECT_EQ(RegArea[201], 0) << c.what;
    // A load that went through would put the snapshot's 1234 here, so a remaining 1 shows that
    // nothing was restored before the refusal.
    RegArea[100] = 1;
    command("ILoad 5");
    EXPECT_EQ(SAVrunPendingLoad(), 0) << c.what;
    EXPECT_EQ(RegArea[100], 1) << c.what;
    EXPECT_EQ(ScrInterrupt & SAV_LOAD_POSTED, 0u) << c.what;  // the request is consumed
  }
  // A foreign magic: the same file under other slot names is not ours.
  put(slotFile(5), good);
  // Folder, prefix and extension stay the same, so the intact file is still found; just the
  // expected magic differs.
  command("IFNameSet 1, \"Save\", \"Mivo_s\", \"dat\", \"OtherS10\"");
  command("IFileChk 5, 200");
  EXPECT_EQ(RegArea[201], 0);
}

TEST_F(Snapshot, FailedSaveKeepsTheOldFileAndReportsIt) {
  buildScene();
  SAVcaptureSnapshot(0);
  ASSERT_EQ(SAVwriteSlot(5), 1);
  const std::vector<uint8_t> old = bytes(slotFile(5));
  // Makes the new contents differ from the old file. Without this, a replaced file could look like
  // a kept one.
  CurSnapshot.regs[100] = 99;
  for (int fault : {PLT_FAULT_WRITE, PLT_FAULT_SYNC, PLT_FAULT_RENAME}) {
    PLTsetWriteFault(fault);
    EXPECT_EQ(SAVwriteSlot(5), 0) << fault;
    PLTsetWriteFault(PLT_FAULT_NONE);
    EXPECT_EQ(bytes(slotFile(5)), old) << fault;
  }
}

TEST_F(Snapshot, DeferredLoadRunsInTheNextScriptStep) {
  buildScene();
  SAVcaptureSnapshot(0);
  command("ISave 5");
  // Gives the ring one entry, so that its emptying by the slot-file load can be seen at the end.
  SAVpushRing();
  ASSERT_EQ(MemoryRing.count, 1);
  scramble();
  RegArea[101] = 0;
  command("ILoad 5");
  // The request is a single word: the slot number in the low bits together with the posted flag.
  EXPECT_EQ(ScrInterrupt, 5u | SAV_LOAD_POSTED);
  EXPECT_EQ(RegArea[100], 0);  // posted, not run
  // One step does both jobs: it runs the posted load through the pendingLoad hook, then lets the
  // main task go on from the restored page line, which sets register 101 to 55.
  ASSERT_EQ(SCRstep(), 0);
  EXPECT_EQ(ScrInterrupt & SAV_LOAD_POSTED, 0u);
  EXPECT_EQ(RegArea[100], 1234);
  EXPECT_EQ(RegArea[101], 55);  // the main task ran on from the page line
  ASSERT_NE(CellTable[12], nullptr);
  EXPECT_EQ(MemoryRing.count, 0);  // a slot-file load empties the ring

  command("ILoad -1");
  EXPECT_EQ(ScrInterrupt, SAV_FORCED_JUMP);
}

TEST_F(Snapshot, LoadCallGoesToTheLabelWithThePageAsReturnPoint) {
  buildScene();
  MivoScriptFileAdd("extra.vqs", "\n:there\n@[102] = 8;\nWait 1\n");
  SAVcaptureSnapshot(0);
  command("ISave 5");
  scramble();
  command("ILoadCall 5, \"extra\", \"there\"");
  ASSERT_EQ(SCRstep(), 0);
  EXPECT_EQ(RegArea[102], 8);
  EXPECT_EQ(RegArea[101], 0);  // the page itself waits for the return
  // A plain load takes the page's frame off and ends at depth 1. Here it stays above the caller's,
  // so a return from "there" leads back to the page.
  ASSERT_EQ(CallStack[SCR_MAIN_ROW].depth, 2u);
  EXPECT_STREQ(CallStack[SCR_MAIN_ROW].frames[1].script, "page.vqs");
  EXPECT_EQ(uint32_t(CallStack[SCR_MAIN_ROW].frames[1].pcOffset), pageOffset());
  EXPECT_EQ(PendingCallLabel[0], 0);
}

TEST_F(Snapshot, RingPushAtFiftyMovesEntriesDown) {
  // A push sets the guard, so it is cleared before each one. The result is the zero-based index of
  // the entry written, 0 for the first and 49 for the fiftieth.
  for (int i = 1; i <= SAV_RING_ENTRIES; ++i) {
    CurSnapshot.regs[7] = i;
    MemoryRing.guard = 0;
    EXPECT_EQ(SAVpushRing(), i - 1);
  }
  // A mark on the second entry's date, to show below that dates move down together with their
  // snapshots.
  MemoryRing.dates[1].millisecond = 4321;
  const RingDate second = MemoryRing.dates[1];
  CurSnapshot.regs[7] = 51;
  MemoryRing.guard = 0;
  EXPECT_EQ(SAVpushRing(), 49);
  EXPECT_EQ(MemoryRing.count, 50);
  EXPECT_EQ(MemoryRing.pos, 50);
  // The entry holding 1 has dropped out: 2 moved to index 0, 50 to index 48, and the new 51 took
  // index 49.
  EXPECT_EQ(MemoryRing.entries[0].regs[7], 2);
  EXPECT_EQ(MemoryRing.entries[48].regs[7], 50);
  EXPECT_EQ(MemoryRing.entries[49].regs[7], 51);
  EXPECT_EQ(std::memcmp(&MemoryRing.dates[0], &second, sizeof second), 0);  // the date went with its entry
}

// A push is done only while the guard is 0 and then sets it to 1. Both 1 and -1 block the next
// push, and a refused push returns -1 without touching the ring.
TEST_F(Snapshot, PushGuardAllowsOnePushPerPage) {
  EXPECT_EQ(SAVpushRing(), 0);
  EXPECT_EQ(MemoryRing.guard, 1);
  EXPECT_EQ(SAVpushRing(), -1);
  EXPECT_EQ(MemoryRing.count, 1);
  command("IQSaveCtrl 0x31, -1");
  EXPECT_EQ(SAVpushRing(), -1);
  command("IQSaveCtrl 0x31, 0");
  EXPECT_EQ(SAVpushRing(), 1);
  // The push just above set the guard again, so this save adds nothing and the count stays at 2.
  command("ISave 0x800000");  // a ring slot saves by pushing, under the same guard
  EXPECT_EQ(MemoryRing.count, 2);
}

TEST_F(Snapshot, RingLoadOfAnOlderEntryMovesThePositionBehindIt) {
  buildScene();
  for (int i = 0; i < 3; ++i) {
    // The three entries hold 10, 11 and 12 in register 100, so the value after a load tells which
    // one was used.
    RegArea[100] = 10 + i;
    SAVcaptureSnapshot(0);
    MemoryRing.guard = 0;
    SAVpushRing();
  }
  RegArea[200] = 0;
  command("IFileChk 0x800001, 200");
  EXPECT_EQ(RegArea[200], MemoryRing.dates[1].year);
  // 0x800000 selects the ring and the low bits the index, so this is entry 1, which holds 11. The
  // position then becomes 2, just behind it, and the guard of -1 blocks pushes until it is
  // cleared.
  command("ILoad 0x800001");
  ASSERT_EQ(SCRstep(), 0);
  EXPECT_EQ(RegArea[100], 11);
  EXPECT_EQ(MemoryRing.pos, 2);
  EXPECT_EQ(MemoryRing.guard, -1);
  MemoryRing.guard = 0;
  CurSnapshot.regs[100] = 99;
  // The push goes to the position, not to the end of the ring: entry 2, which held 12, is
  // overwritten and the count stays at 3.
  EXPECT_EQ(SAVpushRing(), 2);  // replaces the newest
  EXPECT_EQ(MemoryRing.count, 3);
  EXPECT_EQ(MemoryRing.entries[2].regs[100], 99);
  // Outside the ring: nothing is loaded, the month says "empty".
  RegArea[201] = 5;
  // With three entries the valid indices are 0 to 2, so index 3 is the first one outside.
  command("IFileChk 0x800003, 200");
  EXPECT_EQ(RegArea[201], 0);
  command("ILoad 0x800003");
  EXPECT_EQ(SAVrunPendingLoad(), 0);
  // Empties the ring, after which even index 0 is refused.
  command("IQSaveCtrl 0");
  RegArea[201] = 5;
  command("IFileChk 0x800000, 200");
  EXPECT_EQ(RegArea[201], 0);
}

TEST_F(Snapshot, RingControlOps) {
  for (int i = 0; i < 4; ++i) {
    MemoryRing.guard = 0;
    SAVpushRing();
  }
  struct Case {
    const char* line;
    int32_t count, pos;
  };
  // The cases run on one ring and build on each other, so their order matters. Operation 0x21 sets
  // the position, limited below to 0 and ignored above the count; 0x11 lowers the count and pulls
  // a larger position down with it.
  const Case cases[] = {
      {"IQSaveCtrl 0x21, 9", 4, 4},   // beyond the count: no change
      {"IQSaveCtrl 0x21, 2", 4, 2},
      {"IQSaveCtrl 0x21, -3", 4, 0},
      {"IQSaveCtrl 0x21, 4", 4, 4},
      {"IQSaveCtrl 0x11, 9", 4, 4},   // not below the count: no change
      {"IQSaveCtrl 0x11, 3", 3, 3},   // the position follows the count down
      {"IQSaveCtrl 0x11, -1", 0, 0},
  };
  for (const Case& c : cases) {
    command(c.line);
    EXPECT_EQ(MemoryRing.count, c.count) << c.line;
    EXPECT_EQ(MemoryRing.pos, c.pos) << c.line;
  }
  command("IQSaveCtrl 0x31, 7");
  command("IQSaveCtrl 0x91, 12");
  // The forms ending in 0 copy a value into the register given: 0x10 the count, 0x20 the position,
  // 0x30 the guard and 0x90 the options copy.
  command("IQSaveCtrl 0x10, 300");
  command("IQSaveCtrl 0x20, 301");
  command("IQSaveCtrl 0x30, 302");
  command("IQSaveCtrl 0x90, 303");
  command("IQSaveCtrl 0x90, -1");  // no register: skipped
  EXPECT_EQ(RegArea[300], 0);
  EXPECT_EQ(RegArea[301], 0);
  EXPECT_EQ(RegArea[302], 7);
  EXPECT_EQ(RegArea[303], 12);
  // A script name without an extension gets ".vqs"; one that has an extension, as in the next
  // case, is kept as written.
  command("IQSaveCtrl 0x80, \"hook\", \"onpage\"");
  EXPECT_STREQ(PageHookScript, "hook.vqs");
  EXPECT_STREQ(PageHookLabel, "onpage");
  command("IQSaveCtrl 0x80, \"sub\\hook.txt\", \"x\"");
  EXPECT_STREQ(PageHookScript, "sub\\hook.txt");
}

TEST_F(Snapshot, RingFileRoundTripAndItIsGoneAfterReading) {
  command("IFNameSet 2, \"Ring\", \"Mivo_q\", \"dat\", \"MivoQ100\"");
  const fs::path file = game / "Ring" / "Mivo_q00.dat";
  for (int i = 0; i < 2; ++i) {
    CurSnapshot.regs[7] = 40 + i;
    MemoryRing.guard = 0;
    SAVpushRing();
  }
  ASSERT_EQ(SAVwriteRingFile(), 1);
  ASSERT_EQ(fs::file_size(file), sizeof(MemoryRingFile));
  const std::vector<uint8_t> good = bytes(file);
  // Emptied so that the two entries found afterwards can only come from the file.
  SAVemptyRing();
  command("IQSaveCtrl 1");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(MemoryRing.count, 2);
  EXPECT_EQ(MemoryRing.pos, 2);
  // Reading the ring back leaves the guard set, so a push needs it cleared first.
  EXPECT_EQ(MemoryRing.guard, 1);
  EXPECT_EQ(MemoryRing.entries[1].regs[7], 41);

  std::vector<uint8_t> damaged = good;
  damaged[5000] ^= 1;
  // One copy has a single changed bit and the other is cut to 100 bytes. Either way the ring ends
  // up empty and the file is removed, so a bad file is not met again.
  for (const std::vector<uint8_t>& b : {damaged, std::vector<uint8_t>(good.begin(), good.begin() + 100)}) {
    put(file, b);
    command("IQSaveCtrl 1");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(MemoryRing.count, 0);
  }
  // Set by hand so that the reset to 0 shows: a missing file empties the ring just as a damaged
  // one does.
  MemoryRing.count = 2;
  command("IQSaveCtrl 1");  // no file at all
  EXPECT_EQ(MemoryRing.count, 0);
}

TEST_F(Snapshot, LoadRegCopiesSavedRegistersAndTheThumbnail) {
  CurSnapshot.regs[10] = 1;
  CurSnapshot.regs[11] = 2;
  CurSnapshot.regs[4049] = 3;
  CurSnapshot.thumb[5] = 0xAB;
  ASSERT_EQ(SAVwriteSlot(2), 1);
  // The arguments are the first target register, the slot, the first saved register and the count:
  // saved 10 and 11 land in 500 and 501.
  command("ILoadReg 500, 2, 10, 2");
  EXPECT_EQ(RegArea[500], 1);
  EXPECT_EQ(RegArea[501], 2);
  EXPECT_EQ(ThumbBufB[5], 0xAB);
  // Three registers are asked for, but only 4049 lies within the area on both sides, so one value
  // is copied.
  command("ILoadReg 4049, 2, 4049, 3");  // what lies beyond the registers is skipped
  EXPECT_EQ(RegArea[4049], 3);
  RegArea[600] = 9;
  command("ILoadReg 600, -1, 10, 1");
  command("ILoadReg 600, 3, 10, 1");  // no such slot
  EXPECT_EQ(RegArea[600], 9);
}

TEST_F(Snapshot, PageResetClearsThePageRunState) {
  PlateOffsets = {4, 5};
  HisPage.voicePlayed = 1;
  HisPage.prevRead = 0;
  MsgSettingSelect = 1;
  PageFaceState = 0x60;
  // The reset drops skip, auto and both requests but keeps ENG_SKIP_UNREAD, the one bit left at
  // the end.
  EngineMode = ENG_SKIP | ENG_AUTO | ENG_SKIP_REQ | ENG_AUTO_REQ | ENG_SKIP_UNREAD;
  command("IPageReset");
  EXPECT_EQ(PlateOffsets.x, 0);
  EXPECT_EQ(PlateOffsets.y, 0);
  EXPECT_EQ(HisPage.voicePlayed, 0);
  EXPECT_EQ(HisPage.prevRead, 1);
  EXPECT_EQ(MsgSettingSelect, 0);
  EXPECT_EQ(PageFaceState, 1);
  EXPECT_EQ(EngineMode, uint32_t(ENG_SKIP_UNREAD));
}

TEST_F(Snapshot, RegistrationsFreeEverySlotOfTheNumber) {
  // The same number may be registered twice. The surface slots become 4, 5, 4 and the cell slots
  // 9, 9, 10, each the number plus one, so a reset has to go through the whole table and not stop
  // at the first match.
  for (const char* line : {"ISurfSet 3", "ISurfSet 4", "ISurfSet 3", "IChrSet 8", "IChrSet 8", "IChrSet 9"}) command(line);
  command("ISurfReset 3");
  EXPECT_EQ(SurfRebuildLog.surf[0], 0u);
  EXPECT_EQ(SurfRebuildLog.surf[1], 5u);
  EXPECT_EQ(SurfRebuildLog.surf[2], 0u);
  // A freed slot's operation words go back to all ones here, not to zero.
  EXPECT_EQ(SurfRebuildLog.op[0][0].w[3], 0xFFFFFFFFu);
  command("IChrReset 8");
  EXPECT_EQ(SnapCellList[0], 0u);
  EXPECT_EQ(SnapCellList[1], 0u);
  EXPECT_EQ(SnapCellList[2], 10u);
  // -1 stands for the whole table, not for a single number.
  command("IChrReset -1");
  command("ISurfReset -1");
  EXPECT_EQ(SnapCellList[2], 0u);
  EXPECT_EQ(SurfRebuildLog.surf[1], 0u);
  for (int i = 0; i < 81; ++i) command("IChrSet 1");  // a full table ignores the rest
  EXPECT_EQ(SnapCellList[SNAP_CELLS - 1], 2u);
}

TEST(NameMatching, UpToTheDotOfTheRegisteredName) {
  struct Case {
    const char* registered;
    const char* file;
    bool match;
  };
  // Folders are skipped and single-byte letters compare without case, up to and including the
  // registered name's dot. So "bg01." fails against "bg010" at the fifth character, while "bg01"
  // without a dot accepts "bg01x". In the last case 0x41 and 0x61 would be "A" and "a" alone, but
  // as second bytes they must not be folded.
  const Case cases[] = {
      {"bg01.bmp", "BG01.FBX", true},   // the extension takes no part
      {"bg01.bmp", "Graph\\bg01.bmp", true},
      {"bg01.bmp", "bg010.bmp", false},
      {"bg01.bmp", "bg0", false},
      {"bg01", "bg01x.bmp", true},      // no extension: the whole name
      {"\x83\x41.bmp", "\x83\x61.bmp", false},  // double-byte characters compare exactly
  };
  for (const Case& c : cases) EXPECT_EQ(HISnameMatches(c.registered, c.file), c.match) << c.registered << " " << c.file;
}

namespace {
// Filled by the compose callback, which captures nothing and so needs a place outside the test to
// report to.
struct ThumbSeen {
  uint32_t shownDuringCompose = 0, flagDuringCompose = 0, composed = 0;
};
ThumbSeen Seen;
}  // namespace

TEST_F(Snapshot, SaveThumbnailComposesOneFrameWithTheMarkedCellsShown) {
  Seen = {};
  SnapFlag = 1001;
  ASSERT_EQ(DXGLcreateSurf(309, 800, 600, 0), 1);
  // With one even grey, reducing the surface cannot change the value, so a thumbnail byte of 0x5A
  // shows that it came from surface 309.
  DXGLfillRect(309, nullptr, 0x5A5A5A);
  SavComposeFrame = [] {
    ++Seen.composed;
    Seen.shownDuringCompose = CellTable[20]->shown;
    Seen.flagDuringCompose = SnapFlag;
  };
  Cell* marked = CELalloc(20);
  marked->redrawMask = 2;
  marked->shown = 0;
  EXPECT_EQ(SAVmakeThumbnail(), 0);  // nothing captured yet
  EXPECT_EQ(Seen.composed, 0u);
  SnapshotTaken = 1;
  // Success without composing: with register 285 at 0 the call returns 1 and leaves the stored
  // thumbnail alone, so byte 100 is still 0.
  EXPECT_EQ(SAVmakeThumbnail(), 1);  // register 285 off: the page start's thumbnail stays
  EXPECT_EQ(Seen.composed, 0u);
  EXPECT_EQ(CurSnapshot.thumb[100], 0);
  RegArea[285] = 1;
  OvlMerge = 1;
  EXPECT_EQ(SAVmakeThumbnail(), 1);
  EXPECT_EQ(Seen.composed, 1u);
  EXPECT_EQ(Seen.shownDuringCompose, 1u);
  EXPECT_EQ(Seen.flagDuringCompose, 309u);
  EXPECT_EQ(OvlMerge, 0u);
  EXPECT_EQ(marked->shown, 0u);  // hidden again
  EXPECT_EQ(SnapFlag, 1001u);
  EXPECT_EQ(CurSnapshot.thumb[100], 0x5A);  // surface 309 reduced
  // With register 1502 set the cells and the flag are the scripts' business.
  RegArea[1502] = 1;
  // A value the call must neither replace with 309 nor reset, and the marked cell must stay hidden
  // while the frame is composed.
  SnapFlag = 7;
  EXPECT_EQ(SAVmakeThumbnail(), 1);
  EXPECT_EQ(Seen.shownDuringCompose, 0u);
  EXPECT_EQ(SnapFlag, 7u);
  SavComposeFrame = nullptr;
  IMGreset();
}

TEST_F(Snapshot, UnresolvedLoadsTakeTheirFileFromTheStepName) {
  startPage();
  // Name matching stops at the dot, so "bg.txt" fits "bg.bmp" as well as the picture does; the
  // file type has to decide between them.
  command("IFileSet 2, \"bg.txt\"");  // not a picture: passed over
  command("ISurfSet 5");
  DXGLfileIdHook = nullptr;          // the load finds no registered file
  ASSERT_EQ(DXGLloadSurf(5, "bg.bmp", 0), 1);
  CELrecordName(5, -1, "bg.bmp");
  // 0 means no file is known yet. The capture must turn it into 2, the plus-one form of file
  // number 1.
  ASSERT_EQ(SurfRebuildLog.fileId[0][0], 0);
  SAVcaptureSnapshot(0);
  EXPECT_EQ(SurfRebuildLog.fileId[0][0], 2);  // the live log is resolved as well
  EXPECT_EQ(CurSnapshot.surfaces.fileId[0][0], 2);
  DXGLreleaseSurf(5);
  ASSERT_EQ(SAVrestoreSnapshot(CurSnapshot), 1);
  EXPECT_EQ(pixel(5, 7, 0), 0x00FF00u);
}

// The composite is logged under surface 20 in slot 0 but also draws on surface 21, whose create is
// logged in slot 1. The restore therefore needs the partner to exist before it replays the
// composite.
TEST_F(Snapshot, CompositeFindsItsPartnerFromALaterSlot) {
  startPage();
  MivoPictureAdd("m.bmp", mivo_test::WriteBmp(8, 4, 24, [](int x, int) { return x < 2 ? 0xFFFFFFu : 0x404040u; }));
  command("IFileSet 3, \"m.bmp\"");
  command("ISurfSet 20");
  command("ISurfSet 21");
  ASSERT_EQ(DXGLcreateSurf(20, 8, 4, 0), 1);
  ASSERT_EQ(DXGLcreateSurf(21, 8, 4, 0), 1);
  DXGLfillRect(20, nullptr, 0x123456);
  DXGLfillRect(21, nullptr, 0x000000);
  ASSERT_EQ(DXGLloadSurfAlpha(20, 21, 0, 0, "bg.bmp", "m.bmp", 0), 1);
  // The two are the create and the composite. The fills are not logged, so a restore cannot bring
  // their colours back by itself.
  ASSERT_EQ(SurfRebuildLog.count[0], 2u);
  ASSERT_EQ(SurfRebuildLog.op[0][1].w[4], 1u);  // the partner's registration slot
  std::vector<uint32_t> before;
  for (uint32_t s : {20u, 21u})
    for (int x = 0; x < 8; ++x) before.push_back(pixel(s, x, 1));
  SAVcaptureSnapshot(0);
  DXGLreleaseSurf(20);
  DXGLreleaseSurf(21);
  ASSERT_EQ(SAVrestoreSnapshot(CurSnapshot), 1);
  std::vector<uint32_t> after;
  for (uint32_t s : {20u, 21u})
    for (int x = 0; x < 8; ++x) after.push_back(pixel(s, x, 1));
  // The creates leave black surfaces; the composite redraws both from the pictures.
  EXPECT_EQ(after, before);
  EXPECT_EQ(SurfRebuildLog.count[0], 2u);
  EXPECT_STREQ(SurfNameTable[20] + 16, "bg.bmp");
  EXPECT_STREQ(SurfNameTable[21] + 0, "m.bmp");
}

TEST_F(Snapshot, OneEmitterIsKeptAndComesBackUnderANewNumber) {
  buildScene();
  ChipReset();
  SAVcaptureSnapshot(0);
  scramble();
  ASSERT_EQ(SAVrestoreSnapshot(CurSnapshot), 1);
  // A chip in use has its emitter word above 0, so this shows that restoring a snapshot without an
  // emitter makes none.
  for (const ChipRecord& r : ChipTable) ASSERT_LE(r.w[CW_EMITTER], 0);  // no chip in use: none made

  // Chip numbers start at 1 and table indices at 0, hence the subtraction. The particle is made
  // first, so a capture that simply took the first chip in use would store the wrong one.
  const int32_t particle = ChipNewSlot(0);
  ChipTable[particle - 1].w[CW_EMITTER] = 9;  // a particle of another emitter is not the one stored
  const int32_t emitter = ChipNewSlot(0);
  ChipTable[emitter - 1].w[CW_INTERVAL] = 42;
  SAVcaptureSnapshot(0);
  EXPECT_EQ(int32_t(CurSnapshot.chip[CW_ID]), emitter);
  EXPECT_EQ(CurSnapshot.chip[CW_INTERVAL], 42u);
  scramble();
  ASSERT_EQ(SAVrestoreSnapshot(CurSnapshot), 1);
  EXPECT_EQ(ChipTable[0].w[CW_ID], 1);  // every chip was freed, so the lowest number is taken
  EXPECT_EQ(ChipTable[0].w[CW_EMITTER], 1);
  EXPECT_EQ(ChipTable[0].w[CW_INTERVAL], 42);
  EXPECT_LE(ChipTable[1].w[CW_EMITTER], 0);
  ChipReset();
}

TEST_F(Snapshot, HostileWordsOfAStoredSceneAreBounded) {
  buildScene();
  ChipReset();
  SAVcaptureSnapshot(0);
  // The captures in the loop overwrite CurSnapshot, so the altered scene is kept in a copy of its
  // own.
  auto stored = std::make_unique<PageSnapshot>(CurSnapshot);  // 192 KB: off the stack
  PageSnapshot& s = *stored;
  // A bare emitter that never emits: its timer counts the warm-up steps the restore ran.
  s.chip[CW_EMITTER] = 1;
  s.chip[CW_INTERVAL] = 0x7FFFFFFF;
  // List words are cell numbers plus one. These are the lowest signed value, -1, the number just
  // past the last cell and the largest signed value; none may be used as an index.
  const uint32_t cellWords[] = {0x80000000u, 0xFFFFFFFFu, uint32_t(SCN_CELLS) + 1, 0x7FFFFFFFu};
  for (int i = 0; i < 4; ++i) s.cellList[SNAP_CELLS - 1 - i] = cellWords[i];
  // 250 is an ordinary amount, 0x7FFFFFFF must stop at CHIP_WARMUP_MAX, and 0x80000000 is negative
  // as a signed word and must give 0 steps.
  for (uint32_t warmUp : {250u, 0x7FFFFFFFu, 0x80000000u}) {
    s.chip[CW_WARMUP] = warmUp;
    s.chip[CW_TIMER] = 0;
    scramble();
    ASSERT_EQ(SAVrestoreSnapshot(s), 1) << warmUp;
    EXPECT_EQ(ChipTable[0].w[CW_TIMER], std::clamp(int32_t(warmUp), 0, CHIP_WARMUP_MAX)) << warmUp;
    // The restored list is what the next capture and restore read.
    SAVcaptureSnapshot(0);
    // The bad word itself is carried along unchanged; it is its cell record that is written as
    // free, with source -1.
    EXPECT_EQ(CurSnapshot.cellList[SNAP_CELLS - 1], 0x80000000u);
    EXPECT_EQ(CurSnapshot.cells[SNAP_CELLS - 1].cell.srcSurf, -1);  // stored as free
  }
  ChipReset();
}

TEST_F(Snapshot, PageStartSaveAndLoadRollTheRegistersBack) {
  const std::string text = "\n:start\n@[100] = 7;\nIPageStart 3\n@[101] = @[101] + 1;\n@[100] = 999;\nISave 5\n"
                           "ILoad 5\nWait 1\nWait 1\nWait 1\n";
  MivoScriptFileAdd("game.vqs", text);
  HISbindCommands();
  APPwireHistory();
  // Hooks the capture to the page start, so IPageStart itself takes the snapshot here, with
  // register 100 at 7 and 101 at 0, before the rest of the page runs.
  HisHook.capture = SAVcaptureSnapshot;
  HisHook.ringGuard = [] { return &MemoryRing.guard; };
  command("IFileSet 0, \"game.vqs\"");
  HISscanPages(text.c_str(), 1);
  ASSERT_EQ(SCRstartMain("game.vqs"), 1);
  // The first step runs up to ILoad, which only posts the request; the load itself waits for the
  // second step.
  ASSERT_EQ(SCRstep(), 0);
  EXPECT_EQ(RegArea[101], 1);
  EXPECT_EQ(ScrInterrupt, 5u | SAV_LOAD_POSTED);
  EXPECT_TRUE(fs::exists(slotFile(5)));
  // The load brings back the page start's registers; the page then runs once more.
  ASSERT_EQ(SCRstep(), 0);
  // The load puts 101 back to 0 and the second run of the page raises it to 1. Without the
  // rollback it would be 2.
  EXPECT_EQ(RegArea[101], 1);
  EXPECT_EQ(RegArea[100], 999);
  EXPECT_EQ(History.count, 1);  // the page entered once, not once per run
  HisHook = HisHooks{};
}

TEST_F(Snapshot, TheOptionWriteOfTheConfigurationKeepsACopy) {
  SYSbindCommands();
  // The write sets register 23 and a separate copy. Operation 0x90 reads that copy, and 0x91
  // changes it without touching the register.
  command("CfgCtrl 0xFF00, 48, 0x10005");
  EXPECT_EQ(RegArea[23], 0x10005);
  command("IQSaveCtrl 0x90, 300");
  EXPECT_EQ(RegArea[300], 0x10005);
  command("IQSaveCtrl 0x91, 3");
  EXPECT_EQ(SaveOptionsCopy, 3);
  EXPECT_EQ(RegArea[23], 0x10005);  // the copy alone
}
