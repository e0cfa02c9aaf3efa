// Present without a window: the frame is kept in memory for tests to read.
#include <cstring>
#include <vector>

#include "platform/surface.h"

namespace {

struct HeadlessFrame {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
};
HeadlessFrame g_frame;

}  // namespace

int PLTpresent(const PLTSurface* frame) {
  // A refused frame leaves the previously kept picture and size untouched.
  if (!frame || frame->bytesPerPixel != 4) return 0;
  g_frame.width = frame->width;
  g_frame.height = frame->height;
  const size_t rowBytes = static_cast<size_t>(frame->width) * 4;
  g_frame.pixels.resize(rowBytes * frame->height);
  // Copying row by row drops any padding in the source pitch: a frame 800 wide is kept at 3200
  // bytes a row.
  for (int32_t y = 0; y < frame->height; ++y)
    std::memcpy(g_frame.pixels.data() + rowBytes * y, frame->pixels + static_cast<size_t>(frame->pitch) * y, rowBytes);
  return 1;
}

// Gives null until a frame with pixels is kept; the pointer is good only until the next PLTpresent
// or reset.
const uint8_t* PLTheadlessFrame(int32_t* width, int32_t* height) {
  if (width) *width = g_frame.width;
  if (height) *height = g_frame.height;
  return g_frame.pixels.empty() ? nullptr : g_frame.pixels.data();
}

void PLTheadlessFrameReset() { g_frame = HeadlessFrame{}; }
