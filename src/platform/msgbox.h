#pragma once
// Message boxes. Caption and text are CP932 byte strings; the backend converts them.
#include <cstdint>

// Styles and answers keep the Windows values, since scripts pass them through.
enum : uint32_t {
  PLT_MB_OK = 0x0, PLT_MB_OKCANCEL = 0x1, PLT_MB_YESNOCANCEL = 0x3, PLT_MB_YESNO = 0x4,
  PLT_MB_ICONSTOP = 0x10, PLT_MB_ICONQUESTION = 0x20, PLT_MB_ICONWARNING = 0x30, PLT_MB_ICONINFO = 0x40,
  PLT_MB_DEFBUTTON2 = 0x100, PLT_MB_DEFBUTTON3 = 0x200, PLT_MB_SYSTEMMODAL = 0x1000,
};
enum : int { PLT_IDOK = 1, PLT_IDCANCEL = 2, PLT_IDYES = 6, PLT_IDNO = 7 };

// Shows a box and returns the answer (the default answer when no display can show it).
int PLTmessageBox(const char* caption, const char* text, uint32_t style);

// The answer of a box that nobody can answer: its default button (the first one unless the style moves it).
int PLTmessageBoxDefault(uint32_t style);
