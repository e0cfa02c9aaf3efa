#pragma once
// The one error report of the loaders.
#include <cstdint>

enum : uint32_t {
  APP_ERR_SCRIPT = 0x10, APP_ERR_GRAPH = 0x100, APP_ERR_DATA = 0x1000,
  APP_ERR_SOUND1 = 0x1000000, APP_ERR_SOUND2 = 0x2000000, APP_ERR_SOUND = 0x4000000,
  APP_ERR_MOVIE = 0x10000000,
};

// close: non-zero asks the main window to close afterwards; path may be null.
void APPreportError(int close, uint32_t category, const char* format, const char* path);
