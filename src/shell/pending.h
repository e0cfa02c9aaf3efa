#pragma once
// Entry points the shell calls in modules that are not built yet, under their real names and
// signatures. When a module lands, replace its block here by an #include of its header and delete its
// stand-ins from pending.cpp in the same commit.
#include <cstdint>

#include "platform/events.h"

// ---- save: page ring
int SAVmakeThumbnail();
int32_t SAVpushRing();
int SAVwriteRingFile();

// ---- built modules
#include "blit/blit.h"
#include "calendar/commands.h"
#include "display/d3d.h"
#include "display/display.h"
#include "display/image.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "files/fileio.h"
#include "files/fpk.h"
#include "files/resolve.h"
#include "files/scramble.h"
#include "input/commands.h"
#include "input/cursor.h"
#include "input/devices.h"
#include "input/ime.h"
#include "input/state.h"
#include "menu/excmd.h"
#include "menu/menu_system.h"
#include "message/commands.h"
#include "message/font.h"
#include "message/message.h"
#include "message/textslot.h"
#include "menu/textbox.h"
#include "save/history.h"
#include "save/save.h"
#include "scene/chip.h"
#include "scene/filter.h"
#include "scene/scene.h"
#include "scene/thumbnail.h"
#include "script/command.h"
#include "script/fix.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "shell/compose.h"
#include "sound/dsl.h"
#include "sound/movie.h"
#include "sound/oggchan.h"
#include "sound/oggstream.h"
#include "sound/snd.h"
