#include "platform/msgbox.h"

#include <cstdio>

int PLTmessageBox(const char* caption, const char* text, uint32_t style) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return (style & 0xF) == PLT_MB_YESNO ? PLT_IDYES : PLT_IDOK;
}
