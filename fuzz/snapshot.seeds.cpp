// Seeds for the snapshot fuzzer: a page captured from a small scene (a loaded and a created surface,
// cells, an emitter, registers and a call frame), for the slot, ring and ring-file routes, and the same
// with hostile words: cell-list words at the ends of the range and a warm-up of 2^31 - 1 steps (which the
// fuzzer cuts short unless a mutation sets route bit 3).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/image.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/save.h"
#include "save/snapshot.h"
#include "scene/chip.h"
#include "script/cache.h"
#include "scene/scene.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "support/bmp_writer.h"
#include "support/seed_files.h"

namespace {

const char kPage[] = "\n:start\nIPageStart 3\n@[101] = 55;\nWait 1\nJump \"start\"\n";
const char kAnim[] = "\n:a\nWait 1\nJump \"a\"\n";
std::vector<uint8_t> g_bmp;

int readScript(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  const std::string n = name;
  const char* text = n == "page.vqs" ? kPage : n == "anim.vqs" ? kAnim : nullptr;
  if (!text) return 0;
  out.assign(text, text + std::strlen(text));
  return 1;
}

const DXGLFileHooks kPicture = {
    [](char* out, size_t size, const char* name) {
      std::snprintf(out, size, "%s", name);
      return std::string(name) == "bg.bmp" ? 1 : 0;
    },
    [](const char*, size_t* size) {
      auto* b = static_cast<uint8_t*>(std::malloc(g_bmp.size()));
      std::memcpy(b, g_bmp.data(), g_bmp.size());
      *size = g_bmp.size();
      return b;
    },
    [](uint8_t* p) { std::free(p); }};

std::vector<uint8_t> seed(uint8_t route) {
  std::vector<uint8_t> b(1 + sizeof CurSnapshot);
  b[0] = route;
  std::memcpy(b.data() + 1, &CurSnapshot, sizeof CurSnapshot);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  SAVreset();
  SCRreset();
  CELreset();
  ChipReset();
  HISreset();
  ScrReadFile = readScript;
  g_bmp = mivo_test::WriteBmp(2, 2, 24, [](int x, int) { return x ? 0xFF0000u : 0x00FF00u; });
  DXGLfiles = kPicture;
  DXGLfileIdHook = [](const char* path) { return int32_t(HISfindIFileByName(path)); };
  IFile[0].id = 1;
  std::strcpy(IFile[0].name, "page.vqs");
  IFile[1].id = 2;
  std::strcpy(IFile[1].name, "bg.bmp");
  if (!SCRstartMain("page.vqs")) return 1;
  HisPage.id = 3;
  SAVregisterSurf(5);
  SAVregisterSurf(6);
  DXGLloadSurf(5, "bg.bmp", 0);
  CELrecordName(5, -1, "bg.bmp");
  DXGLcreateSurf(6, 10, 12, 0);
  Cell* c = CELalloc(12);
  c->srcSurf = 5;
  c->shown = 1;
  ScrCurSlot = SCRloadScript("anim.vqs");
  CELstartTask(12, "anim", 4);
  for (int n : {12, 13}) SAVregisterCell(n);
  CELalloc(13)->srcSurf = 6;
  const int32_t emitter = ChipNewSlot(0);
  ChipTable[emitter - 1].w[CW_INTERVAL] = 3;
  ChipTable[emitter - 1].w[CW_WARMUP] = 250;
  RegArea[100] = 1234;
  SCRpushFrame(SCR_MAIN_ROW, "page.vqs", 9);
  SAVcaptureSnapshot(0);
  MivoSaveSeed(argv[1], "slot.bin", seed(0));
  MivoSaveSeed(argv[1], "ring.bin", seed(3));
  MivoSaveSeed(argv[1], "ring_file.bin", seed(0x13));
  CurSnapshot.chip[CW_WARMUP] = 0x7FFFFFFF;
  CurSnapshot.cellList[0] = 0x80000000u;
  CurSnapshot.cellList[1] = 0xFFFFFFFFu;
  MivoSaveSeed(argv[1], "hostile.bin", seed(0));
  return 0;
}
