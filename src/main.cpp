// mivo [GAME_DIR]: plays the game in GAME_DIR (without one, the game beside the executable).
#include "shell/app.h"

int main(int argc, char** argv) { return APPprocessStatus(WinMain(argc > 1 ? argv[1] : nullptr)); }
