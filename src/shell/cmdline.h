#pragma once
// The command line: `mivo [GAME_DIR]`, `mivo --help`, `mivo --version`.
#include <cstdio>

// Reads the arguments. -1 when the game should run (*gameDir: the folder named, or null for the game
// beside the executable); otherwise the process status to end with, after the help, the version or an
// error with the usage has been printed.
int APPreadCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err, const char** gameDir);
// The usage: the arguments, the keys, and where the saves go.
void APPprintUsage(std::FILE* to);
