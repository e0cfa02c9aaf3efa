// A scripted desktop for tests: icons and windows that the engine may read and move.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/desktop.h"
#include "platform/headless.h"
#include "platform/internal.h"

namespace {

struct HeadlessDesktop {
  bool iconView = false;
  std::vector<PLTDesktopIcon> icons;
  std::vector<PLTDesktopWindow> windows;
  std::vector<PLTHeadlessPlacement> placements;
};
HeadlessDesktop g_desk;

}  // namespace

void PLTheadlessSetDesktop(const PLTDesktopIcon* icons, int iconCount, const PLTDesktopWindow* windows,
                           int windowCount) {
  // Starting from a fresh object also discards the placements recorded so far.
  g_desk = HeadlessDesktop{};
  // A count of 0 is an existing but empty icon view; a negative one means no view, which
  // PLTheadlessDesktopIcons reports as -1.
  g_desk.iconView = iconCount >= 0;
  if (iconCount > 0) g_desk.icons.assign(icons, icons + iconCount);
  if (windowCount > 0) g_desk.windows.assign(windows, windows + windowCount);
}

const std::vector<PLTHeadlessPlacement>& PLTheadlessPlacements() { return g_desk.placements; }

void PLTheadlessDesktopSize(int32_t* width, int32_t* height, int32_t* depth) {
  *width = 800;
  *height = 600;
  *depth = 32;
}

int PLTheadlessDesktopIcons(PLTDesktopIcon* out, int max) {
  if (!g_desk.iconView) return -1;
  const int n = static_cast<int>(g_desk.icons.size());
  // A null out only asks for the count: with 5 icons and max 3, a buffer receives 3 and the result
  // is 3, while null gives 5.
  if (out) std::copy_n(g_desk.icons.begin(), std::min(n, max), out);
  return out ? std::min(n, max) : n;
}

int PLTheadlessDesktopMoveIcon(int index, int32_t x, int32_t y) {
  // Without an icon view the list is empty, so this check refuses every index.
  if (index < 0 || index >= static_cast<int>(g_desk.icons.size())) return 0;
  g_desk.icons[static_cast<size_t>(index)].x = x;
  g_desk.icons[static_cast<size_t>(index)].y = y;
  return 1;
}

int PLTheadlessDesktopWindows(PLTDesktopWindow* out, int max) {
  const int n = static_cast<int>(g_desk.windows.size());
  if (out) std::copy_n(g_desk.windows.begin(), std::min(n, max), out);
  // Unlike the icon call, this returns the full count: 5 windows with max 3 copies 3 but returns
  // 5.
  return n;
}

int PLTheadlessDesktopPlace(const PLTDesktopWindow& rec, int show, uint64_t after) {
  // Only records the request; the scripted window list keeps its old rectangles and order.
  g_desk.placements.push_back({rec, show, after});
  return 1;
}
