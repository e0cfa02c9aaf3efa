// The real binary under SDL's dummy drivers: SIGTERM and SIGINT end the game through its normal close
// path, with the status of a normal quit, also while the script loops without ever yielding.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>

#include "e2e/spawn.h"

namespace {

using namespace e2e;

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
    ASSERT_TRUE(WaitForFile(pid, tmp / "game" / "Mivo_gbl.dat", &status)) << c.name << ": ended before the signal";
    kill(pid, c.signal);
    const bool ended = WaitUntil(pid, Clock::now() + std::chrono::seconds(1), &status);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    const std::string err = ReadAll(tmp / "err.log");
    EXPECT_TRUE(ended) << c.name << ": still running a second after the signal\n" << err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": status " << status << "\n" << err;
    fs::remove_all(tmp);
  }
}

}  // namespace
