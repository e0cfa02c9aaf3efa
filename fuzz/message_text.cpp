// Message text of a script: one block run for up to 30 frames on a small layer, with a face cell, plates
// and replay switched by the first input byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/surface.h"
#include "message/commands.h"
#include "message/font.h"
#include "message/hooks.h"
#include "message/message.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"

namespace {

std::string Script;

int readScript(const char*, const char*, std::vector<char>& out, char*, size_t) {
  out.assign(Script.begin(), Script.end());
  return 1;
}

const char* charString(int32_t c, int32_t s) {
  static std::string texts[8];
  texts[s & 7] = "N" + std::to_string(c) + "\x83\x5c" + std::to_string(s);
  return texts[s & 7].c_str();
}

}  // namespace

// The fonts and the command table are built once, outside the per-input leak checks (fontconfig keeps its
// configuration).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DXGLreset();
  FNTstartup();
  SCRunbindAll();  // the commands once: no run changes the table
  SCRbindCommands();
  MSGbindCommands();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  SCRreset();
  MSGreset();
  MsgHook = MsgHooks{};
  MSGinit();
  MsgHook.charString = charString;
  MsgHook.charPlateWord = [](int32_t c) { return c * 37; };
  MsgHook.loadSurf = [](uint32_t, const char*) { return 1; };
  ScrReadFile = readScript;
  ScrStatementLimit = 500;  // per frame: a loop through empty blocks must not hold a frame for ever
  DXGLcreateSurf(100, 64, 48, 0);
  DXGLcreateSurf(FaceSurf, 32, 32, 0);
  Cell* layer = CELalloc(10);
  layer->srcSurf = 100;
  layer->srcRect[2] = 64;
  layer->srcRect[3] = 48;
  layer->extEffect = (mode & 1) ? 18 : 0;
  CELalloc(FaceCell);
  PageFaceState = mode & 0x62;
  FaceModeTable[0] = (mode & 4) ? 0x30000 : 0;
  if (mode & 8) {
    EngineMode |= ENG_REPLAY;
    ReplayTask = CellTable[SCR_MAIN_TASK];
  }
  Script = "TSet 10, -3, 0, 0, 0, 15, 1, " + std::to_string(mode & 0x11) + "\r\n{10\r\n";
  Script.append(reinterpret_cast<const char*>(data + 1), size - 1);
  if (SCRstartMain("f.vqs"))
    for (int f = 0; f < 30; ++f)
      if (SCRstep()) break;
  SCRreset();
  DXGLresetSurfaces();
  return 0;
}
