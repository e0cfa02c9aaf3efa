// Cell tables: a labelled block of CellI lines, run as a subroutine, builds a surface's frame list.
#include <cstdlib>

#include "scene/commands.h"
#include "scene/internal.h"
#include "script/handlers.h"
#include "script/interp.h"

namespace {
// Collects a surface's frames in one shared builder. SCRcomCellTSet empties it, notes the surface
// and calls the script block; each SCRcomCellI there adds a frame, until one with zero width or
// height stores the table and returns from the block. Starting another table discards the
// unfinished one.
struct Builder {
  int32_t surf;
  SurfFrameRect* entries;
  int32_t count;
};
Builder TableBuilder;

int append(const SurfFrameRect& e) {
  auto* grown =
      static_cast<SurfFrameRect*>(std::realloc(TableBuilder.entries, sizeof(SurfFrameRect) * (TableBuilder.count + 1)));
  // The result is checked before it replaces the pointer, because a failed realloc leaves the old
  // block allocated.
  if (!grown) return 0;
  TableBuilder.entries = grown;
  TableBuilder.entries[TableBuilder.count++] = e;
  return 1;
}
}  // namespace

void CELresetBuilder() {
  std::free(TableBuilder.entries);
  TableBuilder = {};
}

void SCRcomCellTSet(ScrArgs& a) {
  const int32_t n = a.calc(0);
  if (SCRinReplay()) return;
  CELresetBuilder();
  TableBuilder.surf = n;
  // The surface number is already consumed, so the call reads the arguments after it.
  SCRcomCall(a);
}

void SCRcomCellI(ScrArgs& a) {
  SurfFrameRect e{};
  e.sx = a.calc(0);
  e.sy = a.calc(0);
  e.sw = a.calc(0);
  e.sh = a.calc(0);
  e.ox = a.calc(0);
  e.oy = a.calc(0);
  if (SCRinReplay()) return;
  if (e.sw != 0 && e.sh != 0) {
    append(e);
    return;
  }
  // A table without entries leaves the surface without frames.
  const uint32_t surf = uint32_t(TableBuilder.surf);
  if (TableBuilder.count == 0) DXGLfreeCellTable(surf);
  else if (append(SurfFrameRect{})) DXGLsetCellTable(surf, TableBuilder.entries, 1);
  CELresetBuilder();
  SCRcomReturn(a);
}

void SCRcomCellTReset(ScrArgs& a) {
  const int32_t n = a.calc(0);
  if (SCRinReplay()) return;
  DXGLfreeCellTable(uint32_t(n));
}
