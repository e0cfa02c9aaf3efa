#include "files/report.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/appinfo.h"
#include "files/fileio.h"
#include "platform/events.h"
#include "platform/msgbox.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The part of path after the game folder and its separator, or the whole path when it lies elsewhere.
const char* RelativeToProgramDir(const char* path) {
  const char* const ProgramDir = FILprogramDir();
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
  if (category & 0x00FFFFFBu) PLTmessageBox(APPinfoString(0), text, PLT_MB_ICONSTOP | PLT_MB_SYSTEMMODAL);
  if (close) PLTpostMessage(APP_WM_CLOSE, 0, 0);
}
