#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/internal.h"

extern char** environ;

namespace {

// The folder of a native path ("/" for a file at the root).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

}  // namespace

int PLTposixOpen(const char* path) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return 0;
  const std::string folder = FolderOf(path);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string tool = "xdg-open", arg = path;
  char* argv[] = {tool.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    std::fprintf(stderr, "PLTopenPath : cannot run xdg-open (%s)\n", std::strerror(err));
    return 0;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 1;
  std::fprintf(stderr, "PLTopenPath : xdg-open could not open %s\n", path);
  return 0;
}

int PLTposixSetPriority(int high) {
  // Raising the priority needs a privilege most players lack; the game then runs at its usual priority.
  return setpriority(PRIO_PROCESS, 0, high ? -10 : 0) == 0;
}
