// The message processor run by the real interpreter over scripts made in code. Each frame is one SCRstep
// (the fake clock); a recording sink sees every drawn string with the slot as it stands.
#include "message/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "message/commands.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/hooks.h"
#include "message/textslot.h"
#include "scene/scene.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"

namespace {

struct Drawn {
  std::string text;
  int32_t x, y, colour, emphasis;
  int frame;
};

std::map<std::string, std::string> Files;
std::vector<Drawn> Record;
int Frame;
uint32_t Input[MsgInCount];
std::function<void(int frame, uint32_t* input)> InputScript;
std::vector<std::string> Loaded;

int readFile(const char* name, const char*, std::vector<char>& out, char*, size_t) {
  auto it = Files.find(name);
  if (it == Files.end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return 1;
}

void sink(const char* s) {
  const TextSlot& t = *CurTextSlot;
  int32_t e = 0;
  std::memcpy(&e, &t.w[TsEmphasis], 1);
  Record.push_back({s, t[TsPenX], t[TsPenY], t[TsCurColour], e, Frame});
}

// String 0 of character c is "N<c>", string 1 "N<c>r"; character 4 is named ソダ.
const char* charString(int32_t c, int32_t s) {
  static std::map<std::pair<int32_t, int32_t>, std::string> texts;
  std::string& text = texts[{c, s}];
  if (c == 4) text = s == 0 ? "\x83\x5c\x83\x5f" : "";
  else if (c == 6) text = s == 0 ? "x\x88\x9fy" : "";  // x亜y: 亜's trail byte 0x9F is also a lead-byte value
  else text = s < 2 ? "N" + std::to_string(c) + (s == 1 ? "r" : "") : "";
  return text.c_str();
}

// Text speed, sizes and colour fixed for every block: advance 24, half 12, line height 30.
const std::string Prelude = "\\MD15,12,24,24,24,30;";

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DXGLreset();
    DXGLresetSurfaces();
    FNTreset();
    SCRreset();
    SNDreset();
    MSGreset();
    MsgHook = MsgHooks{};
    FNTstartup();
    SCRunbindAll();
    SCRbindCommands();
    MSGbindCommands();
    MSGinit();
    ScrReadFile = readFile;
    MsgDrawSink = sink;
    Record.clear();
    Loaded.clear();
    Frame = 0;
    std::memset(Input, 0, sizeof Input);
    InputScript = nullptr;
    MsgHook.inputWord = [](int w) { return &Input[w]; };
    MsgHook.charString = charString;
    MsgHook.loadSurf = [](uint32_t, const char* name) {
      Loaded.push_back(name);
      return 1;
    };
    ASSERT_TRUE(DXGLcreateSurf(100, 400, 200, 0));
    Cell* layer = CELalloc(10);
    layer->srcSurf = 100;
    layer->srcRect[2] = 400;
    layer->srcRect[3] = 200;
    layer->colourKey = 0;
    CELalloc(20);
  }
  void TearDown() override {
    MsgDrawSink = nullptr;
    ScrReadFile = nullptr;
    SCRreset();
    DXGLresetSurfaces();
    FNTreset();
  }
  // Runs commands, then a message block, until the program ends or maxFrames pass. Returns the frames run.
  int run(const std::string& commands, const std::string& block, int maxFrames = 200) {
    Files["t.vqs"] = commands + "{10\r\n" + Prelude + block + "}\r\n";
    EXPECT_TRUE(SCRstartMain("t.vqs"));
    while (Frame < maxFrames) {
      ++Frame;
      if (InputScript) InputScript(Frame, Input);
      if (SCRstep()) break;
    }
    return Frame;
  }
  std::string drawn() const {
    std::string s;
    for (const Drawn& d : Record) s += (s.empty() ? "" : " ") + d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y);
    return s;
  }
  std::string frames() const {
    std::string s;
    for (const Drawn& d : Record) s += (s.empty() ? "" : " ") + std::to_string(d.frame);
    return s;
  }
  bool blockEnded() const { return CellTable[SCR_MAIN_TASK] && CellTable[SCR_MAIN_TASK]->msgMode == 0; }
  TextSlot& slot() { return TextSlots[0]; }
};

