#include "scene/commands.h"

#include "scene/scene.h"

void CELbindCommands() {
#define X(name) SCRbind(#name, SCRcom##name);
  MIVO_SCENE_HANDLERS
#undef X
}
