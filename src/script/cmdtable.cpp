/*
 * Maps script command words to table indexes and those indexes to handlers. ScrCmdTable fixes the
 * index of each word; SCRfindCommand looks a word up through a folded-name map built on first use,
 * and SCRbind stores a handler under the index found. Bindings have to be made before statements
 * run, because an unbound word silently gets the do-nothing handler. The map depends only on the
 * table, so SCRunbindAll leaves it alone and the modules can bind again afterwards.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/command.h"
#include "script/text.h"

// A word's position here is its index in gBound and gBindCount and in the decoded statements. The
// words must number exactly SCR_CMD_COUNT: a surplus does not compile, while a shortfall would
// leave null names that commandIndex dereferences. Adding a word therefore means raising the count
// in command.h too.
const ScrCmdEntry ScrCmdTable[SCR_CMD_COUNT + 1] = {
    // flow control (script)
    {"Connect"}, {"Jump"}, {"ExtJump"}, {"ForceJump"}, {"Call"}, {"ExtCall"}, {"Return"}, {"ClrRet"},
    {"GetLabel"}, {"GetExtLabel"}, {"CallSub"}, {"ExtCallSub"}, {"CallPop"}, {"CallPush"}, {"ReserveJump"},
    {"Wait"}, {"WaitR"}, {"If"}, {"On"}, {"If2"}, {"Else"}, {"Switch"}, {"Case"}, {"Loop"}, {"SkipReset"},
    // registers (script)
    {"RegSetStr"}, {"RegSetNum"}, {"RegLoad"}, {"RegPrintf"}, {"RegCopy"}, {"RegFill"}, {"RegStrLen"},
    {"RegCalc"},
    // application information (script)
    {"GetAppInfo"}, {"SetAppInfo"},
    // effect parameters (scene)
    {"CExtDraw"}, {"CExtPrm"},
    // surfaces (scene)
    {"SInit"}, {"SChk"}, {"SMake"}, {"LoadPic"}, {"SSize"}, {"LoadPicAdd"}, {"LoadPicAddA"}, {"SMode"},
    {"SErase"}, {"SFillR"}, {"SCopy"}, {"SCopyR"}, {"SPrintf"},
    // cells and tasks (scene)
    {"CellTSet"}, {"CellTReset"}, {"CellI"}, {"CInit"}, {"CChk"}, {"CAChk"}, {"CAnime"}, {"CExtAnime"},
    {"CAStop"}, {"CMake"}, {"CMakeZ"}, {"ChangeZ"}, {"CUpdate"}, {"CShow"}, {"CShowGroup"}, {"CPos"},
    {"CPosZ"}, {"CDrawSurf"}, {"CGroup"}, {"CSurf"}, {"CSrc"}, {"CReduct"}, {"CTone"}, {"CMove"}, {"CAlpha"},
    {"CCKey"}, {"CRedraw"}, {"CErase"}, {"CReductXY"}, {"CSrcA"}, {"CToneC"}, {"CAlphaM"}, {"CSrcC"},
    {"CSrcAC"}, {"CClip"},
    // cell frames and display control (scene)
    {"COvl"}, {"CCell"}, {"CCellA"}, {"CCopy"}, {"CCopyReg"}, {"CWrk"}, {"CLWrk"}, {"CAdjMsg"}, {"Write"},
    {"DispOff"}, {"ScreenPos"}, {"ScreenClip"}, {"MChkChr"}, {"RedrawWait"}, {"OvlCtrl"}, {"RedrawAll"},
    {"ForceNoDraw"}, {"PartsBuilt"},
    // parameter tables (scene)
    {"AxisMapCtrl"}, {"PrmMapCtrl"}, {"PalAlloc"}, {"PalLoad"}, {"PalFree"}, {"PalGet"}, {"PalSet"},
    {"PalSetGroup"}, {"RstExAlloc"}, {"RstExFree"}, {"RstExGet"}, {"RstExSet"}, {"RstExAuto"}, {"LTblAlloc"},
    {"LTblLoad"}, {"LTblFree"}, {"LTblSet"}, {"LTblSet2"}, {"PDiv16Alloc"}, {"PDiv16Free"}, {"PDiv16Get"},
    {"PDiv16Set"}, {"PDiv16Auto"},
    // chips (scene)
    {"ChipMode"}, {"ChipAlloc"}, {"ChipPrm"}, {"ChipDel"}, {"ChipUpdate"},
    // snapshots and filters (scene)
    {"ScrSnap"}, {"ColFilter"},
    // message window (message)
    {"TSet"}, {"MsgKeySet"}, {"MsgKeySts"}, {"MsgCSet"}, {"MsgCReset"}, {"MsgHideGet"}, {"MsgHideSet"},
    {"MsgHideUpd"}, {"MsgHideReset"}, {"CurHideGet"}, {"CurHideSet"}, {"MsgSmooth"}, {"MsgConfig"},
    {"MsgRect"}, {"MsgFace"}, {"MsgVoice"},
    // voice key-wait and window buttons (message)
    {"SEKWaitSet"}, {"MWBTSet"}, {"MWBTUpdate"},
    // input (input)
    {"KeyJump"}, {"KeyStsGet"}, {"KeyStsSet"}, {"KeyMouse"}, {"KeyReset"}, {"Mouse"}, {"MPos"}, {"MClip"},
    {"MouseReset"},
    // sound (sound)
    {"SndInit"}, {"Config"}, {"PcmPlay"}, {"PcmLoad"}, {"PcmLPlay"}, {"PcmStop"}, {"PcmVol"}, {"PcmGetPos"},
    {"MLoad"}, {"MLPlay"}, {"MPlay"}, {"MStop"}, {"MVol"}, {"MGetPos"}, {"SeMVol"}, {"VoiceMVol"},
    {"BgmMVol"}, {"MovieS"}, {"VoiceInit"}, {"VoiceChrSet"}, {"SysVoice"},
    // global data (save)
    {"IFNameSet"}, {"IFileChk"}, {"ISaveGbl"}, {"IGblFlgGet"}, {"IGblFlgSet"}, {"IGblFlgMsk"}, {"IGblValGet"},
    {"IGblValSet"}, {"ILoadGbl"},
    // page snapshots (save)
    {"ISurfSet"}, {"ISurfReset"}, {"IChrSet"}, {"IChrReset"}, {"IPageStart"},
    // save slots (save)
    {"ISave"}, {"ILoad"}, {"ILoadCall"}, {"ILoadReg"}, {"IQSaveCtrl"},
    // page index (save)
    {"IPageInit"}, {"IPageReset"}, {"IFileSet"}, {"IFileNum"}, {"IFileVal"}, {"IFileStr"}, {"IFileReset"},
    // history (save)
    {"IHistReset"}, {"IHistCntGet"}, {"IHistGet"}, {"IMsgDisp"}, {"IHistRewind"}, {"IHistChk"}, {"IPageEnd"},
    {"HistoryCtrl"},
    // choices and skip (save)
    {"ISelStart"}, {"ISelEnd"}, {"ISelect"}, {"ISelSet"}, {"ISkipGet"}, {"ISkipSet"}, {"IMPlay"}, {"IMStop"},
    {"IGblSelSet"}, {"IGblSelDel"}, {"IGblPageMode"},
    // system (menu)
    {"ShellExit"}, {"GameEnd"}, {"MsgBox"}, {"WinMenu"}, {"CfgCtrl"},
    // popup layers (menu)
    {"ExCmdCtrl"},
    // simple menus (menu)
    {"MenuInit"}, {"SetMenu"}, {"Menu"}, {"MenuCSet"}, {"MenuCReset"}, {"MenuStsGet"}, {"MenuStsSet"},
    {"SetMenuRect"}, {"SMenuInit"}, {"SetSMenu"}, {"SMenu"}, {"SMenuCSet"}, {"SMenuCReset"}, {"SMenuStsGet"},
    {"SMenuStsSet"},
    // menu system (menu)
    {"MenuCtrl"},
    // input boxes (menu)
    {"IMMCtrl"},
    // event planner (calendar)
    {"EvtCtrl"},
    // no-ops: SCRcomNop
    {"DebugS"}, {"DebugW"}, {"EndIf"}, {"EndSwitch"}, {"MdlInit"}, {"MdlChk"}, {"MdlLoad"}, {"MdlErase"},
    {"MdlMode"}, {"TweenCtrl"}, {"CDrawMode"}, {"CStencil"}, {"CPosM"}, {"CReductR"}, {"CRotate"},
    {"GLineAlloc"}, {"GLineLoad"}, {"GLineFree"}, {"GLineGet"}, {"GLineSet"}, {"GLineSet2"}, {"GLineAuto"},
    {"PDivAlloc"}, {"PDivFree"}, {"PDivGet"}, {"PDivSet"}, {"PDivAuto"}, {"GFillAlloc"}, {"GFillFree"},
    {"GFillGet"}, {"GFillSet"}, {"CurCtrl"}, {"MsgReinit"}, {"ExtGame"}, {"SysReset"},
    {nullptr},
};

namespace {

ScrCmdHandler gBound[SCR_CMD_COUNT];
// Counts the binds that got past the word check, so a refused second bind still raises it to 2.
uint8_t gBindCount[SCR_CMD_COUNT];

// Folded names -> first table index; gives the first match of a linear scan.
const std::unordered_map<std::string, int32_t>& commandIndex() {
  // Built on the first call and then shared, so a lookup works even during static initialisation.
  static const std::unordered_map<std::string, int32_t> index = [] {
    std::unordered_map<std::string, int32_t> m;
    for (int32_t i = 0; i < SCR_CMD_COUNT; ++i) {
      std::string key;
      for (const char* p = ScrCmdTable[i].name; *p; ++p) key += SCRlower(*p);
      // emplace leaves an existing key alone, so of two words that fold alike the one nearer the
      // start of the table wins.
      m.emplace(key, i);
    }
    return m;
  }();
  return index;
}

}  // namespace

void SCRcomNop(ScrArgs&) {}

// The whole identifier has to match, not a prefix: "cposz 5" is cut to its first five characters
// and finds CPosZ, never CPos.
int32_t SCRfindCommand(const char* text) {
  size_t n = SCRidentLen(text);
  if (n == 0 || n > 32) return SCR_CMD_NONE;  // no name is longer
  char key[33];
  for (size_t i = 0; i < n; ++i) key[i] = SCRlower(text[i]);
  auto it = commandIndex().find(std::string(key, n));
  return it == commandIndex().end() ? SCR_CMD_NONE : it->second;
}

int SCRbind(const char* word, ScrCmdHandler handler) {
  int32_t i = word ? SCRfindCommand(word) : SCR_CMD_NONE;
  // Besides an unknown word, this refuses one with text after the identifier: "Wait 1" finds Wait,
  // but the character at offset 4 is a blank, not the end.
  if (i == SCR_CMD_NONE || word[SCRidentLen(word)] != 0 || !handler) {
    std::fprintf(stderr, "SCRbind : no command word %s\n", word ? word : "(null)");
    return 0;
  }
  // The first handler stays in place; the second is dropped and the caller gets 0.
  if (gBindCount[i]++) {
    std::fprintf(stderr, "SCRbind : %s is bound already\n", word);
    return 0;
  }
  gBound[i] = handler;
  return 1;
}

int SCRbindList(ScrBindingList list) {
  int all = 1;
  // The result is combined after the call, so a word that fails does not stop those after it from
  // being bound.
  for (size_t i = 0; i < list.count; ++i) all &= SCRbind(list.entries[i].word, list.entries[i].handler);
  return all;
}

void SCRunbindAll() {
  std::memset(gBound, 0, sizeof gBound);
  // The counts have to go with the handlers, or the next SCRbind of each bound word would be
  // refused as a duplicate.
  std::memset(gBindCount, 0, sizeof gBindCount);
}

// Null is given only for an index outside the table, which includes SCR_CMD_NONE (65535), so a
// caller must deal with unknown words itself.
ScrCmdHandler SCRcmdHandler(int32_t i) {
  if (i < 0 || i >= SCR_CMD_COUNT) return nullptr;
  return gBound[i] ? gBound[i] : SCRcomNop;
}

int SCRcmdBindCount(int32_t i) { return (i < 0 || i >= SCR_CMD_COUNT) ? 0 : gBindCount[i]; }