const std::string TSet = "TSet 10, 12, 0, 0, 0, 15, 0, 0\r\n";
const std::string TSetWait2 = "TSet 10, 12, 0, 0, 0, 15, 2, 0\r\n";
const std::string TSetSpace = "TSet 10, 12, 0, 0, 0, 15, 0, 16\r\n";

TEST_F(MessageTest, TextTagsAndEscapes) {
  struct Case {
    const char* what;
    std::string commands, block, drawn;
  } cases[] = {
      {"characters advance by half and full width", TSet, "a\x82\xa0" "b", "a@0,0 \x82\xa0@12,0 b@36,0"},
      {"underscore is a half space, spaces are skipped", TSet, "a_b c", "a@0,0 b@24,0 c@36,0"},
      {"space mode: a space is the half space, '_' is drawn", TSetSpace, "a b_", "a@0,0 b@24,0 _@36,0"},
      {"line breaks and comments are never drawn", TSet, "a\r\nb;note\r\nc//x\r\nd", "a@0,0 b@12,0 c@24,0 d@36,0"},
      {"trail bytes '\\' '_' '{' '}' stay in their characters", TSet, "\x83\x5c\x83\x5f\x83\x7b\x83\x7d",
       "\x83\x5c@0,0 \x83\x5f@24,0 \x83\x7b@48,0 \x83\x7d@72,0"},
      {"'#' takes the byte after it", TSet, "##a", "##@0,0 a@12,0"},
      {"escaped characters", TSet, "\\#\\/\\;\\\\\\_\\{\\}", "#@0,0 /@12,0 ;@24,0 \\@36,0 _@48,0 {@60,0 }@72,0"},
      {"\\N newline", TSet, "a\\Nb", "a@0,0 b@0,30"},
      {"\\X indents the following lines", TSet, "ab\\Xc\\Nd", "a@0,0 b@12,0 c@36,0 d@36,30"},
      {"\\V pen", TSet, "\\V10,5;a", "a@10,5"},
      {"\\XP origin, \\E erase", TSet, "ab\\XP7,9;\\Ec", "a@0,0 b@12,0 c@7,9"},
      {"\\XI sets the line-start x", TSet, "\\XI30,0;a\\Nb", "a@0,0 b@30,30"},
      {"\\VA from the no-face origin", TSet, "\\XP20,20;\\VA1,2;a", "a@21,22"},
      {"\\MS smaller glyph moves the pen down", TSet, "\\MS15,12,24,12,24,30;a", "a@0,12"},
      {"\\M takes the row's sizes", TSet, "\\M15,3;a", ""},  // checked below by the advance
      {"\\F skips its value and terminator", TSet, "\\F5;a", "a@0,0"},
      {"\\$ register text with newlines", TSet, "\\$100;", "x@0,0 y@0,30"},
      {"Name( draws a character string", TSet, "\\Name(0,3)a", "N3@0,0 a@24,0"},
      {"R( ruby over the base", TSet, "\\MDR15,0,12,12,12,12;\\R(\"\x8a\xbf\x8e\x9a\",\"\x82\xa9\x82\xf1\x82\xb6\")",
       ""},
      {"NameR( uses strings s and s + 1", TSet, "\\MDR15,0,12,12,12,12;\\NameR(0,5)", ""},
      {"unknown tags read their arguments", TSet, "\\Efc(1)\\EfcR(2)\\DifTbl(1,2,3,4,5,6,7,8,9,10)\\DifCur(1,2,3,4,5)a",
       "a@0,0"},
      {"tags are case-insensitive", TSet, "\\col(11,3)a", "a@0,0"},
      {"\\R \\W change only the no-wait flag", TSet, "\\Wa\\Rb", "a@0,0 b@12,0"},
      {"a tag's arguments end at its ')'", TSet, "\\Col((1+2),3)a", "a@0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SCRputRegText(100, 4, "x\ny", 3);
    run(c.commands, c.block);
    EXPECT_TRUE(blockEnded());
    if (!c.drawn.empty()) {
      EXPECT_EQ(drawn(), c.drawn);
    }
  }
}

TEST_F(MessageTest, RubyLayout) {
  // Two-character base, three-character reading at scale 1: the reading is spread with
  // ((2 * advance - ruby advance) * 2) / 4, starting over the base; the base keeps its advance.
  run(TSet, "\\MDR15,0,12,12,12,12;\\R(\"\x8a\xbf\x8e\x9a\",\"\x82\xa9\x82\xf1\x82\xb6\")z");
  const int32_t rubyRise = FontTable[0].height;
  EXPECT_EQ(drawn(), "\x82\xa9\x82\xf1\x82\xb6@0," + std::to_string(-rubyRise) + " \x8a\xbf\x8e\x9a@0,0 z@48,0");
  EXPECT_EQ(slot()[TsCurAdvance], 24);  // restored
  // A one-character reading over a two-character base is centred.
  SetUp();
  run(TSet, "\\MDR15,0,12,12,12,12;\\R(\"\x8a\xbf\x8e\x9a\",\"\x82\xa9\")");
  EXPECT_EQ(Record.at(0).x, (48 - 12) / 2);
  // NameR( with string 0 and 1 of character 5.
  SetUp();
  run(TSet, "\\MDR15,0,12,12,12,12;\\NameR(0,5)");
  ASSERT_EQ(Record.size(), 2u);
  EXPECT_EQ(Record[0].text, "N5r");
  EXPECT_EQ(Record[1].text, "N5");
}

TEST_F(MessageTest, GroupTagsAndBounds) {
  run(TSet, "\\Col(11,3)\\Shadow(4,0,7)\\ShadowR(5,1,2)\\FontCol(20,1,2,3,4,5,6,7)\\FontCol(300,9,9,9,9,9,9,9)"
            "\\FaceMode(3,77)\\FaceMode(99,5)\\PageKind(3)\\PageKind(99)\\RA(\"\x81\x45\")a\\RA(\"\")b");
  TextSlot& t = slot();
  EXPECT_EQ(t[TsCurColour], 11);
  EXPECT_EQ(t[TsRubyCurColour], 3);
  EXPECT_EQ(t[TsShadowCol], 4);
  EXPECT_EQ(t[TsCurShadowCol], 4);
  EXPECT_EQ(t[TsCurShadowLast], 7);
  EXPECT_EQ(t[TsRubyCurShadowCol], 5);
  EXPECT_EQ(t[TsRubyShadowLast], 2);
  for (int k = 0; k < TextPaletteCount; ++k) EXPECT_EQ(TextPalette[k][20], static_cast<uint32_t>(k + 1));
  EXPECT_EQ(FaceModeTable[3], 77);
  EXPECT_EQ(CurPageKind, 3);
  ASSERT_EQ(Record.size(), 2u);
  EXPECT_EQ(Record[0].colour, 11);
  EXPECT_EQ(Record[0].emphasis, 0x81);
  EXPECT_EQ(Record[1].emphasis, 0);
}

TEST_F(MessageTest, ColFSelectsFieldsByMask) {
  // Mask 0x05: colour and shadow colour of the normal group; 0x40 keeps the current words, 0x80 the defaults.
  run(TSet, "\\ColF(5,8,9)a\\ColF(0x41,3)b\\ColF(0x81,,)c\\ColF(1,-5)d");
  TextSlot& t = slot();
  EXPECT_EQ(Record.at(0).colour, 8);
  EXPECT_EQ(t[TsShadowCol], 9);
  EXPECT_EQ(Record.at(1).colour, 8);  // 0x40: only the default changed
  EXPECT_EQ(Record.at(2).colour, 8);  // an omitted value changes nothing
  EXPECT_EQ(Record.at(3).colour, 3);  // below -1: back to the default
}

TEST_F(MessageTest, NameGetCopiesByCharacters) {
  struct Case {
    int character, count;
    std::string expect;
  } cases[] = {
      {3, 2, "N3"},                       // shorter than the area: whole
      {4, 1, "\x83\x5c"},                 // ソダ in 4 bytes: 3 bytes fit, the lead of ダ is not kept
      {4, 0, "keep"},                     // a count below 1 writes nothing
      {6, 1, "x\x88\x9f"},               // the cut is found by characters, not by the byte before it
  };
  for (const Case& c : cases) {
    SetUp();
    SCRputRegText(200, 2, "keep", 4);
    run(TSet, "\\NameGet(0," + std::to_string(c.character) + ",200," + std::to_string(c.count) + ")");
    char out[16];
    SCRcopyRegText(200, out, sizeof out);
    EXPECT_EQ(std::string(out), c.expect) << c.character << " " << c.count;
  }
  SetUp();
  run(TSet, "\\NameGet(0,3,4049,100)");  // clamped to the register space
  char last[8];
  SCRcopyRegText(4049, last, sizeof last);
  EXPECT_EQ(std::string(last), "N3");  // one unit: three bytes and the 0
  EXPECT_TRUE(blockEnded());
}

TEST_F(MessageTest, CharacterWaits) {
  struct Case {
    const char* what;
    std::string commands, block;
    int speed;
    std::string frames;
  } cases[] = {
      {"no wait", TSet, "abc", 2, "1 1 1"},
      {"every second frame, counting from the draw", TSetWait2, "abc", 2, "3 5 7"},
      {"tags and half spaces never wait", TSetWait2, "a\\Col(1,1)_b", 2, "3 5"},
      {"speed 0 has no wait", TSetWait2, "abc", 0, "1 1 1"},
      {"speed 4 doubles it", TSetWait2, "ab", 4, "5 9"},
      {"\\W draws without waits until \\R", TSetWait2, "\\Wab\\Rc", 2, "1 1 3"},
      {"\\T30 holds the text for 30 frames", TSet, "a\\T30;b", 2, "1 31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MsgSettings[0].speed = c.speed;
    run(c.commands, c.block);
    EXPECT_EQ(frames(), c.frames);
    EXPECT_TRUE(blockEnded());
  }
  // \TK ends after 8 frames with the decide button held, and skip mode draws at once.
  SetUp();
  InputScript = [](int, uint32_t* in) { in[MsgInHeld] = 0x10; };
  run(TSet, "a\\TK30;b");
  EXPECT_EQ(frames(), "1 8");
  SetUp();
  EngineMode |= ENG_SKIP;
  run(TSetWait2, "abc");
  EXPECT_EQ(frames(), "1 1 1");
  SetUp();
  InputScript = [](int, uint32_t* in) { in[MsgInSlowRepeat] = 0x10; };  // fast-forward key
  run(TSetWait2, "abc");
  EXPECT_EQ(frames(), "1 1 1");
}

TEST_F(MessageTest, PageWait) {
  struct Case {
    const char* what;
    std::set<int> keyFrames;  // frames with the page-advance key's slow-repeat bit
    int drawnAt;              // frame of the character after \P: the key's frame ends the wait
  } cases[] = {
      {"advances at the first key frame", {4}, 5},
      {"a key held on arrival must be released first", {1, 2, 3, 6}, 7},
      {"a key held throughout never advances", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    static std::set<int> keys;
    keys = c.keyFrames;
    InputScript = [](int f, uint32_t* in) { in[MsgInSlowRepeat] = keys.count(f) ? 0x10 : 0; };
    run(TSet, "a\\Pb", 10);
    if (c.drawnAt < 0) {
      EXPECT_EQ(Record.size(), 1u);
      EXPECT_EQ(slot()[TsPageWait], 1);
    } else {
      ASSERT_EQ(Record.size(), 2u);
      EXPECT_EQ(Record[1].frame, c.drawnAt);
      EXPECT_EQ(slot()[TsPageWait], 0);
    }
  }
  // The page-wait cursor sits at the layer position plus the pen.
  SetUp();
  CellTable[10]->x = 100;
  CellTable[10]->y = 50;
  run(TSet, "ab\\Pc", 3);
  EXPECT_EQ(slot()[TsCursorX], 124);
  EXPECT_EQ(slot()[TsCursorY], 50);
  // Skip mode and replay pass it at once.
  SetUp();
  EngineMode |= ENG_SKIP;
  run(TSet, "a\\Pb", 10);
  EXPECT_EQ(Record.size(), 2u);
  // A hidden window holds the page wait.
  SetUp();
  MsgHideState.count = 1;
  MsgHideState.list[0][0] = 20;
  MsgHideState.hidden = 1;
  InputScript = [](int, uint32_t* in) { in[MsgInSlowRepeat] = 0x10; };
  run(TSet, "a\\Pb", 10);
  EXPECT_EQ(Record.size(), 1u);
}

TEST_F(MessageTest, SequenceErrorAndTextEnds) {
  struct Case {
    const char* what;
    std::string script;
    std::string drawn;
  } cases[] = {
      {"unknown escape stops the task", TSet + "{10\r\na\\Qb}\r\n", "a@0,0"},
      {"end of text inside a block", TSet + "{10\r\nab", "a@0,0 b@12,0"},
      {"end of text inside a tag", TSet + "{10\r\na\\Col(1,", "a@0,0"},
      {"end of text inside an escape", TSet + "{10\r\na\\T5", "a@0,0"},
      {"a lone lead byte at the end is dropped", TSet + "{10\r\na\x82", "a@0,0"},
      {"a '#' at the end draws itself", TSet + "{10\r\na#", "a@0,0 #@12,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Files["t.vqs"] = c.script;
    ASSERT_TRUE(SCRstartMain("t.vqs"));
    ++Frame;
    EXPECT_EQ(SCRstep(), 1);
    EXPECT_EQ(drawn(), c.drawn);
    EXPECT_FALSE(blockEnded());
  }
}

TEST_F(MessageTest, FaceProfilesAndNamePlate) {
  ASSERT_TRUE(DXGLcreateSurf(FaceSurf, 96, 64, 0));
  CELalloc(FaceCell);
  MsgHook.charPlateWord = [](int32_t c) { return c == 1 ? 0x80 | 0 : 0; };
  // Profile 1: frames 48x32, 2 per row, cell origin (7, 8), text origin (100, 10), plate on (field 19).
  std::string init = "\\FaceInit(1,48,32,2,7,8,100,10,-1,-100,-1,-1,-1,-1,-1,-100,-1,-1,-1,-1,0x80,0,0,96,20,15,12,24,24,24,30,0)";
  PageFaceState = 1;
  run(TSet, init + "\\Face(1,3)\\Ea");
  Cell* face = CellTable[FaceCell];
  EXPECT_EQ(Loaded, std::vector<std::string>{"face01.FBX"});
  EXPECT_EQ(face->srcRect[0], 48);
  EXPECT_EQ(face->srcRect[1], 32);
  EXPECT_EQ(face->origin[0], 7);
  EXPECT_EQ(face->dirty, 1u);
  EXPECT_EQ(LastFace.n, 1);
  EXPECT_EQ(LastFace.frame, 3);
  EXPECT_EQ(PageFaceState & 0x22, 0x22);
  ASSERT_GE(Record.size(), 2u);
  EXPECT_EQ(Record[0].text, "N1");  // the plate at the face rectangle, profile mode
  EXPECT_EQ(Record[0].x, 0);
  EXPECT_EQ(Record.back().text, "a");
  EXPECT_EQ(Record.back().x, 100);  // the profile's text origin after \E
  EXPECT_EQ(Record.back().y, 10);
  // A frame outside the picture falls back to face file 0 with frame n.
  SetUp();
  ASSERT_TRUE(DXGLcreateSurf(FaceSurf, 96, 64, 0));
  CELalloc(FaceCell);
  PageFaceState = 1;
  run(TSet, "\\FaceInit(0,48,32,2,0,0,0,0)" + init + "\\Face(1,9)");
  EXPECT_EQ(Loaded, (std::vector<std::string>{"face01.FBX", "face00.FBX"}));
  EXPECT_EQ(CellTable[FaceCell]->srcRect[0], 48);  // frame 1 of face 0
  EXPECT_EQ(LastFace.n, 0);
  EXPECT_EQ(LastFace.frame, 1);
}

TEST_F(MessageTest, NamePlateAtEraseFromFaceConv) {
  MsgHook.charPlateWord = [](int32_t) { return 0; };
  FaceModeTable[0] = 0x10000;
  PageFaceState = 0x20;
  LastFace.n = 2;
  run(TSet, "\\FaceConv(1,4,6,0,11,28,40)\\Ea");
  ASSERT_EQ(Record.size(), 2u);
  EXPECT_EQ(Record[0].text, "N2");
  EXPECT_EQ(Record[0].x, 4);
  EXPECT_EQ(Record[0].y, 6);
  EXPECT_EQ(Record[0].colour, 11);
  EXPECT_EQ(Record[1].x, 28);  // text shifted by the row
  EXPECT_EQ(Record[1].y, 40);
  EXPECT_EQ(PageFaceState & 0x40, 0x40);
}

TEST_F(MessageTest, VoiceStopsTheSlotsTaskAndMoveCell) {
  static std::vector<int> flags;
  flags.clear();
  VoiceConfig.cells[1] = 20;
  ASSERT_TRUE(CELstartTask(20, "t", 0));
  MsgHook.voiceChannel = [](int32_t slot) { return slot == 1 ? 5 : -1; };
  MsgHook.globalFlag = [](int32_t f) {
    flags.push_back(f);
    return 0;
  };
  VoiceCharTable[5].numbers[0] = 77;
  run(TSet, "\\Voice(1,5,123,80)\\Voice(7,5,1,1)\\Voice(2,5,1,1)\\VW20,5,6,7;a");
  EXPECT_EQ(CELtaskIndex(20), -1);          // the slot's cell task is stopped
  EXPECT_EQ(flags, std::vector<int>{77});   // slot 7 is no voice slot, slot 2 has no channel
  EXPECT_EQ(CellTable[20]->x, 5);
  EXPECT_EQ(CellTable[20]->z, 7);
  EXPECT_EQ(CellTable[10]->x, 5);  // the layer moves by the same amounts
  EXPECT_EQ(CellTable[10]->y, 6);
  // No voice in skip mode.
  SetUp();
  flags.clear();
  MsgHook.voiceChannel = [](int32_t) { return 5; };
  MsgHook.globalFlag = [](int32_t f) {
    flags.push_back(f);
    return 1;
  };
  EngineMode |= ENG_SKIP;
  run(TSet, "\\Voice(1,5,123,80)a");
  EXPECT_TRUE(flags.empty());
}

TEST_F(MessageTest, ReplayRecordsTheFirstVoiceAndPassesWaits) {
  static std::vector<int> voices;
  voices.clear();
  MsgHook.voiceChannel = [](int32_t slot) {
    voices.push_back(slot);
    return -1;
  };
  EngineMode |= ENG_REPLAY;
  ReplayTask = CellTable[SCR_MAIN_TASK];
  run(TSetWait2, "\\Voice(1,5,123,80)\\Voice(2,6,7,8)a\\T30;b\\Pc", 5);
  EXPECT_TRUE(voices.empty());
  EXPECT_EQ(ReplayVoice.slot, 1);
  EXPECT_EQ(ReplayVoice.number, 123);
  EXPECT_EQ(frames(), "1 1 1");
}

TEST_F(MessageTest, HideCommandsAndPageWaitHide) {
  struct Case {
    const char* what;
    std::string commands;
    uint32_t shown, depth;
    int hidden;
  } cases[] = {
      {"hide pushes the shown flag", "MsgCSet 20, 2\r\nMsgHideSet 1\r\nMsgHideUpd\r\n", 0, 1, 1},
      {"show pops it back", "MsgCSet 20, 2\r\nMsgHideSet 1\r\nMsgHideUpd\r\nMsgHideSet 0\r\nMsgHideUpd\r\n", 1, 0, 0},
      {"129 hides without pushing; 128 shows without popping",
       "MsgCSet 20, 2\r\nMsgHideSet 129\r\nMsgHideUpd\r\nMsgHideSet 128\r\nMsgHideUpd\r\n", 0, 0, 0},
      {"mode 1 shows", "MsgCSet 20, 1\r\nMsgHideSet 1\r\nMsgHideUpd\r\nMsgHideSet 0\r\nMsgHideUpd\r\n", 1, 1, 0},
      {"a listed cell is listed once; reset empties", "MsgCSet 20\r\nMsgCSet 20\r\nMsgCReset -1\r\nMsgHideSet 1\r\nMsgHideUpd\r\n", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    CellTable[20]->shown = 1;
    run(c.commands + TSet, "a");
    EXPECT_EQ(CellTable[20]->shown, c.shown);
    EXPECT_EQ(CellTable[20]->showDepth, static_cast<int32_t>(c.depth));
    EXPECT_EQ(MsgHideState.hidden, c.hidden);
  }
  // A hide request pending at the page wait is applied there, one frame each.
  SetUp();
  CellTable[20]->shown = 1;
  run("MsgCSet 20, 2\r\nMsgHideSet 1\r\n" + TSet, "a\\Pb", 3);
  EXPECT_EQ(CellTable[20]->shown, 0u);
  EXPECT_EQ(MsgHideState.hidden, 1);
}

TEST_F(MessageTest, SettingsCommands) {
  struct Case {
    std::string commands;
    int reg;
    int32_t value;
  } cases[] = {
      {"MsgConfig 0, 30\r\n", 30, 2},                       // text speed of set 0
      {"MsgConfig 1, -1, -1, -1, -1, 31\r\nMsgConfig 0, -1, -1, -1, -1, 32\r\n", 32, 4},
      {"MsgKeySts 0xC0, 2\r\n", -1, 0x0F},
      {"MsgKeySts 0x100, 1\r\n", -1, 0x1CF},
      {"MsgRect 0, 0, 1, 2, 3, 4\r\nMsgRect 0, 255, 40, 41, 42, 43\r\n", 42, 3},
      {"MsgRect 0x10000, 16, 5, 5, 5, 5\r\nMsgRect 0x10000, 255, 40, 41, 42, 43\r\n", 40, 5},
      {"MsgRect 0x20000, 0, 9, 9, 9, 9\r\nMsgRect 0, 255, 40\r\n", 40, 0},  // halves 2-15 are ignored
      {"MsgFace 0, 0, 4, 5\r\nMsgFace 0, 255, 50, 51\r\n", 51, 5},
      {"MsgVoice 0, 0, 1, 2, 3, 4\r\nMsgVoice 0, 19, 0, 2, 0, 0\r\nMsgVoice 0, 255, 60, 61\r\n", 61, 1},
      {"MsgSmooth 0\r\n", 9, 0},
      {"CurHideSet 0x300\r\nCurHideGet 70\r\n", 70, 0x300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    SetUp();
    RegArea[31] = 4;
    run(c.commands + TSet, "");
    if (c.reg >= 0) {
      EXPECT_EQ(SCRgetReg(c.reg), c.value);
    } else {
      EXPECT_EQ(static_cast<int32_t>(MsgKeyMap.enable), c.value);
    }
  }
  SetUp();
  run("MsgSmooth 0\r\n" + TSet, "");
  EXPECT_EQ(MsgSmoothWords[1], 1);  // only the configured word: the window changes at its next \E
  EXPECT_EQ(MsgSmoothWords[0], 0);
}

TEST_F(MessageTest, TSetDefinesAndRedefines) {
  run("TSet 10, 12, 0, 0, 0, 15, 3, 1\r\nTSet 0, 3, 0, 0, 0, 1, 0, 0\r\n", "ab");
  TextSlot& t = slot();
  EXPECT_EQ(t[TsId], 10);
  EXPECT_EQ(t[TsWait], 3);
  EXPECT_EQ(t[TsCurShadowFirst], 0);
  EXPECT_EQ(TextSlots[1][TsId], 0);  // id 0 takes the first free slot and leaves it free
  EXPECT_EQ(TextSlots[1][TsFont], 3);
  const int32_t pen = t[TsPenX];
  EXPECT_EQ(pen, 24);
  // Redefining keeps the pen.
  Files["u.vqs"] = "TSet 10, 9, 0, 0, 0, 15, 0, 0\r\n";
  SCRstartMain("u.vqs");
  SCRstep();
  EXPECT_EQ(t[TsFont], 9);
  EXPECT_EQ(t[TsCurRow], 9);
  EXPECT_EQ(t[TsPenX], pen);
  // A font number out of range stays inside the table.
  Files["v.vqs"] = "TSet 10, 400, 0, 0, 0, 15, 0, 0\r\nTSet 11, -900, 0, 0, 0, 15, 0, 0\r\n";
  SCRstartMain("v.vqs");
  SCRstep();
  EXPECT_EQ(t[TsCurRow], 26);
  EXPECT_GE(TextSlots[1][TsCurRow], 24);
}

TEST_F(MessageTest, SPrintfDrawsThroughTheTextOutput) {
  CELreset();
  CELbindCommands();
  MSGinit();
  ASSERT_TRUE(DXGLcreateSurf(30, 120, 40, 0));
  DXGLfillRect(30, nullptr, 0x102030);
  Files["p.vqs"] = "SPrintf 30, 4, 4, 12, -1, -1, 15, 0, 0, 11, -1, \"%d/%s\", 42, 100\r\n";
  SCRputRegText(100, 4, "ab", 2);
  ASSERT_TRUE(SCRstartMain("p.vqs"));
  SCRstep();
  ASSERT_GE(Record.size(), 1u);
  EXPECT_EQ(Record[0].text, "42/ab");
  const uint8_t* p = DXGLlockSurf(30, 1);
  int white = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) white += (p[y * DXGLgetSurf(30)->pitch + 4 * x + 2] > 0x80) ? 1 : 0;
  EXPECT_GT(white, 0);
  CELreset();
}

TEST_F(MessageTest, EraseKeepsTheFaceRectangle) {
  struct Case {
    const char* what;
    int32_t effect, noSmooth;
    int32_t keptX, keptY;  // a pixel outside the face rectangle that stays
  } cases[] = {
      {"plain layer: the whole source rectangle", 0, 0, -1, -1},
      {"smoothed layer drawn 1:1: the top-left quarter", MsgEffectHalfAvg, 1, 300, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    CellTable[10]->extEffect = static_cast<uint32_t>(c.effect);
    MsgSmoothWords[1] = c.noSmooth;
    DXGLfillRect(100, nullptr, 0x111111);
    run(TSet, "\\FaceInit(0,0,0,0,0,0,0,0,-1,-100,-1,-1,-1,-1,-1,-100,-1,-1,-1,-1,0,10,10,20,20)\\E");
    auto at = [](int x, int y) {
      uint32_t v;
      std::memcpy(&v, DXGLlockSurf(100, 1) + y * DXGLgetSurf(100)->pitch + 4 * x, 4);
      return v & 0xFFFFFF;
    };
    EXPECT_EQ(at(5, 5), 0u);
    EXPECT_EQ(at(15, 15), 0x111111u);  // inside the face rectangle
    EXPECT_EQ(at(35, 35), 0u);
    if (c.keptX >= 0) {
      EXPECT_EQ(at(c.keptX, c.keptY), 0x111111u);
    }
    EXPECT_EQ(MsgExtents[0].left, 0);
    EXPECT_EQ(MsgExtents[0].right, 0);
  }
}

TEST_F(MessageTest, FixedWidthPlateSpreadsOverTheFaceRectangle) {
  run(TSet, "");
  TextSlot& t = TextSlots[0];
  CurTextSlot = &t;
  CurLayerCell = 10;
  t.profile(FpRectX, 1) = 10;
  t.profile(FpRectY, 1) = 4;
  t.profile(FpRectW, 1) = 96;
  t.profile(FpPlateColour, 1) = 11;
  t.profile(FpPlateFont, 1) = 12;
  for (int k = 0; k < 4; ++k) t.profile(FpPlateGlyphW + k, 1) = 24;
  Record.clear();
  // "N1": 2 bytes, last character 1 byte: ((((4 - 1) * 24) / 2 + 96) / (2 - 1 + 4)) * 2 = 52 > 24.
  MSGdrawNamePlate(0, 1, 0x10 | 1 | 0x1000000, 0, 0, 0, 0);
  ASSERT_EQ(Record.size(), 1u);
  EXPECT_EQ(Record[0].text, "N1");
  EXPECT_EQ(Record[0].x, 10 + (52 - 24));
  EXPECT_EQ(Record[0].y, 4);
  EXPECT_EQ(Record[0].colour, 11);
  // Without the fixed width the name starts at the rectangle; the slot is left as it was.
  const int32_t pen = t[TsPenX];
  Record.clear();
  MSGdrawNamePlate(0, 1, 0x10 | 1, 0, 0, 0, 0);
  EXPECT_EQ(Record.at(0).x, 10);
  EXPECT_EQ(t[TsPenX], pen);
  // String indexes beyond the eight strings draw nothing.
  Record.clear();
  MSGdrawNamePlate(9, 1, 0x10 | 1, 0, 0, 0, 0);
  EXPECT_TRUE(Record.empty());
  CurTextSlot = nullptr;
}

TEST_F(MessageTest, FontEscapesTakeRowSizes) {
  run(TSet, "\\M15,3;a\\MR15,6;\\MD11,9,0,0,0,0;b");
  TextSlot& t = slot();
  EXPECT_EQ(t[TsRubyCurAdvance], FontTable[6].width);
  EXPECT_EQ(t[TsRubyCurLineH], FontTable[6].height);
  EXPECT_EQ(t[TsCurRow], 9);
  EXPECT_EQ(t[TsCurAdvance], FontTable[9].width);
  EXPECT_EQ(t[TsCurLineH], FontTable[9].height);
  EXPECT_EQ(t[TsColour], 11);
  ASSERT_EQ(Record.size(), 2u);
  EXPECT_EQ(Record[1].x, (FontTable[3].width + 1) / 2);  // 'a' advanced by row 3's half width
}

}  // namespace
