// The surface, cell-table, cell and frame commands, run as script lines through the interpreter.
#include <cstdlib>
#include <cstring>

#include "display/image.h"
#include "fixture.h"
#include "support/bmp_writer.h"
#include "support/script_files.h"

namespace {
// Boot scripts append this loop after their setup lines. The main task falls into it and yields
// once per frame, so it stays alive and never runs on into the labels placed behind it.
const char kIdle[] = ":Idle\nWait 1\nJump \"Idle\"\n";

// Cases mostly drive the interpreter in one of two ways. `run` executes loose script lines at
// once, while `boot` loads a whole script whose tasks then advance frame by frame through `frames`
// or `SCRstep`. The results are read back from the cell records and the registers in `RegArea`.
class Commands : public SceneTest {
 protected:
  // A cell of surface 5 (64 x 64) shown at (100, 100), changed flags cleared.
  Cell* shownCell(int32_t n) {
    // The surface is created only if absent, so a test can prepare surface 5 with its own contents
    // first. The cell itself is made anew on each call, which gives the caller default attributes
    // again.
    if (!DXGLgetSurf(5)) surface(5, 64, 64, 0x123456);
    run("CMake " + std::to_string(n) + ", 5, 0, 0, 32, 32, 100, 100\nCShow " + std::to_string(n) + ", 1\n");
    Cell* c = cell(n);
    // Showing a cell marks it as changed, so the flag is cleared here. A flag seen later then
    // comes from the command under test.
    c->dirty = 0;
    return c;
  }
};

// ---- creation and tasks -------------------------------------------------------------------------

TEST_F(Commands, CMakeResetsTheCellAndStopsItsTask) {
  // The Spin label stands behind the idle loop, so only the task started by CAnime reaches it.
  ASSERT_TRUE(boot(std::string(":Start\nCMake 3, 5, 1, 2, 30, 40, 50, 60\nCAnime 3, \"Spin\"\n") + kIdle +
                   ":Spin\nCMove 3, 1, 0\nWait 1\nJump \"Spin\"\n"));
  EXPECT_EQ(frames(1), 0);
  Cell* c = cell(3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CELtaskIndex(3), 0);
  // Values that differ from the defaults are planted here, so the checks after CMakeZ prove a
  // reset and not just untouched fields.
  c->tone = 7;
  c->work[1] = 9;
  // CMakeZ reuses the number of a live cell whose task is still running. CAChk then reports 0 for
  // the stopped task. CChk gives the cell number if the cell exists and -1 if not, and for
  // argument -1 it gives the record the lines run under, 1500.
  run("CMakeZ 3, 6, 0, 0, 8, 8, 1, 2, 44\nCAChk 10, 3\nCChk 11, 3\nCChk 12, 4\nCChk 13, -1\n");
  c = cell(3);
  EXPECT_EQ(CELtaskIndex(3), -1);
  EXPECT_EQ(c->srcSurf, 6);
  EXPECT_EQ(c->z, 44);
  EXPECT_EQ(c->tone, 255);
  EXPECT_EQ(c->work[1], 0);
  EXPECT_EQ(c->alpha, 256);
  EXPECT_EQ(c->dstSurf, 1002u);
  // All bits set means that the cell has no colour key; the hit test below relies on the same
  // value.
  EXPECT_EQ(c->colourKey, 0xFFFFFFFFu);
  EXPECT_EQ(c->shown, 0u);
  EXPECT_EQ(RegArea[10], 0);
  EXPECT_EQ(RegArea[11], 3);
  EXPECT_EQ(RegArea[12], -1);
  EXPECT_EQ(RegArea[13], 1500);
}

TEST_F(Commands, CellTaskThatErasesItsOwnCellEndsOnThatLine) {
  // Register 1 is set just before CErase and register 2 just after it, so the pair shows exactly
  // where the task of cell 3 ended. Register 3 counts the frames in which the task of cell 4 ran.
  ASSERT_TRUE(boot(std::string(":Start\nCMake 3, 5, 0, 0, 8, 8, 0, 0\nCMake 4, 5, 0, 0, 8, 8, 0, 0\n"
                               "CAnime 3, \"Self\"\nCAnime 4, \"Other\"\n") +
                   kIdle + ":Self\n@[1] = 1;\nCErase 3\n@[2] = 1;\nWait 1\n:Other\n@[3] = @[3] + 1;\nWait 1\nJump \"Other\"\n"));
  EXPECT_EQ(frames(3), 0);
  EXPECT_EQ(RegArea[1], 1);
  EXPECT_EQ(RegArea[2], 0);
  EXPECT_EQ(cell(3), nullptr);
  EXPECT_EQ(CellTaskCount, 1);
  EXPECT_EQ(RegArea[3], 3);  // the next task still ran in the frame its neighbour ended
}

TEST_F(Commands, CExtAnimeStartsAtALabelOfAnotherScript) {
  // The file is registered as .vqs but asked for as "anim.txt", so the extension in the command
  // does not decide which script is found. The second CExtAnime names an unknown label and must
  // leave the running task alone.
  addFile("anim.vqs", ":Walk\nCMove 2, 2, 0\nWait 1\nJump \"Walk\"\n");
  ASSERT_TRUE(boot(std::string(":Start\nCMake 2, 5, 0, 0, 8, 8, 10, 0\nCExtAnime 2, \"anim.txt\", \"Walk\"\n"
                               "CExtAnime 2, \"anim\", \"Nowhere\"\n") +
                   kIdle));
  EXPECT_EQ(frames(3), 0);
  // Three frames at 2 pixels each move the cell from 10 to 16.
  EXPECT_EQ(cell(2)->x, 16);
  // Cell number -1 stops the tasks of all cells here, not just that of the current one.
  run("CAStop -1, 1\n");
  EXPECT_EQ(CellTaskCount, 0);
}

// ---- placement and attributes ---------------------------------------------------------------------

TEST_F(Commands, AttributeCommandsSetFieldsAndTheChangedFlag) {
  // One row is a script line, whether it should raise the changed flag, and a check on the
  // resulting cell. The checks capture nothing, which lets them convert to plain function
  // pointers.
  struct Case {
    const char* line;
    bool dirty;
    bool (*check)(const Cell*);
  };
  // Setting a value the cell already has leaves the flag clear, as with CPos to 100, 100. ChangeZ,
  // CCKey and CGroup store new values without raising it. A zero width or height in CSrc keeps the
  // old size, and 0x80000000 in CSrcC keeps that one field. CTone 384 is stored as 127 towards
  // white, whereas 128 stays 128 towards black. Mode 4 of CAlphaM is out of range and falls back
  // to alpha 256 with mode 0.
  const Case cases[] = {
      {"CPos 1, 100, 100", false, [](const Cell* c) { return c->x == 100; }},
      {"CPos 1, 101, 100", true, [](const Cell* c) { return c->x == 101; }},
      {"CMove 1, 0, 0", false, [](const Cell* c) { return c->x == 100; }},
      {"CMove 1, -5, 3", true, [](const Cell* c) { return c->x == 95 && c->y == 103; }},
      {"CPosZ 1, 100, 100, 7", true, [](const Cell* c) { return c->z == 7; }},
      {"ChangeZ 1, 9", false, [](const Cell* c) { return c->z == 9; }},
      {"CSrc 1, 4, 5, 0, 0", true,
       [](const Cell* c) { return c->srcRect[0] == 4 && c->srcRect[1] == 5 && c->srcRect[2] == 32; }},
      {"CSrc 1, 0, 0, 32, 32", false, [](const Cell* c) { return c->srcRect[3] == 32; }},
      {"CSrcC 1, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000", false,
       [](const Cell* c) { return c->srcRect[2] == 32 && c->origin[0] == 0; }},
      {"CSrcC 1, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 3, 0x80000000", true,
       [](const Cell* c) { return c->origin[0] == 3 && c->srcRect[0] == 0; }},
      {"CTone 1, 384", true, [](const Cell* c) { return c->tone == 127 && c->toneColour == 0xFFFFFFu; }},
      {"CTone 1, 128", true, [](const Cell* c) { return c->tone == 128 && c->toneColour == 0u; }},
      {"CToneC 1, 0x102030, 40", true, [](const Cell* c) { return c->tone == 40 && c->toneColour == 0x102030u; }},
      {"CAlpha 1, 99", true, [](const Cell* c) { return c->alpha == 99 && c->alphaMode == 1; }},
      {"CAlphaM 1, 80, 3", true, [](const Cell* c) { return c->alpha == 80 && c->alphaMode == 3; }},
      {"CAlphaM 1, 80, 4", true, [](const Cell* c) { return c->alpha == 256 && c->alphaMode == 0; }},
      {"CReduct 1, -0x10000", true, [](const Cell* c) { return c->scale[0] == -0x10000 && c->scale[1] == -0x10000; }},
      {"CReductXY 1, 0x20000, 0x8000", true, [](const Cell* c) { return c->scale[0] == 0x20000 && c->scale[1] == 0x8000; }},
      {"CCKey 1, 0xFF00", false, [](const Cell* c) { return c->colourKey == 0xFF00u; }},
      {"CGroup 1, 6, 9", false, [](const Cell* c) { return c->groupMask == 6u && c->redrawMask == 9u; }},
      {"CSurf 1, 5", false, [](const Cell* c) { return c->srcSurf == 5; }},
      {"CSurf 1, 8", true, [](const Cell* c) { return c->srcSurf == 8; }},
      {"CDrawSurf 1, 7", true, [](const Cell* c) { return c->dstSurf == 7u; }},
      {"CUpdate 1", true, [](const Cell*) { return true; }},
      {"CShow 1, 1", false, [](const Cell* c) { return c->shown == 1u; }},
      {"CShow 1, 0", true, [](const Cell* c) { return c->shown == 0u; }},
      {"CRedraw 1", false, [](const Cell*) { return true; }},
  };
  for (const Case& t : cases) {
    // Rebuilding the cell for each row keeps the rows independent, so their order does not matter
    // and rows can be added anywhere.
    Cell* c = shownCell(1);
    run(std::string(t.line) + "\n");
    c = cell(1);
    EXPECT_EQ(c->dirty, t.dirty ? 1u : 0u) << t.line;
    EXPECT_TRUE(t.check(c)) << t.line;
  }
}

TEST_F(Commands, HiddenCellMovesWithoutBeingChangedAndMissingCellsAreIgnored) {
  shownCell(1)->shown = 0;
  // The position still follows the commands while hidden: CPos puts x at 5 and CMove adds 1,
  // giving 6. Numbers 1501 and -2 name no cell, and CPos must not create cell 77.
  run("CPos 1, 5, 5\nCMove 1, 1, 1\nCPos 77, 1, 1\nCTone 1500, 3\nCTone 1501, 3\nCTone -2, 3\n");
  EXPECT_EQ(cell(1)->dirty, 0u);
  EXPECT_EQ(cell(1)->x, 6);
  EXPECT_EQ(cell(77), nullptr);
  EXPECT_EQ(cell(1500)->tone, 3);  // the main task's record takes attributes too
}

TEST_F(Commands, ShowGroupPushesAndPopsTheShownFlag) {
  shownCell(1)->groupMask = 2;
  shownCell(2)->groupMask = 4;
  // The third argument is the new shown flag, with -1 taking back the saved one. The last argument
  // 1 saves the current flag first. Cell 2 has group mask 4, which shares no bit with 2, so it is
  // left alone.
  run("CShowGroup 0, 2, 0, 1\n");
  EXPECT_EQ(cell(1)->shown, 0u);
  EXPECT_EQ(cell(1)->showDepth, 1);
  EXPECT_EQ(cell(2)->shown, 1u);
  run("CShowGroup 0, 2, -1, 0\n");
  EXPECT_EQ(cell(1)->shown, 1u);
  EXPECT_EQ(cell(1)->showDepth, 0);
  run("CShowGroup 0, 2, -1, 0\n");  // empty stack: unchanged
  EXPECT_EQ(cell(1)->shown, 1u);
  // The first call saves a 1 and the next two save 0. The fourth finds the stack full and must not
  // push out the oldest entry.
  run("CShowGroup 2, 0, 0, 1\nCShowGroup 2, 0, 0, 1\nCShowGroup 2, 0, 0, 1\nCShowGroup 2, 0, 0, 1\n");
  EXPECT_EQ(cell(2)->showDepth, 3);  // three saved flags at most
  run("CShowGroup 1, 0xFFFFFFFF, -1, 0\nCShowGroup 1, 0xFFFFFFFF, -1, 0\nCShowGroup 1, 0xFFFFFFFF, -1, 0\n");
  // The third pop brings back the 1 saved first. Had the fourth push displaced it, the cell would
  // still be hidden.
  EXPECT_EQ(cell(2)->shown, 1u);
}

TEST_F(Commands, ClipTableHoldsSixteenRectanglesAndSharesEqualOnes) {
  shownCell(1);
  // The full 800 x 600 rectangle has index 0, which leaves 15 places for others.
  run("CClip 1, 0, 0, 800, 600\n");
  EXPECT_EQ(cell(1)->clipIndex, 0u);
  std::string s;
  // Each new rectangle takes the next index, so the one with left edge i lands at index i.
  for (int i = 1; i <= 15; ++i) s += "CClip 1, " + std::to_string(i) + ", 0, 100, 100\n";
  run(s);
  EXPECT_EQ(cell(1)->clipIndex, 15u);
  // An equal rectangle is found again at index 3 and takes no new entry, which is why it still
  // works with the table full.
  run("CClip 1, 3, 0, 100, 100\n");
  EXPECT_EQ(cell(1)->clipIndex, 3u);
  run("CClip 1, 99, 0, 100, 100\n");  // a 17th rectangle: unchanged
  EXPECT_EQ(cell(1)->clipIndex, 3u);
  EXPECT_EQ(ClipTable.count, 16);
}

TEST_F(Commands, FrameWaitShowsTheNewRectangleAndHoldsTheLine) {
  // The second argument of CSrcA and the third of CCellA are the number of frames to wait. Each
  // register set between them marks how far the task has come.
  ASSERT_TRUE(boot(std::string(":Start\nCMake 1, 5, 0, 0, 8, 8, 0, 0\nCSrcA 1, 0, 8, 0, 8, 8\n@[1] = 1;\n"
                               "CSrcA 1, 3, 16, 0, 8, 8\n@[2] = 1;\n"
                               "CCellA 1, 1, 0\n@[3] = 1;\nCCellA 1, 2, 2\n@[4] = 1;\n") +
                   kIdle));
  SCRstep();
  EXPECT_EQ(RegArea[1], 1);  // wait 0 goes on in the same frame
  // The new rectangle is in place as soon as the wait begins, not when it ends.
  EXPECT_EQ(cell(1)->srcRect[0], 16);
  EXPECT_EQ(RegArea[2], 0);
  SCRstep();
  SCRstep();
  EXPECT_EQ(RegArea[2], 0);
  // The wait of 3 began in the first step and held through the second and third. The fourth step
  // passes it, goes straight through CCellA with wait 0, and stops at the one with wait 2.
  SCRstep();
  EXPECT_EQ(RegArea[2], 1);  // held for three frames
  EXPECT_EQ(RegArea[3], 1);
}

// ---- cell tables and frames --------------------------------------------------------------------

TEST_F(Commands, CellTableBlockBuildsTheFrameListOfASurface) {
  surface(5, 64, 64, 0);
  // CellTSet runs the CellI lines at the label and comes back when it meets an entry of all zeros.
  // That closing entry is not counted, so Frames yields three. In CCell, surface -1 stands for the
  // cell's own source surface.
  ASSERT_TRUE(boot(std::string(":Start\nCMake 1, 5, 0, 0, 0, 0, 0, 0\nCShow 1, 1\nCellTSet 5, \"Frames\"\n"
                               "@[1] = 1;\nCCell 1, 1, -1\nWait 1\nCCell 1, 2, 5\nCCell 1, 7, 5\n"
                               "CellTSet 6, \"None\"\n") +
                   kIdle + ":Frames\nCellI 0, 0, 16, 16, 8, 8\nCellI 16, 0, 16, 24, 1, 2\nCellI 32, 0, 8, 8, 0, 0\n"
                           "CellI 0, 0, 0, 0, 0, 0\n:None\nCellI 0, 0, 0, 0, 0, 0\n"));
  SCRstep();
  EXPECT_EQ(RegArea[1], 1);  // back after the CellTSet line
  EXPECT_EQ(DXGLgetSurf(5)->frameCount, 3);
  EXPECT_EQ(cell(1)->srcRect[0], 16);
  EXPECT_EQ(cell(1)->srcRect[3], 24);
  EXPECT_EQ(cell(1)->origin[1], 2);
  EXPECT_EQ(cell(1)->dirty, 1u);
  SCRstep();
  EXPECT_EQ(cell(1)->srcRect[0], 32);  // entry 2, and entry 7 (past the end) changed nothing
  EXPECT_EQ(cell(1)->srcRect[2], 8);
  // After the reset the surface has no entries, so CCell 0 finds nothing and the rectangle stays
  // at 32 instead of going to 0.
  run("CellTReset 5\nCCell 1, 0, 5\n");
  EXPECT_EQ(cell(1)->srcRect[0], 32);
}

TEST_F(Commands, CopiesOverlayKindsAndWorkValues) {
  Cell* a = shownCell(1);
  a->work[2] = 77;
  a->toneColour = 0x0A0B0C;
  shownCell(2);
  // CPos runs before the copies, so they carry the new position. CCopyReg writes the record to
  // consecutive registers from the given one: x at offset 4, y at 5, the tone colour at 18 and
  // work[2] at 22. The last COvl has an invalid kind, 5, and must leave the kind set just before
  // it.
  run("CPos 1, 300, 301\nCCopy 2, 1\nCCopyReg 100, 1\nCCopyReg 4040, 1\nCOvl 2, 2, 1\nCOvl 1, 1, 0\nCOvl 1, 5, 0\n");
  EXPECT_EQ(cell(2)->x, 300);
  EXPECT_EQ(cell(2)->work[2], 77);
  // CPos marked cell 1 as changed, but the copy does not hand that flag on to cell 2.
  EXPECT_EQ(cell(2)->dirty, 0u);
  EXPECT_EQ(RegArea[100 + 4], 300);
  EXPECT_EQ(RegArea[100 + 18], 0x0A0B0C);
  EXPECT_EQ(RegArea[100 + 22], 77);
  EXPECT_EQ(RegArea[4045], 301);
  EXPECT_EQ(RegArea[4049], 32);  // srcW; the rest lies past the register space and is dropped
  EXPECT_EQ(cell(2)->ovlKind, CellKindCapture);
  EXPECT_EQ(cell(2)->ovlCell, 1);
  EXPECT_EQ(cell(1)->ovlKind, CellKindOverlay);
}

TEST_F(Commands, WorkValueOps) {
  struct Case {
    int32_t start, value, op, result;
  };
  // Division and remainder by zero leave the start value, 9. INT32_MIN divided by -1 does not fit
  // in 32 bits, so the quotient stays INT32_MIN and the remainder is 0. Op 35 divides unsigned: -8
  // is 0xFFFFFFF8, and half of that is 0x7FFFFFFC.
  const Case cases[] = {
      {5, 9, 0, 9},        {5, 2, 1, 7},         {7, 2, 2, 5},       {7, 3, 3, 3},    {7, 1, 4, 6},
      {7, 3, 16, 10},      {7, 3, 17, 4},        {7, 3, 18, 21},     {7, 3, 34, 21},  {-7, 2, 19, -3},
      {-7, 2, 20, -1},     {-8, 2, 35, 0x7FFFFFFC}, {9, 0, 19, 9},   {9, 0, 20, 9},   {9, 0, 35, 9},
      {INT32_MIN, -1, 19, INT32_MIN}, {INT32_MIN, -1, 20, 0},
  };
  shownCell(1);
  for (const Case& t : cases) {
    cell(1)->work[0] = t.start;
    // Lines given to `run` execute under record 1500, so CLWrk with -1 works on these locals.
    // Every row thus checks the same operation on a cell's work value and on a script local.
    ScrLocals[1500][31] = t.start;
    run("CWrk 1, 0, " + std::to_string(t.value) + ", " + std::to_string(t.op) + "\nCLWrk -1, 31, " +
        std::to_string(t.value) + ", " + std::to_string(t.op) + "\n");
    EXPECT_EQ(cell(1)->work[0], t.result) << t.op;
    EXPECT_EQ(ScrLocals[1500][31], t.result) << t.op;
  }
  cell(1)->work[3] = 42;
  // Register 5000 lies past the register space, so that write must be dropped. CLWrk can also name
  // the locals of another record, here 1400.
  run("CWrk 1, 3, 200, 99\nCWrk 1, 4, 1, 0\nCWrk 1, 3, 5000, 99\nCLWrk 1400, 2, 8, 0\nCWrk -1, 1, 6, 0\n");
  EXPECT_EQ(RegArea[200], 42);  // another op writes the value into register v
  EXPECT_EQ(ScrLocals[1400][2], 8);
  EXPECT_EQ(cell(1500)->work[1], 6);
}

// ---- hit test ---------------------------------------------------------------------------------

TEST_F(Commands, HitTestReadsTheCellsPixelMinusItsKey) {
  // The surface is filled with the key colour except for a black block, so one surface offers both
  // transparent and opaque pixels.
  surface(5, 64, 64, 0x00FF00);
  fill(5, 10, 10, 20, 20, 0);
  // The hook lambdas capture nothing, so the mouse position they return has to live in static
  // variables.
  static int32_t mx, my;
  ScrHook.mouseX = [] { return mx; };
  ScrHook.mouseY = [] { return my; };
  run("CMake 1, 5, 0, 0, 64, 64, 100, 100\nCCKey 1, 0x00FF00\n");
  struct Case {
    int32_t x, y;
    uint32_t result;
  };
  // With the cell at 100, 100, the mouse at 101 meets pixel 1, which equals the key and gives 0.
  // At 112 it meets a black pixel, and 0 minus the key wraps around to a nonzero value. Columns 99
  // and 164 are the first ones outside the 64-pixel width.
  for (const Case t : {Case{101, 101, 0}, Case{112, 112, 0u - 0x00FF00u}, Case{99, 112, 0}, Case{164, 112, 0}}) {
    mx = t.x;
    my = t.y;
    run("MChkChr 10, 1\n");
    EXPECT_EQ(uint32_t(RegArea[10]), t.result) << t.x;
  }
  run("CCKey 1, 0xFFFFFFFF\n");
  mx = my = 112;
  run("MChkChr 10, 1\n");
  // Without a key the raw pixel value 0 would look like a miss, so a hit is reported as 1.
  EXPECT_EQ(RegArea[10], 1);  // an opaque pixel of value 0 without a key
  run("CReduct 1, -0x10000\nMChkChr 11, 1\n");
  EXPECT_EQ(RegArea[11], 0);  // mirrored: covers nothing
  // A source rectangle reaching past the surface hits nothing there.
  run("CReduct 1, 0x10000\nCSrc 1, 40, 40, 64, 64\n");
  // The mouse at 130 is 30 pixels into the cell, so the source pixel is 40 + 30 = 70, beyond the
  // 64-pixel surface.
  mx = my = 130;
  // The register is preset to 5 so that the 0 must have been written by the command.
  RegArea[12] = 5;
  run("MChkChr 12, 1\n");
  EXPECT_EQ(RegArea[12], 0);
  EXPECT_EQ(CELhitTestAt(1, 800, 0), 0u);
}

// ---- surfaces ---------------------------------------------------------------------------------


TEST_F(Commands, SurfaceCommands) {
  surface(SurfFrame, 800, 600, 0);
  surface(SurfFrameOut, 800, 600, 0);
  for (uint32_t id : {3u, 994u, 996u, 997u, 999u}) surface(id, 8, 8, 0x111111);
  // SSize on the missing surface 50 writes 0 instead of leaving the register alone. SMode with -1
  // as its last argument reads the mode into register 20.
  run("SMake 2, 40, 30, 1\nSSize 2, 10, 11\nSSize 50, 12, 13\nSMode 2, 5, 1\nSMode 2, 4, 2\nSMode 2, 20, -1\n");
  EXPECT_EQ(RegArea[10], 40);
  EXPECT_EQ(RegArea[11], 30);
  EXPECT_EQ(RegArea[12], 0);
  EXPECT_EQ(RegArea[20], 1);
  // The frame-output rule: 1002 names the frame being shown.
  FrameOutIndex = 1;
  // Size -1 fills the whole surface, and the top byte of the colour is ignored. SCopyR asks for 20
  // x 20 pixels at 30, 20 of a 40 x 30 surface, so only 10 x 10 fit.
  run("SFillR 1002, 0, 0, -1, -1, 0x00FF8040\nSCopy 2, 1002\nSCopyR 2, 30, 20, 1002, 0, 0, 20, 20\n");
  EXPECT_EQ(pixel(SurfFrameOut, 799, 599), 0xFF8040u);
  EXPECT_EQ(pixel(SurfFrame, 799, 599), 0u);
  EXPECT_EQ(pixel(2, 39, 29), 0xFF8040u);
  FrameOutIndex = 0;
  // SInit drops the ordinary surface 3 but keeps reserved ones such as 994 and 997. SErase -1 goes
  // further and drops 999 too, yet the frame surface survives both.
  run("SInit\n");
  EXPECT_EQ(DXGLgetSurf(3), nullptr);
  EXPECT_NE(DXGLgetSurf(994), nullptr);
  EXPECT_NE(DXGLgetSurf(997), nullptr);
  run("SErase -1\n");
  EXPECT_EQ(DXGLgetSurf(999), nullptr);
  EXPECT_NE(DXGLgetSurf(SurfFrame), nullptr);
}

// Pictures come from an in-memory store here instead of the file layer. The loader's file
// functions and id hook are globals, so TearDown must put them back or later tests would read from
// the store.
class Pictures_ : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    MivoPicturesClear();
    DXGLfiles = MivoPictureFiles;
    DXGLfileIdHook = [](const char*) { return int32_t(40); };
  }
  void TearDown() override {
    DXGLfiles = DXGLfileLayer;
    DXGLfileIdHook = nullptr;
    Commands::TearDown();
  }
};

