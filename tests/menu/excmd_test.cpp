#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "input/cursor.h"
#include "input/devices.h"
#include "input/state.h"
#include "message/textslot.h"
#include "platform/events.h"
#include "platform/headless/input_script.h"
#include "scene/extprm.h"
#include "save/save.h"
#include "script/regs.h"
#include "shell/app.h"
#include "compose/compose.h"
#include "shell/frame.h"
#include "sound/snd.h"
#include "support/runner.h"

namespace {

uint32_t* header(int n) { return ExCmdLayerRec[n].w; }
uint32_t* item(int n, int i) { return header(n) + 32 * (i + 1); }
int32_t windowCell(int n) { return 100 + 10 * n; }
int32_t itemCell(int n, int i) { return 101 + 10 * n + i; }

// Layer n: a 400x300 window of surface 5 at (200, 150) with its key, and items of 100x40 whose normal look is
// surface 6 and pointed look surface 7; item i covers (220, 180 + 50 i) to (319, 219 + 50 i). Item i's code
// opens layer 2 + i, the cancel code closes the layer.
void defineLayer(int n, int items, uint32_t flags) {
  uint32_t* h = header(n);
  std::memset(h, 0, sizeof ExCmdLayerRec[n]);
  h[ExhFlags] = flags;
  h[ExhCount] = uint32_t(items);
  h[ExhCancelCode] = uint32_t(n) << 8 | ExcClose;
  h[ExhSurf] = 5;
  h[ExhEffect] = uint32_t(-1);
  h[ExhCell] = uint32_t(windowCell(n));
  h[ExhRect + 2] = 400;
  h[ExhRect + 3] = 300;
  h[ExhPos] = 200;
  h[ExhPos + 1] = 150;
  h[ExhZ] = 900;
  for (int i = 0; i < items; ++i) {
    h[ExhItemCode + 2 * i] = uint32_t(2 + i) << 8 | ExcOpen;
    uint32_t* it = item(n, i);
    for (uint32_t* look : {it, it + ExiPointed}) {
      look[ExiSurf] = look == it ? 6 : 7;
      look[ExiEffect] = uint32_t(-1);
      look[ExiRect + 1] = uint32_t(40 * i);
      look[ExiRect + 2] = 100;
      look[ExiRect + 3] = 40;
      look[ExiOrigin] = uint32_t(-20);
      look[ExiOrigin + 1] = uint32_t(-(30 + 50 * i));
    }
    it[ExiCell] = uint32_t(itemCell(n, i));
    it[ExiZ] = 901;
  }
}

void queue(uint32_t code) {
  int32_t v = int32_t(code);
  ExCmdManager(19, -1, EXC_QUEUE, &v);
}

std::vector<uint32_t> queued() { return {ExCmdQueue.code, ExCmdQueue.code + ExCmdQueue.count}; }

bool open(int n) { return header(n)[ExhFlags] & ExfOpen; }

void mouseAt(int32_t x, int32_t y) {
  DILstate.mouseX = x;
  DILstate.mouseY = y;
}

class ExCmd : public MenuTest {
 protected:
  uint32_t tick(uint32_t released = 0, uint32_t repeat = 0) {
    DILstate.released = released;
    DILstate.repeat = repeat;
    return ExCmdLayerTick();
  }
  static int32_t ctrl(const std::string& args) {
    RegArea[50] = -99;
    run("ExCmdCtrl", ("50, " + args).c_str());
    return RegArea[50];
  }
};

TEST_F(ExCmd, QueueOperationsSelectEntriesByLayer) {
  struct Step {
    const char* args;  // ExCmdCtrl after the result register
    int32_t result;
    std::vector<uint32_t> queue;
  } steps[] = {
      {"19, 1, 16, 0x101", 16, {0x101}},
      {"19, 2, 0, 0x201", 0, {0x101, 0x201}},                    // no entry of layer 2: appended
      {"19, 1, 0, 0x100", 0, {0x100, 0x101, 0x201}},             // before layer 1's first
      {"19, 1, 16, 0x1F1", 16, {0x100, 0x101, 0x1F1, 0x201}},    // past layer 1's last
      {"19, 1, 2, 0x1F0", 2, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"17, 1", 4, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"17, -1", 5, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"17, 3", 0, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"18, 1, 1", 0x101, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"18, 1, -4", 0x100, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},  // a negative index: the first
      {"18, 1, 4", 0, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"18, 2, 1", 0, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},       // never another layer's entry
      {"18, -1, 4", 0x201, {0x100, 0x101, 0x1F0, 0x1F1, 0x201}},
      {"20, 1, 3, 0x1FF", 3, {0x100, 0x101, 0x1F0, 0x1FF, 0x201}},
      {"20, 2, 5, 0x2FF", 5, {0x100, 0x101, 0x1F0, 0x1FF, 0x201}},
      {"21, 1, 0", 0, {0x101, 0x1F0, 0x1FF, 0x201}},
      {"21, 3, 0", 0, {0x101, 0x1F0, 0x1FF, 0x201}},
      {"21, 1, 9", 9, {0x101, 0x1F0, 0x1FF, 0x201}},
      {"16, 1", 0, {0x201}},
      {"16, -1", 0, {}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ctrl(s.args), s.result) << s.args;
    EXPECT_EQ(queued(), s.queue) << s.args;
  }
}

TEST_F(ExCmd, AFullQueueDropsItsLastEntry) {
  for (uint32_t i = 0; i < EXC_QUEUE; ++i) queue(0x300 + i);
  ctrl("19, 3, 0, 0x1FF");
  ASSERT_EQ(ExCmdQueue.count, EXC_QUEUE);
  EXPECT_EQ(ExCmdQueue.code[0], 0x1FFu);
  EXPECT_EQ(ExCmdQueue.code[EXC_QUEUE - 1], 0x30Eu);
  ctrl("19, 3, 16, 0x2FF");  // past the last entry of the layer: it takes the dropped one's place
  EXPECT_EQ(ExCmdQueue.count, EXC_QUEUE);
  EXPECT_EQ(ExCmdQueue.code[EXC_QUEUE - 1], 0x2FFu);
}

TEST_F(ExCmd, RecordsAreWrittenAndReadWithinTheTable) {
  EXPECT_EQ(ctrl("1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25"), 0);
  EXPECT_EQ(header(2)[48], 10u);
  EXPECT_EQ(header(2)[63], 25u);
  EXPECT_EQ(ctrl("2, 2, 3, 15"), 25);
  EXPECT_EQ(ctrl("2, 2, 2, 16"), 10);  // a word past 15 reads on into the next record
  EXPECT_EQ(ctrl("2, 0, 35, 15"), 25);  // records count on across layers
  ctrl("1, 1, 0, 7");
  EXPECT_EQ(header(1)[ExhFlags], 7u);
  EXPECT_EQ(header(1)[1], 0u);  // omitted values are 0

  ExCmdLayer before[EXC_LAYERS];
  std::memcpy(before, ExCmdLayerRec, sizeof before);
  const char* refused[] = {"1, 16, 0, 1, 1", "1, 15, 16, 1", "1, -1, 15, 1", "1, 0, -1, 1", "1, 0x10000000, 0, 1"};
  for (const char* args : refused) {
    EXPECT_EQ(ctrl(args), 0) << args;
    EXPECT_EQ(std::memcmp(before, ExCmdLayerRec, sizeof before), 0) << args;
  }
  const char* outside[] = {"2, 16, 0, 0", "2, 15, 15, 16", "2, 0, 0, -1", "2, -1, 0, 0", "2, 0x7FFFFFFF, 15, 15"};
  for (const char* args : outside) EXPECT_EQ(ctrl(args), 0) << args;
}

TEST_F(ExCmd, ExCmdCtrlStoresOnlyIntoRegistersAndNotInReplay) {
  queue(0x101);
  RegArea[SCR_REG_COUNT - 1] = 4;
  run("ExCmdCtrl", "4050, 17, 1");
  run("ExCmdCtrl", ", 17, 1");
  EXPECT_EQ(RegArea[SCR_REG_COUNT - 1], 4);
  EXPECT_EQ(ctrl("255"), 0);
  EXPECT_EQ(ctrl("99, 1, 1"), 0);
  enterReplay();
  EXPECT_EQ(ctrl("19, 1, 0, 0x100"), -99);
  EXPECT_EQ(queued(), std::vector<uint32_t>{0x101});
}

TEST_F(ExCmd, OpeningMakesTheCellsAndClosingRestoresTheState) {
  defineLayer(1, 2, ExfActive);
  header(1)[ExhEffect] = 3;  // the window goes through the alpha map of surface 3
  CursorState.shown = 0;
  MsgHideState.cursorHide = 0x0001;
  OvlMerge = 0;
  FullRedrawReq = 0;
  queue(0x101);
  tick();
  ASSERT_TRUE(open(1));
  EXPECT_TRUE(queued().empty());
  const Cell* w = CellTable[windowCell(1)];
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->srcSurf, 5);
  EXPECT_EQ(w->x, 200);
  EXPECT_EQ(w->y, 150);
  EXPECT_EQ(w->z, 900);
  EXPECT_EQ(w->srcRect[2], 400);
  EXPECT_EQ(w->extEffect, 3u);  // the alpha map, effect 2
  ASSERT_NE(w->extSlot, 0u);
  EXPECT_EQ(ExtPrmSlot[w->extSlot].prm[0], 3);
  EXPECT_EQ(ExtPrmSlot[w->extSlot].prm[1], 1);
  EXPECT_EQ(w->colourKey, 0xFFFFFFFFu);
  for (int i = 0; i < 2; ++i) {
    const Cell* c = CellTable[itemCell(1, i)];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->srcSurf, 6);
    EXPECT_EQ(c->x, 200);
    EXPECT_EQ(c->origin[1], -(30 + 50 * i));
    EXPECT_EQ(c->colourKey, 0x00FF00u);
    EXPECT_EQ(c->z, 901);
    EXPECT_TRUE(c->shown);
  }
  EXPECT_EQ(CursorState.shown, 1);
  EXPECT_EQ(MsgHideState.cursorHide, 0x8001);  // page waits are held
  EXPECT_EQ(OvlMerge, 1u);
  EXPECT_EQ(FullRedrawReq, 1u);

  const uint32_t serial = CELallocSerial(windowCell(1));
  queue(0x101);
  tick();
  EXPECT_EQ(CELallocSerial(windowCell(1)), serial);  // open already: nothing made again

  FullRedrawReq = 0;
  queue(0x100);
  tick();
  EXPECT_FALSE(open(1));
  EXPECT_EQ(CellTable[windowCell(1)], nullptr);
  EXPECT_EQ(CellTable[itemCell(1, 0)], nullptr);
  EXPECT_EQ(CellTable[itemCell(1, 1)], nullptr);
  EXPECT_EQ(CursorState.shown, 0);
  EXPECT_EQ(MsgHideState.cursorHide, 0x0001);
  EXPECT_EQ(OvlMerge, 0u);
  EXPECT_EQ(FullRedrawReq, 1u);
}

