// The real binary under SDL's dummy drivers: SIGTERM and SIGINT end the game through its normal close
// path, with the status of a normal quit, also while the script loops without ever yielding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// mivo on tmp/game with its stderr in tmp/err.log, the lock and the secondary root inside tmp.
pid_t Start(const fs::path& tmp) {
  const std::string binary = std::string(std::getenv("MIVO_BUILD_DIR")) + "/mivo", game = (tmp / "game").string();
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
bool WaitUntil(pid_t pid, Clock::time_point deadline, int* status) {
  for (;;) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(QuitSignals, EndTheRealBinaryCleanlyEvenInALoopThatNeverYields) {
  ASSERT_NE(std::getenv("MIVO_BUILD_DIR"), nullptr);
  // The script writes the global file once it runs (the second ISaveGbl writes it), so the signal
  // arrives while it loops.
  struct Case {
    const char* name;
    const char* loop;
    int signal;
  } cases[] = {
      {"SIGTERM, no yield", "\tJump \"loop\"\n", SIGTERM},
      {"SIGINT, no yield", "\tJump \"loop\"\n", SIGINT},
      {"SIGTERM, waiting", "\tWait 1\n\tJump \"loop\"\n", SIGTERM},
      {"SIGINT, waiting", "\tWait 1\n\tJump \"loop\"\n", SIGINT},
  };
  for (const Case& c : cases) {
    const fs::path tmp = fs::temp_directory_path() / ("mivo-signal-" + std::to_string(std::random_device{}()));
    fs::create_directories(tmp / "game");
    std::ofstream(tmp / "game" / "system.vqs") << ":start\n\tISaveGbl\n\tISaveGbl\n:loop\n" << c.loop;
    const pid_t pid = Start(tmp);
    ASSERT_GT(pid, 0) << c.name;
    int status = 0;
    bool ended = false;
    const Clock::time_point started = Clock::now();
    while (!fs::exists(tmp / "game" / "Mivo_gbl.dat") && Clock::now() < started + std::chrono::seconds(30) &&
           !(ended = waitpid(pid, &status, WNOHANG) == pid))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(ended) << c.name << ": ended before the signal";
    kill(pid, c.signal);
    ended = WaitUntil(pid, Clock::now() + std::chrono::seconds(1), &status);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    std::ifstream errFile(tmp / "err.log");
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(ended) << c.name << ": still running a second after the signal\n" << err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": status " << status << "\n" << err;
    fs::remove_all(tmp);
  }
}

}  // namespace
