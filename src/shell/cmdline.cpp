/*
 * Decides from the arguments whether the game runs or the process ends at once. Options are
 * recognised only as the first argument; help and version text goes to out with status 0, while
 * mistakes go to err with the usage and status 2.
 */
#include "shell/cmdline.h"

#include <cstring>

#ifndef MIVO_VERSION
// Used when the build does not define a version.
#define MIVO_VERSION "0"
#endif

namespace {
constexpr int kStatusUsage = 2;  // a wrong command line, as most tools end with
}  // namespace

void APPprintUsage(std::FILE* to) {
  std::fputs(
      "Usage: mivo [GAME_DIR]\n"
      "       mivo --help | --version\n"
      "Plays the game in GAME_DIR: the folder that holds its packs (*.fpk) or its boot script system.vqs.\n"
      "Without GAME_DIR it plays the game beside the executable.\n"
      "\n"
      "Keys: left button, Return or Space go on and choose; right button or Escape cancel and open the\n"
      "game's menu; the wheel or Page Up/Page Down browse the back-log; E or the middle button skip read\n"
      "text, D or Home read on by themselves; Alt+Return switches between window and full screen; the\n"
      "close box or Alt+F4 asks the game to quit.\n"
      "\n"
      "Saves and settings are written into GAME_DIR; when it is not writable, into\n"
      "$XDG_DATA_HOME/mivo/<name of GAME_DIR>/ (~/.local/share/mivo/... when XDG_DATA_HOME is unset).\n",
      to);
}

int APPreadCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err, const char** gameDir) {
  *gameDir = nullptr;
  if (argc > 1 && !std::strcmp(argv[1], "--help")) {
    APPprintUsage(out);
    return 0;
  }
  if (argc > 1 && !std::strcmp(argv[1], "--version")) {
    std::fprintf(out, "mivo %s\n", MIVO_VERSION);
    return 0;
  }
  // "--" ends the options, so a game folder whose name starts with '-' can still be named.
  const int first = argc > 1 && !std::strcmp(argv[1], "--") ? 2 : 1;
  // first is 2 only after "--", so "mivo -- -demo" names a folder while "mivo -demo" ends here.
  if (first == 1 && argc > 1 && argv[1][0] == '-') {
    std::fprintf(err, "mivo: unknown option %s\n", argv[1]);
    APPprintUsage(err);
    return kStatusUsage;
  }
  // first is where the folder would stand. For "mivo a b" argc is 3, above 1 + 1, and the message
  // reports 3 - 1 = 2 folders.
  if (argc > first + 1) {
    std::fprintf(err, "mivo: one game folder at most, not %d\n", argc - first);
    APPprintUsage(err);
    return kStatusUsage;
  }
  // The pointer goes out uncopied, so it lives as long as argv. "mivo --" alone leaves it null.
  if (argc > first) *gameDir = argv[first];
  return -1;
}