TEST_F(ExCmd, TheWindowIsPlacedAtTheMouseAndKeptOnTheScreen) {
  struct Case {
    uint32_t flags;
    int32_t posX, posY, mouseX, mouseY;
    int32_t x, y;  // the window cell
    int32_t warpX, warpY;  // the pointer afterwards
  } cases[] = {
      {0, 200, 150, 10, 10, 200, 150, 10, 10},
      {0, -50, -10, 10, 10, 0, 0, 10, 10},
      {0, 500, 400, 10, 10, 400, 300, 10, 10},
      {ExfPlaceAtMouse, 0, 0, 300, 300, 230, 250, 300, 300},  // the reference item under the mouse
      {ExfPlaceAtMouse, 0, 0, 700, 580, 400, 300, 700, 580},
      {ExfPlaceAtMouse | ExfWarpMouse, 0, 0, 300, 300, 230, 250, 300, 300},
      {ExfWarpMouse, 200, 150, 10, 10, 200, 150, 270, 200},  // onto the reference item's centre
  };
  for (const Case& c : cases) {
    SetUp();
    defineLayer(1, 2, ExfActive | c.flags);
    header(1)[ExhPos] = uint32_t(c.posX);
    header(1)[ExhPos + 1] = uint32_t(c.posY);
    mouseAt(c.mouseX, c.mouseY);
    DILsetMousePos(c.mouseX, c.mouseY);
    queue(0x101);
    tick();
    const Cell* w = CellTable[windowCell(1)];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, c.x) << c.flags << " " << c.posX;
    EXPECT_EQ(w->y, c.y) << c.flags << " " << c.posX;
    DILMouseRecord m;
    DILreadMouse(&m);
    EXPECT_EQ(m.clientX, c.warpX) << c.flags;
    EXPECT_EQ(m.clientY, c.warpY) << c.flags;
  }
}

