#include "platform/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
int g_lockFd = -1;
}  // namespace

int PLTlockInstance(const char* name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  const std::string path = std::string(dir) + "/" + name;
  // The descriptor stays open for the life of the process: the lock goes with it, as a named mutex would.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "PLTlockInstance : cannot open %s\n", path.c_str());
    return 1;  // no lock file to share: nothing can tell us apart, so play
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return 0;
  }
  PLTunlockInstance();
  g_lockFd = fd;
  return 1;
}

int PLTholdsInstanceLock() { return g_lockFd >= 0; }

void PLTunlockInstance() {
  if (g_lockFd >= 0) close(g_lockFd);
  g_lockFd = -1;
}
