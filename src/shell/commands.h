#pragma once
// Binds every module's script commands into the command table; engine start-up calls it once.
#include <cstddef>

#include "script/command.h"

// Writes at most cap of the modules' command lists; returns how many modules list words.
size_t APPcommandLists(ScrBindingList* out, size_t cap);
void APPbindCommands();
