// Message boxes: an SDL box when a display can show one; otherwise caption and text go to stderr and the
// box takes its default answer.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

const char* Label(int answer) {
  switch (answer) {
    case PLT_IDCANCEL: return "Cancel";
    case PLT_IDYES: return "Yes";
    case PLT_IDNO: return "No";
    default: return "OK";
  }
}

// The buttons of a style, left to right.
int Buttons(uint32_t style, int answers[3]) {
  switch (style & 0xF) {
    case PLT_MB_OKCANCEL: answers[0] = PLT_IDOK; answers[1] = PLT_IDCANCEL; return 2;
    case PLT_MB_YESNOCANCEL: answers[0] = PLT_IDYES; answers[1] = PLT_IDNO; answers[2] = PLT_IDCANCEL; return 3;
    case PLT_MB_YESNO: answers[0] = PLT_IDYES; answers[1] = PLT_IDNO; return 2;
    default: answers[0] = PLT_IDOK; return 1;
  }
}

// Which button Enter presses: the first, or the one the style names when the box has it.
int DefaultButton(uint32_t style, int count) {
  const int wanted = (style & PLT_MB_DEFBUTTON3) ? 2 : (style & PLT_MB_DEFBUTTON2) ? 1 : 0;
  return wanted < count ? wanted : 0;
}

}  // namespace

int PLTmessageBoxDefault(uint32_t style) {
  int answers[3];
  const int count = Buttons(style, answers);
  return answers[DefaultButton(style, count)];
}

int PLTsdlMessageBox(const char* caption, const char* text, uint32_t style) {
  static char utf8Caption[1024], utf8Text[8192];
  PLTcp932ToUtf8(caption ? caption : "", utf8Caption, sizeof utf8Caption);
  PLTcp932ToUtf8(text ? text : "", utf8Text, sizeof utf8Text);
  if (!NoDisplay()) {
    int answers[3];
    const int count = Buttons(style, answers);
    SDL_MessageBoxButtonData buttons[3] = {};
    for (int i = 0; i < count; ++i) {
      buttons[i].buttonid = answers[i];
      buttons[i].text = Label(answers[i]);
      // Escape answers Cancel, or No when there is no Cancel.
      if (answers[i] == PLT_IDCANCEL || (answers[i] == PLT_IDNO && count == 2))
        buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    buttons[DefaultButton(style, count)].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const SDL_MessageBoxData box{Flags(style), static_cast<SDL_Window*>(PLTsdlWindowHandle()), utf8Caption, utf8Text, count, buttons,
                                 nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) == 0 && answer > 0) return answer;
  }
  std::fprintf(stderr, "%s: %s\n", utf8Caption, utf8Text);
  return PLTmessageBoxDefault(style);
}
