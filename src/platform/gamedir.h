#pragma once
// The game folder, which plays the part of the program folder.
#include <cstddef>

// Writes the folder named by arg, or the executable's own folder when arg is null or empty, as an
// absolute path without a trailing separator (the root stays "/"). Returns 1, 0 when it cannot be found.
int PLTgameDir(const char* arg, char* out, size_t cap);
// Makes path the current folder; 1/0.
int PLTsetCurrentDir(const char* path);