TEST_F(ExCmd, PointingDecidingAndCancellingQueueTheItemsCodes) {
  defineLayer(1, 2, ExfActive);
  defineLayer(2, 1, ExfActive);
  queue(0x101);
  mouseAt(250, 240);  // over item 1
  tick();
  EXPECT_EQ(header(1)[ExhFlags] & ExfPointedMask, 2u);
  EXPECT_EQ(CellTable[itemCell(1, 1)]->srcSurf, 7);
  EXPECT_EQ(CellTable[itemCell(1, 0)]->srcSurf, 6);
  mouseAt(319, 219);  // item 0's last pixel
  tick();
  EXPECT_EQ(header(1)[ExhFlags] & ExfPointedMask, 1u);
  EXPECT_EQ(CellTable[itemCell(1, 1)]->srcSurf, 6);
  mouseAt(320, 219);  // right edges are outside
  tick();
  EXPECT_EQ(header(1)[ExhFlags] & ExfPointedMask, 0u);

  tick(0x10);  // decide with nothing pointed: nothing
  EXPECT_TRUE(queued().empty());

  mouseAt(250, 240);
  header(1)[ExhFlags] |= ExfStopDrain;
  queue(0x1F7);  // codes that do nothing; draining stops after the first
  queue(0x1F8);
  tick(0x10);
  EXPECT_EQ(queued(), (std::vector<uint32_t>{0x301, 0x1F8}));  // item 1's code, before the layer's entry
  EXPECT_EQ(header(1)[ExhResult], 0x301u);
  ExCmdQueue.count = 0;
  header(1)[ExhFlags] &= ~ExfStopDrain;

  tick(0x20);
  EXPECT_EQ(queued(), std::vector<uint32_t>{0x100});
  EXPECT_EQ(header(1)[ExhResult], 0x100u);
  tick();
  EXPECT_FALSE(open(1));
}

