#include "scene/commands.h"

#include <initializer_list>

#include "scene/scene.h"

void CELbindCommands() {
#define X(name) SCRbind(#name, SCRcom##name);
  MIVO_SCENE_HANDLERS
#undef X
  for (const char* name : {"PalFree", "LTblFree", "PDiv16Free", "RstExFree"}) SCRbind(name, SCRcomTblFree);
}