TEST_F(Pictures_, LoadPicRecordsNamesAndLayeredLoadsRecordSteps) {
  MivoPictureAdd("bg\\a.bmp", mivo_test::WriteBmp(16, 8, 24, [](int x, int) { return x < 8 ? 0xFF0000u : 0x0000FFu; }));
  MivoPictureAdd("b.bmp", mivo_test::WriteBmp(4, 4, 24, [](int, int) { return 0x00FF00u; }));
  MivoPictureAdd("c.bmp", mivo_test::WriteBmp(4, 4, 24, [](int, int) { return 0x00FF00u; }));
  SurfRebuildLog.surf[0] = 7 + 1;  // surface 7 is registered for snapshots
  // The script's forward slash finds the file stored with a backslash. SChk with an empty name
  // asks only whether the surface is there, and a given name is compared without its directory and
  // without regard to case.
  run("LoadPic 7, \"bg/a.bmp\", 0\nSChk 10, 7, \"\"\nSChk 11, 7, \"A.BMP\"\nSChk 12, 7, \"b.bmp\"\nSChk 13, 8, \"\"\n");
  EXPECT_EQ(pixel(7, 0, 0), 0xFF0000u);
  EXPECT_STREQ(SurfNameTable[7], "a.bmp");
  EXPECT_EQ(RegArea[10], 1);
  EXPECT_EQ(RegArea[11], 1);
  EXPECT_EQ(RegArea[12], 0);
  EXPECT_EQ(RegArea[13], 0);
  // The step is the number of operations logged for the surface, the load included, minus one.
  run("LoadPicAdd 7, 0, 0, \"b.bmp\", -1, 0\n");
  // The step picks a 16-byte slot in the surface's name row, so step 1 is at offset 16. It must
  // stay below 7 because the next load uses step + 1, and 7 is the last slot.
  const int32_t step = int32_t(SurfRebuildLog.count[0]) - 1;
  ASSERT_GE(step, 1);
  ASSERT_LT(step, 7);
  EXPECT_STREQ(SurfNameTable[7] + 16 * step, "b.bmp");
  run("LoadPicAdd 7, 4, 0, \"c.bmp\", -1, 0\n");
  EXPECT_EQ(int32_t(SurfRebuildLog.count[0]) - 1, step + 1);
  EXPECT_STREQ(SurfNameTable[7] + 16 * (step + 1), "c.bmp");
  // c.bmp was placed at x = 4 and is 4 wide, so column 5 belongs to it and not to b.bmp.
  EXPECT_EQ(pixel(7, 5, 0), 0x00FF00u);
  // Reserved surfaces beyond the name table load, and record no name.
  run("LoadPic 1003, \"b.bmp\", 0\nSMake 1004, 4, 4, 0\nLoadPicAdd 1004, 0, 0, \"b.bmp\", -1, 0\n");
  EXPECT_NE(DXGLgetSurf(1003), nullptr);
}