TEST_F(ExCmd, ADecisionOpensASubLayerWhoseCancelClosesIt) {
  defineLayer(1, 1, ExfActive);  // item 0 opens layer 2
  defineLayer(2, 1, ExfActive);
  queue(0x101);
  mouseAt(250, 190);
  tick();
  tick(0x10);
  tick();
  EXPECT_TRUE(open(2));
  tick(0x20);  // both layers see the cancel: each queues its own close
  tick();
  EXPECT_FALSE(open(2));
  EXPECT_FALSE(open(1));
}

// Sounds and voices are looked up by name: the lookups show what the layer asked to play.
std::vector<std::string>& lookups() {
  static std::vector<std::string> names;
  return names;
}
bool lookedUp(const char* base) {
  for (const std::string& n : lookups())
    if (n.find(base) != std::string::npos) return true;
  return false;
}

TEST_F(ExCmd, SoundsAndVoicesFollowTheLayersFlags) {
  for (bool sounds : {true, false}) {
    SetUp();
    SndHook.exists = [](const char* name) {
      lookups().push_back(name);
      return 0;
    };
    SAVsetGblValue(43, 2);  // system voices play entry 2 of their group
    SNDsysVoiceDefine(3, 2, 1, 1, "vOpen");
    SNDsysVoiceDefine(4, 2, 1, 1, "vItem");
    SNDsysVoiceDefine(5, 2, 1, 1, "vCancel");
    defineLayer(1, 1, ExfActive | (sounds ? ExfSoundOk | ExfSoundCancel | ExfSoundMove : 0));
    header(1)[ExhOpenVoice] = 3;
    header(1)[ExhItemVoice] = 4;
    header(1)[ExhCancelVoice] = 5;
    struct Step {
      int32_t mouseY;
      uint32_t released;
      const char *voice, *sound;
    } steps[] = {
        {0, 0, "vOpen", nullptr},  // the layer opens
        {190, 0, nullptr, "SEcmove"},  // item 0 comes under the mouse
        {190, 0, nullptr, nullptr},    // still the same item
        {190, 0x10, "vItem", "SEok"},
        {190, 0x20, "vCancel", "SEcancel"},
    };
    queue(0x101);
    for (const Step& st : steps) {
      lookups().clear();
      mouseAt(250, st.mouseY);
      tick(st.released);
      ExCmdQueue.count = 0;  // the layer stays open
      const char* with = sounds ? " with the flags" : " without";
      if (st.voice) {
        EXPECT_TRUE(lookedUp(st.voice)) << st.voice << with;
      }
      EXPECT_EQ(lookedUp("SE"), sounds && st.sound) << st.mouseY << " " << st.released << with;
      if (sounds && st.sound) {
        EXPECT_TRUE(lookedUp(st.sound)) << st.sound;
      }
    }
  }
}

