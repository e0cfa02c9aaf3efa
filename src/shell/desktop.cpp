/*
 * Records icon positions and the placement of visible windows in g_desk, and later applies them to
 * whatever the platform lists at that moment. Icons are matched by text and windows by id, so
 * entries that have since gone are passed over. Each save replaces its own earlier record, while a
 * restore keeps the record and can be repeated.
 */
#include "shell/desktop.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/desktop.h"

namespace {

struct DesktopIconRec {
  char text[260];
  int32_t x, y;
};
struct DesktopWindowRec {
  PLTDesktopWindow placement;
  uint64_t next;  // the window that followed it in z order, 0 for none
  int32_t minimized, maximized;
};

struct DesktopState {
  std::vector<DesktopIconRec> icons;
  bool iconsSaved = false;
  std::vector<DesktopWindowRec> windows;
};
DesktopState g_desk;

// The icon view's current items; false when there is no icon view.
bool ReadIcons(std::vector<PLTDesktopIcon>* out) {
  const int count = PLTdesktopIcons(nullptr, 0);
  if (count < 0) return false;
  out->resize(static_cast<size_t>(count));
  // The first call only gives the count; the list is then resized to what the second call reports.
  if (count > 0) out->resize(static_cast<size_t>(PLTdesktopIcons(out->data(), count)));
  return true;
}

std::vector<PLTDesktopWindow> ReadWindows() {
  std::vector<PLTDesktopWindow> all(static_cast<size_t>(PLTdesktopWindows(nullptr, 0)));
  if (!all.empty()) all.resize(static_cast<size_t>(PLTdesktopWindows(all.data(), static_cast<int>(all.size()))));
  return all;
}

}  // namespace

int APPinitDesktopAccess() {
  APPfreeDesktopAccess();
  return 1;
}

int APPfreeDesktopAccess() {
  g_desk = DesktopState{};
  return 1;
}

// The windows are not saved when the icons fail; the restore below stops in the same way.
int APPsaveDesktop() { return APPsaveIcons() && APPsaveWindows(); }

int APPrestoreDesktop() { return APPrestoreIcons() && APPrestoreWindows(); }

int APPsaveIcons() {
  g_desk.icons.clear();
  // Stays false until the icons have been read, so after a failed save the restore moves nothing.
  g_desk.iconsSaved = false;
  std::vector<PLTDesktopIcon> now;
  if (!ReadIcons(&now)) return 0;
  for (const PLTDesktopIcon& i : now) {
    DesktopIconRec r{};
    std::snprintf(r.text, sizeof r.text, "%s", i.text);
    r.x = i.x;
    r.y = i.y;
    g_desk.icons.push_back(r);
  }
  g_desk.iconsSaved = true;
  return 1;
}

int APPrestoreIcons() {
  // Having nothing saved counts as success, which lets APPrestoreDesktop go on to the windows.
  if (!g_desk.iconsSaved) return 1;
  std::vector<PLTDesktopIcon> now;
  if (!ReadIcons(&now)) return 0;
  for (size_t i = 0; i < now.size(); ++i)
    for (const DesktopIconRec& r : g_desk.icons)
      if (!std::strcmp(r.text, now[i].text)) {
        PLTdesktopMoveIcon(static_cast<int>(i), r.x, r.y);
        break;  // the first saved icon of that text
      }
  return 1;
}

int APPsaveWindows() {
  g_desk.windows.clear();
  const std::vector<PLTDesktopWindow> all = ReadWindows();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i].visible) continue;
    // Taken from the full list, hidden windows included: with 5, 6 (hidden) and 7, window 5
    // records 6 and window 7 records 0.
    const uint64_t next = i + 1 < all.size() ? all[i + 1].id : 0;
    g_desk.windows.push_back({all[i], next, all[i].minimized, all[i].maximized});
  }
  return 1;
}

int APPrestoreWindows() {
  for (const PLTDesktopWindow& w : ReadWindows()) {
    if (!w.visible) continue;
    for (const DesktopWindowRec& r : g_desk.windows) {
      if (r.placement.id != w.id) continue;
      // Minimized is tested first, so a window recorded as both minimized and maximized gets 7.
      PLTdesktopPlaceWindow(r.placement, r.minimized ? 7 : r.maximized ? 3 : 8, r.next);
      break;
    }
  }
  return 1;
}