TEST_F(Commands, PictureNamesAreCutAtACharacterBoundary) {
  // 126 letters and a two-byte character make 128 bytes. Cutting at 127 would leave half a
  // character, so the name must end at 126.
  std::string name(126, 'a');
  name += "\x82\xA0";  // a double-byte character across the 127-byte limit
  // Step -1 records a name with the whole row as its limit, while steps 0 to 7 address one slot
  // each. A slot holds 15 characters and the terminator, counted after the directory is removed.
  EXPECT_EQ(CELrecordName(7, -1, name.c_str()), 1);
  EXPECT_EQ(std::strlen(SurfNameTable[7]), 126u);
  EXPECT_EQ(CELrecordName(7, 0, "dir\\0123456789abcdefgh"), 1);
  EXPECT_STREQ(SurfNameTable[7], "0123456789abcde");
  EXPECT_EQ(CELrecordName(1000, -1, "x"), 0);
  EXPECT_EQ(CELrecordName(7, 8, "x"), 0);
}

TEST_F(Commands, SPrintfHandsItsArgumentsToTheTextPrinter) {
  surface(4, 320, 200, 0);
  // Static again because the hook captures nothing; the expectations read these after the script
  // has run.
  static std::vector<int32_t> seen;
  static std::string format;
  CELHook.printToSurface = [](SurfId t, int32_t ax, int32_t ay, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t direct, int32_t font, int32_t adv, int32_t lh, int32_t dbl, int32_t col,
                              int32_t sf, int32_t sl, int32_t sc, int32_t bg, const char* f, const int32_t* v,
                              int n) {
    // Only the first and last of the 16 values are kept, 7 and 22, which is enough to show that
    // the list arrives complete and in order.
    seen = {int32_t(t), ax, ay, x, y, w, h, direct, font, adv, lh, dbl, col, sf, sl, sc, bg, n, v[0], v[15]};
    format = f;
  };
  run("SPrintf 4, 10, 20, 3, 16, 18, 1, 0, 2, 5, -1, \"%d of %s\", 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
      "19, 20, 21, 22\n");
  // The 320 and 200 are the size of surface 4, which the script line never mentions.
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 0, 0, 10, 20, 320, 200, 1, 3, 16, 18, 1, 1, 0, 2, 5, -1, 16, 7, 22}));
  EXPECT_EQ(format, "%d of %s");
}

