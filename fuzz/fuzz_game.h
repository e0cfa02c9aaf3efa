#pragma once
// What the fuzz targets over game files share: a game folder of their own (in memory where the machine has
// /dev/shm, as the engine writes its files crash-safe with a flush), files written into it, and a script
// run in memory for a few frames under a statement limit.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "platform/backend.h"
#include "script/command.h"
#include "script/cache.h"
#include "script/hooks.h"
#include "script/interp.h"

namespace fuzz_game {

// The process's set-up, run at its first input: headless, the interpreter's commands bound, then each of
// steps in order (more command lists, resets, files).
template <class... Step>
void SetUpOnce(Step... steps) {
  static const bool done = [&] {
    PLTuseHeadless(1);
    SCRbindCommands();
    (steps(), ...);
    return true;
  }();
  (void)done;
}

// Made once per process and removed with everything in it when the process exits; the engine's game
// folder points there.
inline const std::string& Folder() {
  static char made[64];
  static const std::string dir = [] {
    std::snprintf(made, sizeof made, "%s", access("/dev/shm", W_OK) == 0 ? "/dev/shm/mivo-fuzz-XXXXXX" : "/tmp/mivo-fuzz-XXXXXX");
    if (!mkdtemp(made)) std::abort();
    std::atexit([] { std::filesystem::remove_all(made); });
    return std::string(made);
  }();
  return dir;
}

inline void Write(const std::string& name, const void* data, size_t size) {
  std::FILE* f = std::fopen((Folder() + "/" + name).c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

inline void UseFolder() {
  FILsetProgramDir(Folder().c_str());
  FILsetSecondaryRoot("");
}

// Scripts the interpreter reads, by folded name; a name not listed is missing.
inline std::vector<std::pair<std::string, std::string>>& Scripts() {
  static std::vector<std::pair<std::string, std::string>> s;
  return s;
}

inline int ReadScript(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  std::string n = name;
  for (char& c : n) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const auto& [file, text] : Scripts())
    if (file == n) {
      out.assign(text.begin(), text.end());
      return 1;
    }
  return 0;
}

// Starts "main.vqs" from Scripts() and runs up to `frames` script steps of at most 500 statements each.
inline void RunMain(int frames) {
  ScrReadFile = ReadScript;
  ScrStatementLimit = 500;
  if (SCRstartMain("main.vqs"))
    for (int f = 0; f < frames; ++f)
      if (SCRstep()) break;
}

}  // namespace fuzz_game
