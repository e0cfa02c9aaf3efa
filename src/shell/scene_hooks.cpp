// Connects the scene and the composition to the modules above them: the message window's cursor words,
// the mouse cursor, picture names and the effect parameters of the cells.
#include "compose/compose.h"
#include "files/resolve.h"
#include "input/cursor.h"
#include "input/state.h"
#include "message/textslot.h"
#include "scene/extprm.h"
#include "scene/scene.h"
#include "shell/wiring.h"

namespace {
int resolveGraph(const char* name, char* path, size_t cap, int32_t* place) {
  uint32_t flags = 0;
  const int found = FILresolvePath(path, uint32_t(cap), &flags, name, "Graph", FIL_RESOLVE_DEFAULT);
  *place = int32_t(flags & (FIL_RESOLVE_RESOURCE | FIL_RESOLVE_SECONDARY));
  return found;
}

// The first text slot waiting at a page end, unless page cursors or the window are hidden.
int pageCursor(int32_t* kind, int32_t* x, int32_t* y) {
  for (const TextSlot& s : TextSlots) {
    if (!s[TsPageWait]) continue;
    if ((MsgHideState.cursorHide >> 8) & 0xFF || MsgHideState.hidden) return 0;
    *kind = s[TsCursorKind];
    *x = s[TsCursorX];
    *y = s[TsCursorY];
    return 1;
  }
  return 0;
}

// The software mouse cursor stands in while no custom cursor is loaded and the system shows none.
int mouseCursor(int32_t* x, int32_t* y) {
  if (CursorState.handle) {
    CURupdate(0);
    return 0;
  }
  if (CursorState.visible) return 0;
  const bool hidden = (MsgHideState.cursorHide & 0xFF) || MsgHideState.hidden;
  if (!CursorState.shown && !(CursorState.mode && !hidden)) return 0;
  *x = DILstate.mouseX;
  *y = DILstate.mouseY;
  return 1;
}
}  // namespace

void APPwireScene() {
  CELHook.resolveGraph = resolveGraph;
  APPComposeHook.pageCursor = pageCursor;
  APPComposeHook.mouseCursor = mouseCursor;
  APPComposeHook.effectParams = CELextParams;
}
