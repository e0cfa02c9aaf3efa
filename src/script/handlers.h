#pragma once
// The interpreter's own command handlers.
#include "script/command.h"

// Filled in as the handlers land.
#define MIVO_SCR_HANDLERS

#define MIVO_SCR_HANDLER(name) void SCRcom##name(ScrArgs& a);
MIVO_SCR_HANDLERS
#undef MIVO_SCR_HANDLER