TEST_F(ExCmd, KeysMoveThePointerAroundTheItems) {
  struct Case {
    int32_t mouseY;  // 0: over no item
    uint32_t repeat;
    int32_t toY;     // the centre of the item the pointer goes to, -1: it stays
  } cases[] = {
      {190, 0x2, 250},         // next from item 0
      {240, 0x2, 200},         // next from item 1 wraps to item 0
      {190, 0x1, 250},         // previous from item 0 wraps to item 1
      {240, 0x40000000, 200},  // previous, by the other bit
      {0, 0x80000000, 250},    // none pointed: the reference item
      {0, 0x4, 250},
      {190, 0, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    defineLayer(1, 2, ExfActive);
    header(1)[ExhRefItem] = 1;
    queue(0x101);
    tick();
    mouseAt(250, c.mouseY);
    DILsetMousePos(250, c.mouseY);
    tick(0, c.repeat);
    DILMouseRecord m;
    DILreadMouse(&m);
    EXPECT_EQ(m.clientY, c.toY < 0 ? c.mouseY : c.toY) << std::hex << c.repeat;
    if (c.toY >= 0) {
      EXPECT_EQ(m.clientX, 270);
    }
  }
}

TEST_F(ExCmd, HoldingHidingAndNoPointingActOnLaterLayers) {
  struct Case {
    uint32_t flags;
    uint32_t result;
    bool shown, pointed;
  } cases[] = {
      {0, 0, true, true},
      {ExfHoldScript, 1, true, true},
      {ExfNoPointLater, 0, true, false},
      {ExfHideLater, 0, false, true},
      {ExfHoldScript | ExfNoPointLater | ExfHideLater, 1, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    defineLayer(1, 0, ExfActive | c.flags);
    defineLayer(2, 1, ExfActive);
    queue(0x101);
    queue(0x201);
    mouseAt(250, 190);
    EXPECT_EQ(tick(), c.result) << std::hex << c.flags;
    EXPECT_EQ(CellTable[windowCell(2)]->shown, uint32_t(c.shown)) << std::hex << c.flags;
    EXPECT_EQ(CellTable[itemCell(2, 0)]->shown, uint32_t(c.shown));
    EXPECT_EQ((header(2)[ExhFlags] & 1) != 0, c.pointed) << std::hex << c.flags;
    EXPECT_TRUE(CellTable[windowCell(1)]->shown);
  }
}

TEST_F(ExCmd, OnlyActiveLayersFromOneUpReact) {
  defineLayer(0, 1, ExfActive | ExfHoldScript);
  defineLayer(3, 1, ExfHoldScript);  // open but not active
  queue(0x001);
  queue(0x301);
  mouseAt(250, 190);
  EXPECT_EQ(tick(0x10), 0u);
  EXPECT_TRUE(open(0));
  EXPECT_TRUE(open(3));
  EXPECT_EQ(header(0)[ExhFlags] & ExfPointedMask, 0u);
  EXPECT_EQ(header(3)[ExhFlags] & ExfPointedMask, 0u);
  EXPECT_TRUE(queued().empty());
  queue(0x000);
  tick();
  EXPECT_FALSE(open(0));
}

TEST_F(ExCmd, CloseAllCodesCloseFromTheirLayerUp) {
  struct Case {
    uint32_t code;
    bool open1;
    int32_t reg10;
    int32_t exitVoice;
    uint32_t interrupt;
  } cases[] = {
      {0x2F0, true, 0, 0, 0},
      {0x1F0, false, 0, 0, 0},
      {0x2FF, true, 1, 0, 0},
      {0x1F1, false, 1, 42, 0},
      {0x2F2, true, 0, 0, 0x2000000},
      {0x1F7, true, 0, 0, 0},  // an unknown code does nothing
  };
  for (const Case& c : cases) {
    SetUp();
    for (int n = 1; n <= 3; ++n) defineLayer(n, 1, ExfActive);
    header(15)[240] = 42;  // word 0 of record 255: the exit voice group
    queue(0x101);
    queue(0x201);
    queue(0x301);
    tick();
    ExitVoiceGroup = 0;
    ScrInterrupt = 0;
    queue(c.code);
    tick();
    EXPECT_EQ(open(1), c.open1) << std::hex << c.code;
    EXPECT_EQ(open(2), c.code == 0x1F7) << std::hex << c.code;
    EXPECT_EQ(open(3), c.code == 0x1F7) << std::hex << c.code;
    EXPECT_EQ(RegArea[10], c.reg10) << std::hex << c.code;
    EXPECT_EQ(ExitVoiceGroup, c.exitVoice) << std::hex << c.code;
    EXPECT_EQ(ScrInterrupt, c.interrupt) << std::hex << c.code;
    EXPECT_TRUE(queued().empty());
  }
}

// Nested layers saved the state one on top of the other; whatever order they close in, the state after the
// last close is the one before the first open, and it stays held while any layer is still open.
TEST_F(ExCmd, NestedLayersRestoreTheStateBeforeTheFirstOpenInAnyClosingOrder) {
  struct Case {
    const char* what;
    std::vector<uint32_t> closes;  // queued one a frame
  } cases[] = {
      {"close-all 240 from layer 1", {0x1F0}},
      {"quit-voice 241 from layer 1", {0x1F1}},
      {"thumbnail 242 from layer 1", {0x1F2}},
      {"quit 255 from layer 1", {0x1FF}},
      {"close-all from 2, then 1", {0x2F0, 0x100}},
      {"one by one, in opening order", {0x100, 0x200, 0x300}},
      {"one by one, the middle first", {0x200, 0x100, 0x300}},
      {"one by one, reversed", {0x300, 0x200, 0x100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (int n = 1; n <= 3; ++n) defineLayer(n, 1, ExfActive);
    CursorState.shown = 0;
    MsgHideState.cursorHide = 0x0001;
    OvlMerge = 0;
    for (uint32_t code : {0x101u, 0x201u, 0x301u}) {
      queue(code);
      tick();
    }
    for (size_t i = 0; i < c.closes.size(); ++i) {
      queue(c.closes[i]);
      tick();
      if (!open(1) && !open(2) && !open(3)) {
        EXPECT_EQ(i + 1, c.closes.size());
        break;
      }
      EXPECT_EQ(MsgHideState.cursorHide, 0x8001) << "still open after close " << i;
      EXPECT_EQ(OvlMerge, 1u);
      EXPECT_EQ(CursorState.shown, 1);
    }
    EXPECT_FALSE(open(1) || open(2) || open(3));
    EXPECT_EQ(MsgHideState.cursorHide, 0x0001);
    EXPECT_EQ(OvlMerge, 0u);
    EXPECT_EQ(CursorState.shown, 0);
  }
}

TEST_F(ExCmd, DrainingStopsAfterALayerThatAsksForIt) {
  defineLayer(1, 0, ExfActive | ExfStopDrain);
  defineLayer(2, 0, ExfActive);
  queue(0x101);
  queue(0x201);
  tick();
  EXPECT_TRUE(open(1));
  EXPECT_FALSE(open(2));
  EXPECT_EQ(queued(), std::vector<uint32_t>{0x201});
  tick();
  EXPECT_TRUE(open(2));
}

TEST_F(ExCmd, ClearingEverythingLeavesTheCellsToTheScene) {
  defineLayer(1, 1, ExfActive);
  queue(0x101);
  tick();
  queue(0x201);
  ctrl("0");
  EXPECT_FALSE(open(1));
  EXPECT_EQ(header(1)[ExhCount], 0u);
  EXPECT_TRUE(queued().empty());
  EXPECT_NE(CellTable[windowCell(1)], nullptr);
}

TEST_F(ExCmd, LayersNeverTouchTheMainTask) {
  defineLayer(1, 1, ExfActive);
  header(1)[ExhCell] = SCR_MAIN_TASK;
  item(1, 0)[ExiCell] = 5000;
  Cell* main = CELalloc(SCR_MAIN_TASK);
  queue(0x101);
  tick();
  queue(0x100);
  tick();
  EXPECT_EQ(CellTable[SCR_MAIN_TASK], main);
}

TEST_F(ExCmd, TheCloseBoxAsksLayerOne) {
  defineLayer(1, 1, ExfActive);
  PLTEvent close{};
  close.type = PLT_EV_SYSCLOSE;
  APPwndProc(close);
  EXPECT_EQ(queued(), std::vector<uint32_t>{0x101});
  tick();
  EXPECT_TRUE(open(1));
  APPwndProc(close);  // while the dialog is open: quit confirmed, then it opens again
  EXPECT_EQ(queued(), (std::vector<uint32_t>{0x1F1, 0x101}));
  tick();
  EXPECT_EQ(RegArea[10], 1);
  EXPECT_TRUE(open(1));
  ExCmdQueue.count = 0;
  APPwndProc(close);  // quitting already: ignored
  EXPECT_TRUE(queued().empty());
}

// The boot script describes a quit dialog as layer 1 that holds the script; the close box opens it and Return
// on its one item (code 255: quit) ends the game.
TEST(ExCmdRun, TheCloseBoxOpensTheQuitDialogThatHoldsTheScript) {
  const std::string script =
      ":start\n"
      "\tExCmdCtrl -1, 1, 1, 0, 0x82000000, 1, 0, 0, 0x100, 0, 0x1FF\n"
      "\tExCmdCtrl -1, 1, 1, 1, 0, -1, 100, 0, 0, 400, 300, 0, 0, 200, 150, 0\n"
      "\tExCmdCtrl -1, 1, 1, 2, 0, -1, 101, 0, 0, 100, 40, -20, -30\n"
      "\tExCmdCtrl -1, 1, 1, 3, 0, -1, 0, 0, 0, 100, 40, -20, -30\n"
      ":loop\n"
      "\t@[100] = @[100] + 1;\n"
      "\tWait 1\n"
      "\tJump \"loop\"\n";
  static const PLTScriptedInput input[] = {
      {6, PLT_IN_MOVE, 250, 190, 0}, {8, PLT_IN_KEY_DOWN, 0x1C, 0, 0}, {10, PLT_IN_KEY_UP, 0x1C, 0, 0}};
  PLTinputScript(input, 3);
  int32_t counts[3] = {};
  bool dialog = false;
  MivoRunOptions o;
  o.ticks = 20;
  o.beforeTick = [&](int tick) {
    PLTinputScriptAdvance(uint32_t(tick));
    if (tick == 3) {
      PLTEvent close{};
      close.type = PLT_EV_SYSCLOSE;
      PLTpushEvent(close);
      counts[0] = RegArea[100];
    }
    if (tick == 5) {
      counts[1] = RegArea[100];
      dialog = CellTable[100] && CellTable[101] && (ExCmdLayerRec[1].w[0] & ExfOpen);
    }
    if (tick == 8) counts[2] = RegArea[100];
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(script), o);
  PLTinputScript(nullptr, 0);
  EXPECT_TRUE(dialog);
  EXPECT_GT(counts[0], 0);
  EXPECT_EQ(counts[2], counts[1]);  // held while the dialog is open
  EXPECT_LE(counts[1], counts[0] + 1);
  EXPECT_LT(run.ticks, 20);  // the quit item ended the game
  EXPECT_EQ(run.exitCode, uint32_t(APP_EXIT_NORMAL));
  EXPECT_TRUE(run.boxes.empty());
}

// Three layers opened one a frame, then every one closed by a close-all code: the page that follows waits
// for the player and ends on a click, as it would had no layer ever opened.
TEST(ExCmdRun, AfterTheCloseAllCodesAPageWaitEndsOnAClick) {
  for (const char* code : {"0x1F0", "0x1F1", "0x1F2", "0x1FF"}) {
    SCOPED_TRACE(code);
    const std::string script = std::string(
                                   ":start\n"
                                   "\tIFileSet 0, \"system.vqs\"\n"
                                   "\tIPageInit\n"
                                   "\tSMake 10, 400, 100, 0\n"
                                   "\tCMakeZ 6, 10, 0, 0, 400, 100, 0, 400, 11\n"
                                   "\tTSet 6, 0, 0, 0, 0, 15, 0, 0\n"
                                   "\tExCmdCtrl -1, 1, 1, 0, 0x80000000\n"
                                   "\tExCmdCtrl -1, 1, 2, 0, 0x80000000\n"
                                   "\tExCmdCtrl -1, 1, 3, 0, 0x80000000\n"
                                   "\tExCmdCtrl -1, 19, 1, 16, 0x101\n"
                                   "\tWait 1\n"
                                   "\tExCmdCtrl -1, 19, 2, 16, 0x201\n"
                                   "\tWait 1\n"
                                   "\tExCmdCtrl -1, 19, 3, 16, 0x301\n"
                                   "\tWait 1\n"
                                   "\tExCmdCtrl -1, 19, 1, 16, ") +
                               code +
                               "\n"
                               "\tWait 2\n"
                               "\t@[400] = 1;\n"
                               "\tIPageStart 1\n{6\npage\n}\n\tIPageEnd 6\n"
                               "\t@[401] = 1;\n"
                               ":end\n"
                               "\tWait 1\n"
                               "\tJump \"end\"\n";
    int waitFrom = -1, doneAt = -1, openAtWait = -1;
    MivoRunOptions o;
    o.ticks = 40;
    // The quit codes confirm quitting (register 10); this player takes it back, so the page follows.
    o.setUp = [] {
      APPtick.layerTick = [] {
        const uint32_t held = ExCmdLayerTick();
        RegArea[10] = 0;
        return held;
      };
    };
    o.beforeTick = [&](int tick) {
      if (waitFrom < 0 && RegArea[400]) {
        waitFrom = tick;
        openAtWait = 0;
        for (int n = 1; n <= 3; ++n) openAtWait += (ExCmdLayerRec[n].w[ExhFlags] & ExfOpen) != 0;
      }
      if (doneAt < 0 && RegArea[401]) doneAt = tick;
      if (tick == 25 || tick == 27) {
        PLTEvent click{};
        click.type = tick == 25 ? PLT_EV_BUTTONDOWN : PLT_EV_BUTTONUP;
        click.x = 100;
        click.y = 100;
        PLTpushEvent(click);
      }
    };
    const MivoRun run = MivoRunHeadless(MivoTempGame(script), o);
    for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
    ASSERT_GE(waitFrom, 0);
    EXPECT_LT(waitFrom, 25);
    EXPECT_EQ(openAtWait, 0);
    EXPECT_EQ(MsgHideState.cursorHide, 0);
    EXPECT_GT(doneAt, 25);  // held until the click, then done
    EXPECT_LT(doneAt, 35);
  }
}

}  // namespace
