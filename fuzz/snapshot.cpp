// The snapshot restore: the input is a route byte, then a page snapshot, cut or padded to its size. The
// engine's own writers put it into a slot file or (route bits 0 and 1 both set) into the memory ring, and
// with route bit 4 through the ring file as well, so that it passes the checks; the deferred load reads it
// back, the restored page is captured again and runs two frames. Route bit 3 keeps the chip warm-up as
// stored.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/rebuild_log.h"
#include "display/surface.h"
#include "fuzz_game.h"
#include "input/cursor.h"
#include "calendar/planner.h"
#include "menu/smenu.h"
#include "message/message.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/save.h"
#include "save/slots.h"
#include "scene/chip.h"
#include "scene/scene.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/regs.h"

namespace {

// A 2 x 2 24-bit picture for the surfaces a snapshot rebuilds.
std::vector<uint8_t> smallBmp() {
  std::vector<uint8_t> b(70, 0x7F);
  const uint32_t fields[][2] = {{0, 0x4D42}, {2, 70}, {6, 0}, {10, 54}, {14, 40}, {18, 2}, {22, 2}, {26, 0x180001}, {30, 0}};
  for (const auto& [at, v] : fields)
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  return b;
}

void resetWorld() {
  SCRreset();
  ScrHook = ScrHooks{};
  ScrHook.pendingLoad = SAVrunPendingLoad;
  DXGLresetSurfaces();
  DXGLresetLog();
  CELreset();
  ChipReset();
  MSGreset();
  CURreset();
  EVTreset();
  MNUresetSimple();
  HISreset();
  HISresetIFiles(-1);
  SAVemptyRing();
}

void registerFiles() {
  IFile[0].id = 1;
  std::strcpy(IFile[0].name, "page.vqs");
  IFile[1].id = 2;
  std::strcpy(IFile[1].name, "bg.bmp");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    PLTuseHeadless(1);
    SCRbindCommands();
    SAVbindCommands();
    HISbindCommands();
    CELbindCommands();
    SAVreset();
    fuzz_game::UseFolder();
    const std::vector<uint8_t> bmp = smallBmp();
    fuzz_game::Write("bg.bmp", bmp.data(), bmp.size());
    fuzz_game::Scripts() = {{"page.vqs", "\n:start\nIPageStart 3\n@[101] = 55;\nWait 1\nJump \"start\"\n"},
                            {"anim.vqs", "\n:a\nWait 1\nJump \"a\"\n"}};
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  resetWorld();
  fuzz_game::UseFolder();
  ScrReadFile = fuzz_game::ReadScript;
  ScrStatementLimit = 500;
  DXGLfileIdHook = [](const char* path) { return int32_t(HISfindIFileByName(path)); };
  registerFiles();
  if (!SCRstartMain("page.vqs")) return 0;
  std::memset(&CurSnapshot, 0, sizeof CurSnapshot);
  std::memcpy(&CurSnapshot, data + 1, std::min(size - 1, sizeof CurSnapshot));
  // The engine bounds a warm-up at a minute of steps, each over every chip record; most inputs keep theirs
  // short so that the time goes to the rest of the restore.
  if (!(data[0] & 8)) CurSnapshot.chip[CW_WARMUP] &= 15;
  if ((data[0] & 3) == 3) {
    if (SAVpushRing() != 0) __builtin_trap();
    // The ring file is 50 snapshots: written and read back only when route bit 4 asks for it.
    if (data[0] & 0x10) {
      if (!SAVwriteRingFile()) __builtin_trap();
      SAVemptyRing();
      if (!SAVreadRingFile()) __builtin_trap();  // what the writer wrote always passes the checks
    }
    ScrInterrupt = uint32_t(SAV_RING_SLOT) | SAV_LOAD_POSTED;
  } else {
    if (!SAVwriteSlot(3)) __builtin_trap();
    ScrInterrupt = 3 | SAV_LOAD_POSTED;
  }
  SAVrunPendingLoad();
  SAVcaptureSnapshot(0);
  for (int f = 0; f < 2; ++f)
    if (SCRstep()) break;
  resetWorld();
  PLTeventsReset();
  PLTheadlessReset();
  return 0;
}
