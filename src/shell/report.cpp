#include "shell/report.h"

#include <cstdio>

#include "platform/msgbox.h"

void APPreportError(int close, uint32_t category, const char* format, const char* path) {
  (void)close;
  char text[4096];
  if (path)
    std::snprintf(text, sizeof text, "%s", path);  // placeholder until the shell formats it
  else
    std::snprintf(text, sizeof text, "%s", format);
  if (category & 0x00FFFFFBu) PLTmessageBox("Mivo", text, PLT_MB_ICONSTOP | PLT_MB_SYSTEMMODAL);
}
