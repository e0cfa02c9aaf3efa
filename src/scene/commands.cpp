/*
 * Expands the handler list of commands.h into one binding table, adds the four table-free words by
 * hand and passes it to the interpreter's binder.
 */
#include "scene/commands.h"

#include "scene/scene.h"

namespace {
#define X(name) MIVO_SCR_BIND(name),
const ScrBinding kCommands[] = {
    MIVO_SCENE_HANDLERS
    // The table frees share one handler.
    {"PalFree", SCRcomTblFree}, {"LTblFree", SCRcomTblFree}, {"PDiv16Free", SCRcomTblFree},
    {"RstExFree", SCRcomTblFree}};
#undef X
}  // namespace

ScrBindingList CELcommandList() { return SCRlist(kCommands); }
void CELbindCommands() { SCRbindList(CELcommandList()); }
