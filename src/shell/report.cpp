#include "shell/report.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/events.h"
#include "platform/msgbox.h"
#include "shell/app.h"
#include "shell/appinfo.h"
#include "shell/modules.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The part of path after ProgramDir and its separator, or the whole path when it lies elsewhere.
const char* RelativeToProgramDir(const char* path) {
  const size_t n = std::strlen(ProgramDir);
  if (n == 0 || std::strlen(path) <= n) return path;
  for (size_t i = 0; i < n; ++i) {
    const char a = ProgramDir[i], b = path[i];
    const bool same = IsSeparator(a) ? IsSeparator(b) : std::tolower(static_cast<unsigned char>(a)) ==
                                                             std::tolower(static_cast<unsigned char>(b));
    if (!same) return path;
  }
  if (IsSeparator(ProgramDir[n - 1])) return path + n;  // the root keeps its separator
  return IsSeparator(path[n]) ? path + n + 1 : path;
}

}  // namespace

void APPreportError(int close, uint32_t category, const char* format, const char* path) {
  if (FILquietErrors()) return;
  char text[4096];
  if (path)
    std::snprintf(text, sizeof text, format, RelativeToProgramDir(path));
  else
    std::snprintf(text, sizeof text, "%s", format);
  // Sound and movie failures are silent: a game must play on without them.
  if (category & 0x00FFFFFBu) APPmessageBox(MainWindow, text, APPinfoString(0), PLT_MB_ICONSTOP | PLT_MB_SYSTEMMODAL);
  if (close) PLTpostMessage(APP_WM_CLOSE, 0, 0);
}
