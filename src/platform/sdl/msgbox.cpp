// Message boxes: an SDL box when a display can show one; otherwise caption and text go to stderr and the
// box takes its default answer. The headless platform records them instead.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/msgbox.h"

namespace {

bool NoDisplay() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"))) return true;
  return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

Uint32 Flags(uint32_t style) {
  switch (style & 0xF0) {
    case PLT_MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
    case PLT_MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

int PLTmessageBoxDefault(uint32_t style) {
  const uint32_t kind = style & 0xF;
  return kind == PLT_MB_YESNO || kind == PLT_MB_YESNOCANCEL ? PLT_IDYES : PLT_IDOK;
}

int PLTmessageBox(const char* caption, const char* text, uint32_t style) {
  if (PLTisHeadless()) return PLTheadlessMessageBox(caption, text, style);
  static char utf8Caption[1024], utf8Text[8192];
  PLTcp932ToUtf8(caption ? caption : "", utf8Caption, sizeof utf8Caption);
  PLTcp932ToUtf8(text ? text : "", utf8Text, sizeof utf8Text);
  if (!NoDisplay()) {
    const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLT_IDOK, "OK"};
    const SDL_MessageBoxButtonData cancel{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLT_IDCANCEL, "Cancel"};
    const SDL_MessageBoxButtonData yes{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLT_IDYES, "Yes"};
    const SDL_MessageBoxButtonData no{0, PLT_IDNO, "No"};
    SDL_MessageBoxButtonData buttons[3] = {ok};
    int count = 1;
    switch (style & 0xF) {
      case PLT_MB_OKCANCEL: buttons[1] = cancel; count = 2; break;
      case PLT_MB_YESNOCANCEL: buttons[0] = yes; buttons[1] = no; buttons[2] = cancel; count = 3; break;
      case PLT_MB_YESNO:
        buttons[0] = yes;
        buttons[1] = no;
        buttons[1].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        count = 2;
        break;
      default: break;
    }
    const SDL_MessageBoxData box{Flags(style), static_cast<SDL_Window*>(PLTsdlWindowHandle()), utf8Caption, utf8Text, count, buttons,
                                 nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) == 0 && answer > 0) return answer;
  }
  std::fprintf(stderr, "%s: %s\n", utf8Caption, utf8Text);
  return PLTmessageBoxDefault(style);
}