// ---- frame building and composition control ----------------------------------------------------------

// Each part is a 4 x 4 block of colour 0x010000 * (k + 1), the k-th present part.
void PartSheet(uint32_t mask) {
  // Counts the parts present, not the bit position, so the sheet is packed without gaps for absent
  // parts.
  int32_t k = 0;
  // Part 0 is the highest bit. With mask 0xF00F, parts 0 to 3 get k = 0 to 3 and parts 12 to 15
  // follow directly with k = 4 to 7.
  for (int32_t b = 15; b >= 0; --b)
    if (mask >> b & 1) {
      const DXGLRect r{k * 4, 0, k * 4 + 4, 4};
      DXGLfillRect(9, &r, 0x010000u * uint32_t(k + 1));
      ++k;
    }
}

TEST_F(Commands, PartsBuiltAssemblesTiles) {
  surface(9, 64, 4, 0);
  surface(8, 64, 64, 0);
  PartSheet(0xFFFF);
  // The last two arguments say how often part column 2 and part row 2 repeat. With 2 and 1 this
  // gives 3 + 2 = 5 columns and 3 + 1 = 4 rows.
  run("PartsBuilt 8, 0, 0, 9, 0, 0, 4, 4, 0xFFFF, 2, 1\n");
  // 5 columns by 4 rows: columns map to parts 0, 1, 2, 2, 3; rows to 0, 1, 2, 3.
  const int32_t col[5] = {0, 1, 2, 2, 3}, row[4] = {0, 1, 2, 3};
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 5; ++c)
      EXPECT_EQ(pixel(8, c * 4 + 1, r * 4 + 1), 0x010000u * uint32_t(row[r] * 4 + col[c] + 1)) << r << c;
  // Column 21 and row 17 lie in the first tile past the 5 x 4 block and must be untouched.
  EXPECT_EQ(pixel(8, 21, 1), 0u);
  EXPECT_EQ(pixel(8, 1, 17), 0u);

  // Only part rows 0 and 3: the missing rows close up, two rows are built.
  fill(8, 0, 0, 64, 64, 0);
  fill(9, 0, 0, 64, 4, 0);
  PartSheet(0xF00F);
  // The repeat count of 3 has no effect because part row 2 is absent from the mask.
  run("PartsBuilt 8, 0, 0, 9, 0, 0, 4, 4, 0xF00F, 0, 3\n");
  // Part 12 opens part row 3 and is the fifth block in the sheet, hence colour 0x050000 in the
  // second row.
  EXPECT_EQ(pixel(8, 1, 1), 0x010000u);
  EXPECT_EQ(pixel(8, 1, 5), 0x050000u);  // part row 3 right below row 0
  EXPECT_EQ(pixel(8, 1, 9), 0u);

  // Counts far beyond the destination end at its edges.
  run("PartsBuilt 8, -2000000000, 0, 9, 0, 0, 4, 4, 0xFFFF, 2147483000, 2147483000\n"
      "PartsBuilt 8, 0, 0, 9, 0, 0, 1, 1, 0xFFFF, -4, 5\n");
}

