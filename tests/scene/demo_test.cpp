// The demo scene played frame by frame from demo/, with the file layer wired as at start-up; chosen frames
// are compared by hash, and a frame that differs is written out next to the build.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/image.h"
#include "files/fileio.h"
#include "files/resolve.h"
#include "fixture.h"

namespace {
int ReadScript(const char* name, const char* kind, std::vector<char>& out, char* tried, size_t cap) {
  char path[260];
  if (!FILresolvePath(path, sizeof path, nullptr, name, kind, FIL_RESOLVE_DEFAULT)) {
    std::snprintf(tried, cap, "%s", path);
    return 0;
  }
  uint32_t size = 0;
  uint8_t* data = FILload(path, &size, 0, 0);
  if (!data) return 0;
  out.assign(data, data + size);
  FILfree(data);
  return 1;
}

uint64_t FrameHash(SurfId id) {
  const DXGLSurf* s = DXGLgetSurf(id);
  const uint8_t* p = DXGLlockSurf(id, 1);
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x)
      for (int c = 0; c < 3; ++c) h = (h ^ p[size_t(y) * s->pitch + x * 4 + c]) * 1099511628211ull;
  return h;
}

// Writes the frame as a binary PPM for a look at what was drawn; returns its path.
std::string WriteFrame(SurfId id, const std::string& name) {
  const char* dir = std::getenv("MIVO_BUILD_DIR");
  const std::string path = std::string(dir ? dir : ".") + "/" + name + ".ppm";
  const DXGLSurf* s = DXGLgetSurf(id);
  const uint8_t* p = DXGLlockSurf(id, 1);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", s->width, s->height);
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) {
        const uint8_t* q = p + size_t(y) * s->pitch + x * 4;
        const uint8_t rgb[3] = {q[2], q[1], q[0]};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }
  return path;
}

class Demo : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FILsetProgramDir(MIVO_SOURCE_DIR "/demo");
    FILsetSecondaryRoot("");
    ScrReadFile = ReadScript;
    APPwireScene();
    surface(SurfFrame, 800, 600, 0);
    surface(SurfFrameOut, 800, 600, 0);
  }
  void TearDown() override {
    DXGLfiles = {};
    SceneTest::TearDown();
  }
};

TEST_F(Demo, SceneFramesMatchTheirHashes) {
  addFile("system.vqs", "");
  ASSERT_EQ(SCRstartMain("scene.vqs"), 1);
  struct Shot {
    int frame;
    uint64_t hash;
  };
  const Shot shots[] = {{1, 0x805ff908ed8ed171ull}, {20, 0x53f53abf878671caull}, {90, 0x3c9ab444aab2e586ull}};
  int done = 0;
  for (const Shot& s : shots) {
    ASSERT_EQ(frames(s.frame - done), 0);
    done = s.frame;
    const uint64_t h = FrameHash(SurfFrame);
    if (h != s.hash)
      ADD_FAILURE() << "frame " << s.frame << " hash 0x" << std::hex << h << "; written to "
                    << WriteFrame(SurfFrame, "demo_frame_" + std::to_string(s.frame));
  }
}
}  // namespace
