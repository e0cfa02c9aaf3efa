// The picture loaders on arbitrary file contents, into surfaces of every display depth. Headers of any
// size reach them: the loaders' own limits keep the surfaces in memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "display/display.h"
#include "display/image.h"
#include "display/surface.h"
#include "platform/backend.h"
#include "platform/headless.h"

namespace {

const uint8_t* g_data;
size_t g_size;

int Resolve(char* out, size_t size, const char* name) {
  std::strncpy(out, name, size - 1);
  out[size - 1] = 0;
  return 1;
}
uint8_t* Load(const char*, size_t* size) {
  auto* b = static_cast<uint8_t*>(std::malloc(g_size ? g_size : 1));
  if (g_size) std::memcpy(b, g_data, g_size);
  *size = g_size;
  return b;
}
void Release(uint8_t* p) { std::free(p); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool headless = (PLTuseHeadless(1), true);  // the refusals' message boxes are recorded, not printed
  (void)headless;
  g_data = data;
  g_size = size;
  DXGLfiles = {Resolve, Load, Release};
  for (uint32_t bits : {16u, 24u, 32u}) {
    DXGLDisplayFormat.bits = bits;
    DXGLloadSurf(1, "Graph\\fuzz.bmp", 0);
    if (DXGLcreateSurf(2, 37, 29, 0)) {
      DXGLloadSurfAdjust(2, -3, -5, "Graph\\fuzz.bmp", 0, 0xFFFFFFFF);
      DXGLloadSurfAdjust(2, 11, 2, "Graph\\fuzz.bmp", 0, 0x00FF00FF);
    }
  }
  DXGLreset();
  PLTheadlessReset();  // the message boxes and close requests of the refused pictures
  return 0;
}