TEST_F(Commands, CompositionControl) {
  surface(SurfFrame, 800, 600, 0xFFFFFF);
  shownCell(1);
  // The argument is inverted: 0 turns merging on and 1 turns it off. The switch also asks for a
  // full redraw.
  run("OvlCtrl 0\n");
  EXPECT_EQ(OvlMerge, 1u);
  EXPECT_EQ(FullRedrawReq, 1u);
  FullRedrawReq = 0;
  run("OvlCtrl 1\nScreenPos 5, -6\nScreenClip 1, 2, 3, 4\n");
  EXPECT_EQ(OvlMerge, 0u);
  EXPECT_EQ(ScreenOffset.x, 5);
  EXPECT_EQ(ScreenOffset.y, -6);
  // Cleared by hand so that the request seen next can only come from RedrawAll.
  FullRedrawReq = 0;
  run("RedrawAll\n");
  EXPECT_EQ(FullRedrawReq, 1u);
  // DispOff hides the cell, marks it as changed and blackens the frame, which started out white.
  run("DispOff\n");
  EXPECT_EQ(cell(1)->shown, 0u);
  EXPECT_EQ(cell(1)->dirty, 1u);
  EXPECT_EQ(pixel(SurfFrame, 400, 300), 0u);

  // RedrawWait holds the task until a frame has been drawn; ForceNoDraw keeps it from being drawn.
  ASSERT_TRUE(boot(std::string(":Start\nForceNoDraw 1\nRedrawWait\n@[1] = 1;\n") + kIdle));
  // `SCRstep` advances the scripts without drawing, so the test plays the renderer and sets this
  // flag itself. Both steps before that must stop at RedrawWait.
  RedrawDone = 0;
  SCRstep();
  SCRstep();
  EXPECT_EQ(NoDrawFlag, 1);
  EXPECT_EQ(RegArea[1], 0);
  RedrawDone = 1;
  SCRstep();
  EXPECT_EQ(RegArea[1], 1);
}

