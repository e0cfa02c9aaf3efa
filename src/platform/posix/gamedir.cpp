#include "platform/gamedir.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

int Put(const std::string& path, char* out, size_t cap) {
  if (path.size() + 1 > cap) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace

int PLTgameDir(const char* arg, char* out, size_t cap) {
  char buf[PATH_MAX];
  std::string path;
  if (arg && *arg) {
    if (!realpath(arg, buf)) return 0;
    path = buf;
  } else {
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return 0;
    path.assign(buf, static_cast<size_t>(n));
    path.erase(path.rfind('/') + 1);  // keep the folder
  }
  // No trailing separator, except the root, which keeps it (a bare "" would name no folder).
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return Put(path, out, cap);
}

int PLTsetCurrentDir(const char* path) { return chdir(path) == 0; }
