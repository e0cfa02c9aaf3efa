// The menu system: MenuCtrl's record operations, then the per-frame update on menus built in code with
// their items as cells over small surfaces.
#include <cstring>

#include "menu_fixture.h"
#include "platform/headless/input_script.h"
#include "platform/input.h"
#include "support/runner.h"

namespace {

constexpr uint32_t kMenuOn = MNU_F_INPUT, kItemOn = ITM_F_INPUT;
constexpr uint32_t kPressed = 1u << 24, kReleased = 1u << 28, kOnlyPointed = 1u << 16;
constexpr uint32_t kDecide = 1u << 4, kCancel = 1u << 5;

class MenuSystemTest : public menutest::MenuWorld {
 protected:
  static int32_t* item(int32_t m, int32_t i) { return MenuSystem[m].item(i); }
  static int32_t* head(int32_t m) { return MenuSystem[m].w; }
  static void makeMenu(int32_t m, uint32_t flags, int32_t window = 0) {
    const int32_t v[16] = {7, int32_t(flags), window};
    MNUeditMenu(m, 0, v, "");
  }
  static void makeItem(int32_t m, int32_t i, int32_t type, uint32_t flags, int32_t cell) {
    const int32_t v[16] = {i, type, int32_t(flags), cell};
    MNUeditMenu(m, 0x1000, v, "");
  }
  static void bind(int32_t m, int32_t i, int32_t j, uint32_t word, int32_t p0 = 0, int32_t p1 = 0, int32_t p2 = 0) {
    int32_t* b = item(m, i) + ItemBindings + 4 * j;
    b[0] = int32_t(word);
    b[1] = p0, b[2] = p1, b[3] = p2;
  }
  static void anim(int32_t m, int32_t i, int32_t row, int32_t k, int32_t frame, int32_t duration, int32_t skip = 0) {
    int32_t* e = item(m, i) + ItemAnim + (row * 8 + k) * 4;
    e[0] = frame, e[2] = duration, e[3] = skip;
  }
  static uint32_t state(int32_t m, int32_t i) { return uint32_t(item(m, i)[ItemState]); }
};

// ---- MenuCtrl

TEST_F(MenuSystemTest, CtrlCreatesMenusAndItemsKeepingOtherWords) {
  head(3)[200] = 55;
  item(3, 5)[ItemAnim] = 9;
  run("MenuCtrl 10, 3, 0, 4, 0x102, 40, 1, 2, 3, 4\n"
      "MenuCtrl 11, 3, 0x1000, 5, 501, 0x10002, 41, 5, 6, 7, 8\n");
  const int32_t* h = head(3);
  EXPECT_EQ(h[MenuNumber], 3);
  EXPECT_EQ(h[MenuKind], 4);
  EXPECT_EQ(h[MenuFlags], 0x103);
  EXPECT_EQ(h[MenuWindowCell], 40);
  EXPECT_EQ(h[MenuValues + 3], 4);
  EXPECT_EQ(h[200], 55);
  const int32_t* w = item(3, 5);
  EXPECT_EQ(w[ItemNumber], 5);
  EXPECT_EQ(w[ItemType], 501);
  EXPECT_EQ(w[ItemFlags], 0x10003);
  EXPECT_EQ(w[ItemCell], 41);
  EXPECT_EQ(w[ItemValues], 5);
  EXPECT_EQ(w[ItemValues + 3], 8);
  EXPECT_EQ(w[ItemAnim], 9);
  EXPECT_EQ(RegArea[10], 0);
  EXPECT_EQ(RegArea[11], 0);
}

TEST_F(MenuSystemTest, CtrlWordOpsByCode) {
  struct Case {
    int32_t start, value, code, result;
  } cases[] = {
      {12, 5, 0, 5},      {12, 3, 1, 15},     {12, 4, 2, 8},        {12, 6, 3, 4},    {12, 5, 4, 9},
      {12, 5, 16, 17},    {12, 5, 17, 7},     {12, 3, 18, 36},      {12, 3, 34, 36},  {-7, 2, 19, -3},
      {-7, 2, 20, -1},    {-2, 2, 35, 0x7FFFFFFF}, {12, 0, 19, 12},  {12, 0, 20, 12},  {12, 0, 35, 12},
      {12, 5, 7, 12},     {12, 5, 128, 12},   {INT32_MIN, -1, 19, INT32_MIN},
  };
  for (const Case& c : cases) {
    head(0)[300] = c.start;
    const int32_t v[16] = {300, c.value, c.code};
    EXPECT_EQ(MNUeditMenu(0, 0x10, v, ""), c.result) << c.start << " code " << c.code;
    EXPECT_EQ(head(0)[300], c.result);
  }
}

TEST_F(MenuSystemTest, CtrlItemWordsAndBlocksStayInsideTheRecords) {
  run("MenuCtrl 1, 0, 0x1010, 2, 84, 6, 0\n"
      "MenuCtrl 2, 0, 0x1011, 2, 371, 3, 9, 8, 7\n"
      "MenuCtrl 3, 0, 0x11, 400, 2, 5, 6\n"
      "MenuCtrl 4, 63, 0x10, 32221, 1, 0\n"
      "MenuCtrl 5, 63, 0x1010, 63, 499, 1, 0\n"
      "MenuCtrl 6, 63, 0x11, 32220, 14, 1, 1, 1, 1\n"
      "MenuCtrl 7, 64, 0x10, 0, 1, 0\n"
      "MenuCtrl 8, 0, 0x1001, 64, \"x\"\n"
      "MenuCtrl 9, 0, 0x1010, 0, 499, 3, 0\n");
  EXPECT_EQ(RegArea[1], 6);
  EXPECT_EQ(item(0, 2)[ItemState], 6);
  EXPECT_EQ(item(0, 2)[ItemBindings + 2], 7);
  EXPECT_EQ(head(0)[401], 6);
  // The item word past the item runs on into the next one; past the menu nothing is touched.
  EXPECT_EQ(item(0, 1)[ItemNumber], 3);
  EXPECT_EQ(RegArea[4], 0);
  EXPECT_EQ(RegArea[5], 0);
  EXPECT_EQ(MenuSystem[63].w[32220], 1);
  EXPECT_EQ(RegArea[7], 0);
  EXPECT_EQ(RegArea[8], 0);
}

TEST_F(MenuSystemTest, CtrlTextsAreCutAtACharacterInsideTheirFields) {
  // 30 letters, then a two-byte character that would end past byte 31.
  std::string text(30, 'a');
  text += "\x82\xA0";
  run("MenuCtrl -1, 1, 1, \"" + text + "\"\n"
      "MenuCtrl -1, 1, 0x1002, 4, \"Item B\"\n"
      "MenuCtrl -1, 1, 3, 2, \"Choice\"\n");
  const char* a = reinterpret_cast<const char*>(head(1) + MenuTextA);
  EXPECT_EQ(std::string(a), std::string(30, 'a'));
  EXPECT_STREQ(reinterpret_cast<const char*>(item(1, 4) + ItemTextB), "Item B");
  EXPECT_STREQ(reinterpret_cast<const char*>(head(1) + MenuScriptNames + 2 * 8), ScrCurScriptName);
  EXPECT_STREQ(reinterpret_cast<const char*>(head(1) + MenuLabels + 2 * 16), "Choice");
}

TEST_F(MenuSystemTest, CtrlStagedValuesCarryOverAndClearAllAnswersItsCode) {
  run("MenuCtrl -1, 2, 0, 1, 2, 30, 4, 5, 6, 7\n"
      "MenuCtrl -1, 4, 0, 9\n");
  EXPECT_EQ(head(4)[MenuKind], 9);
  EXPECT_EQ(head(4)[MenuWindowCell], 30);  // left out: the previous call's value
  EXPECT_EQ(head(4)[MenuValues + 3], 7);
  run("MenuCtrl 20, 2, 0x7777\n"
      "MenuCtrl 21, 0, 0xFFFF\n");
  EXPECT_EQ(RegArea[20], 0x7777);
  EXPECT_EQ(RegArea[21], 65535);
  for (int32_t m : {2, 4})
    for (int32_t w = 0; w < MNU_RECORD_WORDS; ++w) ASSERT_EQ(MenuSystem[m].w[w], 0) << m << " word " << w;
}

TEST_F(MenuSystemTest, CtrlDoesNothingInReplay) {
  ASSERT_NE(CellTable[SCR_MAIN_TASK], nullptr);
  EngineMode |= ENG_REPLAY;
  ReplayTask = CellTable[SCR_MAIN_TASK];
  run("MenuCtrl 1, 0, 0, 1, 2, 3\n");
  EngineMode = 0;
  ReplayTask = nullptr;
  EXPECT_EQ(head(0)[MenuFlags], 0);
  EXPECT_EQ(RegArea[1], 0);
}

// ---- item actions

TEST_F(MenuSystemTest, StepActionsMoveWithinTheirBounds) {
  makeMenu(0, kMenuOn);
  makeItem(0, 1, 2, kItemOn, 0);
  int32_t* w = item(0, 1);
  struct Case {
    int32_t action, word, start, bound, after;
    uint32_t bit;
  } cases[] = {
      {0x11, ItemHit, 5, 0, 4, ITM_S_HIT_STEPPED},       {0x11, ItemHit, 0, 0, 0, 0},
      {0x42, ItemHitValue, 5, 9, 6, ITM_S_HIT_STEPPED},  {0x42, ItemHitValue, 9, 9, 9, 0},
      {0x13, ItemValues, 5, 0, 4, ITM_S_VALUE_STEPPED},  {0x33, ItemValues + 2, -3, -3, -3, 0},
      {0x44, ItemValues + 3, 1, 3, 2, ITM_S_VALUE_STEPPED}, {0x24, ItemValues + 1, 3, 3, 3, 0},
  };
  for (const Case& c : cases) {
    w[c.word] = c.start;
    w[ItemState] = 0;
    int32_t counter = 0;
    EXPECT_EQ(MNUdoItemAction(0, 1, c.action, &c.bound, 1, &counter), 1) << c.action;
    EXPECT_EQ(w[c.word], c.after) << c.action;
    EXPECT_EQ(uint32_t(w[ItemState]), c.bit) << c.action;
    EXPECT_EQ(counter, 1);
  }
  const int32_t none[2] = {};
  int32_t counter = 0;
  EXPECT_EQ(MNUdoItemAction(0, 1, 0, none, 2, &counter), 0);
  EXPECT_EQ(MNUdoItemAction(0, 1, 0x15, none, 2, &counter), 0);
  EXPECT_EQ(MNUdoItemAction(0, 1, 15, none, 2, &counter), 1);
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(MNUdoItemAction(64, 1, 15, none, 2, nullptr), 0);
}

TEST_F(MenuSystemTest, RegisterActions) {
  RegArea[40] = 5;
  const int32_t down[2] = {40, 4}, up[2] = {40, 6}, set[2] = {40, -9}, outside[2] = {4050, 1};
  int32_t counter = 0;
  for (int k = 0; k < 3; ++k) MNUdoItemAction(0, 0, 241, down, 2, &counter);
  EXPECT_EQ(RegArea[40], 4);
  for (int k = 0; k < 3; ++k) MNUdoItemAction(0, 0, 242, up, 2, &counter);
  EXPECT_EQ(RegArea[40], 6);
  EXPECT_EQ(MNUdoItemAction(0, 0, 243, set, 2, &counter), 1);
  EXPECT_EQ(RegArea[40], -9);
  EXPECT_EQ(MNUdoItemAction(0, 0, 243, outside, 2, &counter), 1);
  EXPECT_EQ(counter, 16);
}

TEST_F(MenuSystemTest, DecideAndCancelPlayTheReferencesSounds) {
  makeMenu(0, kMenuOn);
  makeItem(0, 0, 2, kItemOn | ITM_F_SE_OK | ITM_F_SE_CANCEL, 0);
  makeItem(0, 1, 2, kItemOn | ITM_F_REF, 0);
  item(0, 1)[ItemRef] = 0;
  makeItem(0, 2, 2, kItemOn, 0);
  const int32_t none[1] = {};
  MNUdoItemAction(0, 1, 1, none, 1, nullptr);
  MNUdoItemAction(0, 1, 2, none, 1, nullptr);
  MNUdoItemAction(0, 2, 1, none, 1, nullptr);
  EXPECT_EQ(state(0, 1), ITM_S_DECIDED | ITM_S_CANCELLED);
  EXPECT_EQ(state(0, 2), ITM_S_DECIDED);
  EXPECT_EQ(played("SEok"), 1);
  EXPECT_EQ(played("SEcancel"), 1);
}

// ---- the update: hits, pointing, bindings

class MenuUpdateTest : public MenuSystemTest {
 protected:
  void SetUp() override {
    MenuSystemTest::SetUp();
    // Surface 5: a 40x20 picture, black (the key) on the left half, 0x123456 on the right.
    surface(5, 40, 20, 0);
    fill(5, 20, 0, 40, 20, 0x123456);
    makeMenu(0, kMenuOn);
  }
  // Item i of menu 0 as a 40x20 cell at (x, y).
  void pictureItem(int32_t i, int32_t n, int32_t x, int32_t y, uint32_t flags = kItemOn, int32_t type = 2) {
    cell(n, 5, x, y, 40, 20);
    makeItem(0, i, type, flags, n);
  }
};

TEST_F(MenuUpdateTest, HitByPictureRecordsChannelsAndThePreviousFrame) {
  pictureItem(0, 10, 100, 100, kItemOn | ITM_F_HIT_BLUE | (ITM_F_HIT_BLUE << 2));
  mouse(130, 105);
  MNUtickMenus();
  const int32_t* w = item(0, 0);
  EXPECT_EQ(w[ItemHitValue], 0x123456);
  EXPECT_EQ(w[ItemHit], 0x56);
  EXPECT_EQ(w[ItemHit + 1], -1);
  EXPECT_EQ(w[ItemHit + 2], 0x12);
  EXPECT_TRUE(state(0, 0) & ITM_S_POINTED);
  mouse(105, 105);  // the key colour: no hit
  MNUtickMenus();
  EXPECT_EQ(w[ItemHitValue], 0);
  EXPECT_EQ(w[ItemHit], -1);
  EXPECT_EQ(w[ItemPrevHit], 0x56);
  EXPECT_EQ(w[ItemPrevHit + 3], 0x123456);
  EXPECT_FALSE(state(0, 0) & ITM_S_POINTED);
}

TEST_F(MenuUpdateTest, HitByHitMapFrameLeavesTheCellAsItWas) {
  // Surface 6: the hit map, three 40x20 frames stacked, coloured 1, 2 and 3.
  surface(6, 40, 60, 0);
  for (uint32_t f = 0; f < 3; ++f) fill(6, 0, int32_t(f) * 20, 40, int32_t(f) * 20 + 20, f + 1);
  frames(6, {{0, 0, 40, 20, 0, 0}, {0, 20, 40, 20, 0, 0}, {0, 40, 40, 20, 0, 0}});
  struct Case {
    int32_t type, value0;
    uint32_t hit;
  } cases[] = {{2, 0, 2}, {501, 0, 3}, {502, 0, 2}, {502, 1, 3}};
  for (const Case& c : cases) {
    pictureItem(0, 10, 100, 100, kItemOn, c.type);
    Cell* cl = CellTable[10];
    cl->colourKey = 0x00FFFFFF;
    int32_t* w = item(0, 0);
    w[ItemHitMap] = 6;
    w[ItemHitMapFrame] = 1;
    w[ItemValues] = c.value0;
    const Cell before = *cl;
    mouse(105, 105);  // over black in the picture, inside the hit map
    MNUtickMenus();
    EXPECT_EQ(uint32_t(w[ItemHitValue]), c.hit) << "type " << c.type;
    EXPECT_EQ(std::memcmp(cl, &before, sizeof before), 0) << "type " << c.type;
  }
}

TEST_F(MenuUpdateTest, NoHitWithoutInputOrWithInputHeld) {
  struct Case {
    uint32_t menuFlags, itemFlags;
  } cases[] = {{0, kItemOn}, {kMenuOn | MNU_F_HELD, kItemOn}, {kMenuOn, 0}, {kMenuOn, kItemOn | ITM_F_HELD}};
  for (const Case& c : cases) {
    makeMenu(0, c.menuFlags);
    pictureItem(0, 10, 100, 100, c.itemFlags);
    mouse(130, 105);
    MNUtickMenus();
    EXPECT_EQ(item(0, 0)[ItemHitValue], 0) << c.menuFlags << " " << c.itemFlags;
  }
}

TEST_F(MenuUpdateTest, MoveSoundOnlyWhenThePointingStarts) {
  pictureItem(0, 10, 100, 100, kItemOn | ITM_F_SE_MOVE);
  const struct {
    int32_t x;
    bool pointed;
    int sounds;
  } frames[] = {{130, true, 1}, {131, true, 1}, {50, false, 1}, {130, true, 2}};
  for (const auto& f : frames) {
    mouse(f.x, 105);
    MNUtickMenus();
    EXPECT_EQ((state(0, 0) & ITM_S_POINTED) != 0, f.pointed) << f.x;
    EXPECT_EQ(played("SEcmove"), f.sounds) << f.x;
  }
}

TEST_F(MenuUpdateTest, BindingsFireOnTheirInputWordsAndConditions) {
  pictureItem(0, 10, 100, 100);
  // Binding 4 (the decide button): decide when pressed while pointed; binding 5 cancels on release.
  bind(0, 0, 4, kPressed | kOnlyPointed | 1);
  bind(0, 0, 5, kReleased | 2);
  mouse(50, 50);
  input(kDecide);
  MNUtickMenus();
  EXPECT_EQ(state(0, 0) & (ITM_S_DECIDED | ITM_S_CANCELLED), 0u);
  mouse(130, 105);
  MNUtickMenus();
  EXPECT_EQ(state(0, 0) & (ITM_S_DECIDED | ITM_S_CANCELLED), ITM_S_DECIDED);
  input(0, kCancel);
  MNUtickMenus();
  EXPECT_EQ(state(0, 0) & (ITM_S_DECIDED | ITM_S_CANCELLED), ITM_S_CANCELLED);
  input(0);
  MNUtickMenus();
  EXPECT_EQ(state(0, 0) & (ITM_S_DECIDED | ITM_S_CANCELLED), 0u);
}

TEST_F(MenuUpdateTest, ActionsOfABindingTakeTheirParametersInTurn) {
  pictureItem(0, 10, 100, 100);
  item(0, 0)[ItemValues] = 1;
  // Set register 30 to 7, then raise value 0 up to 3.
  bind(0, 0, 4, kPressed | 243 | 0x14u << 8, 30, 7, 3);
  input(kDecide);
  for (int k = 0; k < 4; ++k) MNUtickMenus();
  EXPECT_EQ(RegArea[30], 7);
  EXPECT_EQ(item(0, 0)[ItemValues], 3);
}

TEST_F(MenuUpdateTest, ABoundStepStillCountsAsActed) {
  pictureItem(0, 10, 100, 100);
  pictureItem(1, 11, 200, 100);
  item(0, 0)[ItemValues] = 0;
  bind(0, 0, 4, kPressed | 0x13, 0);            // at its minimum already
  bind(0, 1, 4, kPressed | (1u << 20) | 243, 31, 1);  // not when button 4 acted in this menu
  bind(0, 1, 5, kPressed | (1u << 21) | 243, 32, 1);  // not when anything acted in this menu
  input(kDecide | kCancel);
  MNUtickMenus();
  EXPECT_EQ(item(0, 0)[ItemValues], 0);
  EXPECT_EQ(state(0, 0) & ITM_S_VALUE_STEPPED, 0u);
  EXPECT_EQ(RegArea[31], 0);
  EXPECT_EQ(RegArea[32], 0);
  // Bit 22 and 23 look at this item only.
  bind(0, 1, 6, kPressed | (1u << 23) | 243, 33, 1);  // nothing acted for this item yet
  bind(0, 1, 7, kPressed | (1u << 22) | 243, 34, 1);  // button 7 has not acted for it
  bind(0, 1, 8, kPressed | (1u << 23) | 243, 35, 1);  // binding 6 acted for it
  input((1u << 6) | (1u << 7) | (1u << 8));
  MNUtickMenus();
  EXPECT_EQ(RegArea[33], 1);
  EXPECT_EQ(RegArea[34], 1);
  EXPECT_EQ(RegArea[35], 0);
}

TEST_F(MenuUpdateTest, WithTheInputMethodOpenOnlyAMouseButtonLetsBindingsFire) {
  pictureItem(0, 10, 100, 100);
  bind(0, 0, 4, kPressed | 242, 36, 100);
  ImeCapture.open = 1;
  input(kDecide);
  MNUtickMenus();
  EXPECT_EQ(RegArea[36], 0);
  DILkeys.current[DIL_MOUSE_X2] = 0x80;
  MNUtickMenus();
  EXPECT_EQ(RegArea[36], 1);
  DILkeys.current[DIL_MOUSE_X2] = 0;
}

// ---- mouse moves to neighbours

class MenuMoveTest : public MenuUpdateTest {
 protected:
  // Items 0..2 of group 1 with key a = 5, 3, 7 (item 0 is A); item 3 in group 2 with a = 1.
  void SetUp() override {
    MenuUpdateTest::SetUp();
    const uint32_t candidate = kItemOn | ITM_F_DISPLAY;
    const int32_t keys[4] = {5, 3, 7, 1}, groups[4] = {1, 1, 1, 2};
    for (int32_t i = 0; i < 4; ++i) {
      pictureItem(i, 10 + i, 100 * (i + 1), 300, candidate);
      item(0, i)[ItemGroup] = groups[i];
      item(0, i)[ItemKeys] = keys[i];
    }
    CellTable[12]->origin[0] = 4;
  }
  // Runs action 255 from item `from` and names the item whose centre the mouse went to, -1 none.
  int32_t moveFrom(int32_t from, int32_t moves) {
    CURsetPos(-1, -1);
    const int32_t p[1] = {moves};
    EXPECT_EQ(MNUdoItemAction(0, from, 255, p, 1, nullptr), 1);
    const auto at = warped();
    for (int32_t i = 0; i < 4; ++i) {
      const Cell& c = *CellTable[10 + i];
      if (at.first == c.x + 20 - c.origin[0] && at.second == c.y + 10) return i;
    }
    return -1;
  }
};

TEST_F(MenuMoveTest, ModesReverseAndWrap) {
  struct Case {
    int32_t from, moves, target;
  } cases[] = {
      {0, 0x01, 2}, {0, 0x11, 1}, {2, 0x01, -1}, {2, 0x21, 1}, {1, 0x31, 2}, {1, 0x11, -1},
      {0, 0x00, -1},  // a zero word moves nothing
      {0, 0x08, 3},  {0, 0x09, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moveFrom(c.from, c.moves), c.target) << c.from << " moves " << c.moves;
  }
}

TEST_F(MenuMoveTest, LastByteThatFindsATargetDecides) {
  // Byte 0: mode 1 reverse from item 0 finds item 1; byte 1: mode 1 from item 0 finds item 2.
  EXPECT_EQ(moveFrom(0, 0x0111), 2);
  // Byte 1 (mode 9) finds nothing, so byte 0 stands.
  EXPECT_EQ(moveFrom(0, 0x0911), 1);
}

TEST_F(MenuMoveTest, CandidatesNeedInputAndDisplayFlagsAndNoHold) {
  item(0, 2)[ItemFlags] |= int32_t(ITM_F_HELD);
  EXPECT_EQ(moveFrom(0, 0x01), -1);
  item(0, 2)[ItemFlags] &= ~int32_t(ITM_F_HELD | ITM_F_DISPLAY);
  EXPECT_EQ(moveFrom(0, 0x01), -1);
  item(0, 2)[ItemFlags] |= int32_t(ITM_F_DISPLAY);
  item(0, 2)[ItemType] = 99;
  EXPECT_EQ(moveFrom(0, 0x01), -1);
  item(0, 2)[ItemType] = 2;
  EXPECT_EQ(moveFrom(0, 0x01), 2);
}

TEST_F(MenuMoveTest, OtherGroupsModeKeepsTheSmallestKeyOfEachGroup) {
  // Group 3 gets two members; mode 8 from A (group 1) takes the smallest key above A's overall.
  const int32_t g[2] = {3, 3}, a[2] = {9, 8};
  for (int32_t k = 0; k < 2; ++k) {
    item(0, 1 + k)[ItemGroup] = g[k];
    item(0, 1 + k)[ItemKeys] = a[k];
  }
  // Keys (g << 24 | a): group 2 item 3 is 0x02000001, group 3 items 0x03000009 and 0x03000008.
  EXPECT_EQ(moveFrom(0, 0x08), 3);
  EXPECT_EQ(moveFrom(3, 0x08), 2);
}

// ---- pictures, display states, hide and show

TEST_F(MenuUpdateTest, AnimationRowStepsAndEndEntry) {
  surface(7, 40, 100, 0x101010);
  frames(7, {{0, 0, 40, 20, 0, 0}, {0, 20, 40, 20, 0, 0}, {0, 40, 40, 20, 0, 0}, {0, 60, 40, 20, 0, 0}});
  pictureItem(0, 10, 100, 100);
  item(0, 0)[ItemSurf] = 7;
  anim(0, 0, 0, 0, 0, 2);
  anim(0, 0, 0, 1, 1, 3);
  anim(0, 0, 0, 2, -1, 0);  // the end entry hides the cell for its frame
  // Item 1 follows item 0's entry through its own table (frames 3, 2, 3), its timer untouched.
  pictureItem(1, 11, 200, 100, kItemOn | ITM_F_REF | ITM_F_FOLLOW);
  item(0, 1)[ItemRef] = 0;
  item(0, 1)[ItemSurf] = 7;
  anim(0, 1, 0, 0, 3, 1);
  anim(0, 1, 0, 1, 2, 1);
  anim(0, 1, 0, 2, 3, 1);
  mouse(0, 0);
  const int32_t expect[] = {0, 1, 1, 1, -1, 0, 1, 1, 1, -1, 0};
  const int32_t follower[] = {3, 2, 2, 2, 3, 3, 2, 2, 2, 3, 3};
  for (size_t f = 0; f < std::size(expect); ++f) {
    MNUtickMenus();
    const Cell& c = *CellTable[10];
    if (expect[f] < 0) {
      EXPECT_EQ(c.shown, 0u) << f;
    } else {
      EXPECT_EQ(c.shown, 1u) << f;
      EXPECT_EQ(c.srcRect[1], 20 * expect[f]) << f;
    }
    EXPECT_EQ(CellTable[11]->srcRect[1], 20 * follower[f]) << f;
  }
  EXPECT_EQ(item(0, 1)[ItemAnimTimer], 0);
}

TEST_F(MenuUpdateTest, DisplayStateChoosesTheRow) {
  surface(7, 40, 100, 0x101010);
  frames(7, {{0, 0, 40, 20, 0, 0}, {0, 20, 40, 20, 0, 0}, {0, 40, 40, 20, 0, 0}, {0, 60, 40, 20, 0, 0}});
  makeMenu(0, kMenuOn | MNU_F_DISPLAY);
  pictureItem(0, 10, 100, 100, kItemOn | ITM_F_DISPLAY | ITM_F_DISPLAY2);
  item(0, 0)[ItemSurf] = 7;
  // Row (2 * 2 + pointed) * 8: row 4 not pointed, row 5 pointed.
  anim(0, 0, 4, 0, 2, 0);
  anim(0, 0, 5, 0, 3, 0);
  mouse(50, 50);
  MNUtickMenus();
  EXPECT_EQ((state(0, 0) >> 24) & 3, 2u);
  EXPECT_EQ(CellTable[10]->srcRect[1], 40);
  mouse(130, 105);
  MNUtickMenus();
  EXPECT_EQ(CellTable[10]->srcRect[1], 60);
  // All items in display state 0.
  makeMenu(0, kMenuOn | MNU_F_DISPLAY | MNU_F_DISPLAY0);
  anim(0, 0, 1, 0, 1, 0);
  MNUtickMenus();
  EXPECT_EQ((state(0, 0) >> 24) & 3, 0u);
  EXPECT_EQ(CellTable[10]->srcRect[1], 20);
}

TEST_F(MenuUpdateTest, NoPictureWithoutASurfaceOrWhileHidden) {
  surface(7, 40, 20, 0x101010);
  frames(7, {{0, 0, 40, 20, 0, 0}});
  pictureItem(0, 10, 100, 100);
  CellTable[10]->shown = 1;
  MNUtickMenus();
  EXPECT_EQ(CellTable[10]->shown, 0u);
  item(0, 0)[ItemSurf] = 7;
  CellTable[10]->dirty = 0;
  MNUtickMenus();
  EXPECT_EQ(CellTable[10]->shown, 1u);
  EXPECT_EQ(CellTable[10]->dirty, 1u);
  item(0, 0)[ItemState] |= int32_t(ITM_S_HIDDEN);
  MNUtickMenus();
  EXPECT_EQ(CellTable[10]->shown, 0u);
}

TEST_F(MenuUpdateTest, HideKeepsScriptShowsAndShowRestores) {
  makeMenu(0, kMenuOn, 30);
  cell(30, 5, 0, 0, 40, 20)->shown = 1;
  cell(10, 5, 100, 100, 40, 20)->shown = 1;
  item(0, 0)[ItemCell] = 10;  // a cell of an item never created still takes part
  head(0)[MenuFlags] |= int32_t(MNU_F_HIDE);
  MNUtickMenus();
  EXPECT_EQ(CellTable[30]->shown, 0u);
  EXPECT_EQ(CellTable[10]->shown, 0u);
  EXPECT_EQ(CellTable[30]->showDepth, 1);
  EXPECT_TRUE(uint32_t(head(0)[MenuState]) & MNU_S_HIDDEN);
  EXPECT_TRUE(state(0, 0) & ITM_S_HIDDEN);
  // A script shows the window cell with 2 meanwhile: hidden again, and 2 comes back.
  CellTable[30]->shown = 2;
  MNUtickMenus();
  EXPECT_EQ(CellTable[30]->shown, 0u);
  head(0)[MenuFlags] |= int32_t(MNU_F_SHOW);
  MNUtickMenus();
  EXPECT_EQ(CellTable[30]->shown, 2u);
  EXPECT_EQ(CellTable[10]->shown, 1u);
  EXPECT_EQ(CellTable[30]->showDepth, 0);
  EXPECT_FALSE(uint32_t(head(0)[MenuState]) & MNU_S_HIDDEN);
  EXPECT_FALSE(state(0, 0) & ITM_S_HIDDEN);
  // Hide and show in one update leave the cells as they were.
  head(0)[MenuFlags] |= int32_t(MNU_F_HIDE | MNU_F_SHOW);
  MNUtickMenus();
  EXPECT_EQ(CellTable[30]->shown, 2u);
  EXPECT_EQ(CellTable[30]->showDepth, 0);
  EXPECT_EQ(uint32_t(head(0)[MenuFlags]) & (MNU_F_HIDE | MNU_F_SHOW), 0u);
}

TEST_F(MenuUpdateTest, GroupItemMirrorsThePointedMember) {
  pictureItem(0, 10, 100, 100);
  pictureItem(1, 11, 200, 100);
  makeItem(0, 2, 99, kItemOn, 12);
  cell(12, 5, 0, 0, 1, 1);
  item(0, 1)[ItemGroup] = 4;
  item(0, 1)[ItemValues + 2] = 77;
  mouse(230, 105);
  MNUtickMenus();
  EXPECT_EQ(item(0, 2)[ItemGroup], 4);
  EXPECT_EQ(item(0, 2)[ItemValues + 2], 77);
  EXPECT_EQ(item(0, 2)[ItemHitValue], 0x123456);
  EXPECT_FALSE(state(0, 2) & ITM_S_POINTED);  // its own cell is not under the mouse
}

TEST_F(MenuUpdateTest, LabelCallStartsTheWindowCellsTask) {
  files()["pop.vqs"] = ":Open\n@[50] = 1;\nWait 1\n";
  makeMenu(0, kMenuOn, 30);
  cell(30, 5, 0, 0, 40, 20);
  std::strcpy(reinterpret_cast<char*>(head(0) + MenuScriptNames + 8), "pop");
  std::strcpy(reinterpret_cast<char*>(head(0) + MenuLabels + 16), "Open");
  head(0)[MenuFlags] |= int32_t(MNU_F_CALL | 9u << 16);
  MNUtickMenus();
  EXPECT_EQ(CELtaskIndex(30), -1);
  EXPECT_TRUE(uint32_t(head(0)[MenuFlags]) & MNU_F_CALL);  // an index of 8 to 15 waits
  head(0)[MenuFlags] = int32_t((uint32_t(head(0)[MenuFlags]) & ~(0xFu << 16)) | 1u << 16);
  MNUtickMenus();
  EXPECT_GE(CELtaskIndex(30), 0);
  EXPECT_FALSE(uint32_t(head(0)[MenuFlags]) & MNU_F_CALL);
}

TEST_F(MenuUpdateTest, ResultsHoldUntilTheNextUpdate) {
  pictureItem(0, 10, 100, 100);
  bind(0, 0, 4, kPressed | 1);
  input(kDecide);
  MNUtickMenus();
  input(0);
  // A script between two updates reads this frame's results.
  run("MenuCtrl 60, 0, 0x1010, 0, 84, 0, 99\n");
  EXPECT_EQ(uint32_t(RegArea[60]) & ITM_S_DECIDED, ITM_S_DECIDED);
  MNUtickMenus();
  run("MenuCtrl 60, 0, 0x1010, 0, 84, 0, 99\n");
  EXPECT_EQ(uint32_t(RegArea[60]) & ITM_S_DECIDED, 0u);
}

// A menu never made still has its frame words swept (hits to -1, the previous hits copied), and a sweep
// that would change nothing may be passed by only until a MenuCtrl writes the menu again.
TEST_F(MenuSystemTest, UnmadeMenusKeepTheirSweptWordsAfterTheyComeToRest) {
  const int32_t* w = item(7, 3);
  for (int k = 0; k < 4; ++k) MNUtickMenus();  // long at rest
  EXPECT_EQ(w[ItemHit], -1);
  EXPECT_EQ(w[ItemHit + 2], -1);
  EXPECT_EQ(w[ItemPrevHit], -1);
  EXPECT_EQ(w[ItemPrevHit + 3], 0);
  struct Case {
    const char* what;
    const char* write;  // to item 3 of menu 7 through MenuCtrl
    int32_t word, written, afterOne, afterTwo;
  } cases[] = {
      {"a hit word", "MenuCtrl 60, 7, 0x1010, 3, 85, 12, 0\n", ItemPrevHit, -1, 12, -1},
      {"a state bit the sweep clears", "MenuCtrl 60, 7, 0x1010, 3, 84, 1, 0\n", ItemState, 1, 0, 0},
      {"a block over the hits", "MenuCtrl 60, 7, 0x1011, 3, 86, 1, 33\n", ItemPrevHit + 1, -1, 33, -1},
      {"the decide action", "MenuCtrl 60, 7, 0x1100, 3, 1\n", ItemState, int32_t(ITM_S_DECIDED), 0, 0},
  };
  for (const Case& c : cases) {
    run(c.write);
    EXPECT_EQ(w[c.word], c.written) << c.what;
    MNUtickMenus();
    EXPECT_EQ(w[c.word], c.afterOne) << c.what;
    EXPECT_EQ(w[ItemHit], -1) << c.what;
    MNUtickMenus();
    EXPECT_EQ(w[c.word], c.afterTwo) << c.what;
    for (int k = 0; k < 2; ++k) MNUtickMenus();
  }
  // Clearing every menu wakes them all: the zeros are swept again.
  run("MenuCtrl 60, 0, 0xFFFF\n");
  EXPECT_EQ(w[ItemHit], 0);
  MNUtickMenus();
  EXPECT_EQ(w[ItemHit], -1);
  EXPECT_EQ(w[ItemPrevHit], 0);
}

// ---- a whole game

// The script builds a menu whose item decides when the decide button is pressed over it, and ORs the
// item's state word, read back each frame, into register 6.
const char kMenuGame[] =
    ":Start\n"
    "SMake 10, 40, 20, 0\n"
    "CMake 20, 10, 0, 0, 40, 20, 100, 100\n"
    "MenuCtrl -1, 0, 0, 0, 2, 0\n"
    "MenuCtrl -1, 0, 0x1000, 0, 2, 2, 20\n"
    "MenuCtrl -1, 0, 0x1010, 0, 387, 0x1010001, 0\n"
    ":Loop\n"
    "MenuCtrl 5, 0, 0x1010, 0, 84, 0, 99\n"
    "@[6] = @[6] | @[5];\n"
    "Wait 1\n"
    "Jump \"Loop\"\n";

TEST(MenuSystemGame, ScriptReadsTheDecisionOfTheMouse) {
  struct Case {
    const char* name;
    std::vector<PLTScriptedInput> input;
    uint32_t state;
  } cases[] = {
      {"click", {{3, PLT_IN_MOVE, 110, 110, 0}, {5, PLT_IN_BUTTON_DOWN, PLT_MOUSE_LEFT, 0, 0},
                 {7, PLT_IN_BUTTON_UP, PLT_MOUSE_LEFT, 0, 0}}, ITM_S_POINTED | ITM_S_DECIDED},
      {"over", {{3, PLT_IN_MOVE, 110, 110, 0}}, ITM_S_POINTED},
      {"away", {{3, PLT_IN_MOVE, 300, 110, 0}, {5, PLT_IN_BUTTON_DOWN, PLT_MOUSE_LEFT, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    MivoRunOptions o;
    o.ticks = 12;
    o.beforeTick = [](int tick) { PLTinputScriptAdvance(static_cast<uint32_t>(tick)); };
    PLTinputScript(c.input.data(), int32_t(c.input.size()));
    const MivoRun run = MivoRunHeadless(MivoTempGame(kMenuGame), o);
    EXPECT_TRUE(run.boxes.empty()) << c.name << ": " << run.boxes[0].text;
    EXPECT_EQ(uint32_t(RegArea[6]) & (ITM_S_POINTED | ITM_S_DECIDED), c.state) << c.name;
  }
  PLTinputScript(nullptr, 0);
}

}  // namespace