TEST_F(Commands, WriteDrawsACellAtOnce) {
  surface(6, 200, 200, 0);
  Cell* c = shownCell(1);
  // Setting the fields directly moves the cell without a script command. Write then draws it into
  // surface 6 within the same line, with no frame in between, and pixel 9 just left of it stays
  // black.
  c->x = c->y = 10;
  run("Write 6, 1\n");
  EXPECT_EQ(pixel(6, 10, 10), 0x123456u);
  EXPECT_EQ(pixel(6, 9, 10), 0u);
}

TEST_F(Commands, CAdjMsgScalesTheSourceForDoubleSizeText) {
  Cell* c = shownCell(1);
  c->srcRect[0] = 30;
  c->srcRect[1] = 20;
  // Position and size are doubled and the arguments are taken off the position: 30 * 2 - 10 = 50,
  // 20 * 2 - 5 = 35, and the width goes from 32 to 64.
  run("CAdjMsg 1, 10, 5\n");
  EXPECT_EQ(c->srcRect[0], 50);
  EXPECT_EQ(c->srcRect[1], 35);
  EXPECT_EQ(c->srcRect[2], 64);
  // With smoothing off the position is left as it is, while the size still doubles, taking the
  // height from 64 to 128.
  CELHook.noSmooth = [] { return int32_t(1); };
  run("CAdjMsg 1, 10, 5\n");
  EXPECT_EQ(c->srcRect[0], 50);
  EXPECT_EQ(c->srcRect[3], 128);
}
}  // namespace
