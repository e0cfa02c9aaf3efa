// mivo [GAME_DIR]: plays the game in GAME_DIR (without one, the game beside the executable).
#include <cstdio>

#include "shell/app.h"
#include "shell/cmdline.h"

int main(int argc, char** argv) {
  const char* gameDir = nullptr;
  const int status = APPreadCommandLine(argc, argv, stdout, stderr, &gameDir);
  if (status >= 0) return status;
  const uint32_t code = WinMain(gameDir);
  // No game to play: the shell has said why; the usage says what to give.
  if (code == APP_EXIT_NOSETUP) APPprintUsage(stderr);
  return APPprocessStatus(code);
}
