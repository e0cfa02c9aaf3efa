#pragma once
// The real binary under SDL's dummy drivers, for the end-to-end tests that need a process of their own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string BuiltBinary() { return std::string(std::getenv("MIVO_BUILD_DIR")) + "/mivo"; }

// binary on tmp/game with its stderr in tmp/err.log, the lock and the secondary root inside tmp.
inline pid_t Start(const fs::path& tmp, const std::string& binary = BuiltBinary()) {
  const std::string game = (tmp / "game").string();
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + tmp.string(),
                                  "XDG_DATA_HOME=" + tmp.string()};
  for (char** e = environ; *e; ++e)
    if (!std::strncmp(*e, "PATH=", 5) || !std::strncmp(*e, "ASAN_OPTIONS=", 13) || !std::strncmp(*e, "UBSAN_OPTIONS=", 14))
      env.push_back(*e);
  std::vector<char*> envp, argv = {const_cast<char*>(binary.c_str()), const_cast<char*>(game.c_str()), nullptr};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, (tmp / "err.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the process until the deadline; true with its wait status when it ended.
inline bool WaitUntil(pid_t pid, Clock::time_point deadline, int* status) {
  for (;;) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Waits until the game has written path (its script got that far); false when it ended or timed out first.
inline bool WaitForFile(pid_t pid, const fs::path& path, int* status) {
  const Clock::time_point started = Clock::now();
  while (!fs::exists(path) && Clock::now() < started + std::chrono::seconds(30)) {
    if (waitpid(pid, status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(path);
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace e2e
