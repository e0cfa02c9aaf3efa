// The movie module is loaded at the first movie from beside the executable. Without it the game starts
// without FFmpeg, says which file it looked for when a movie is asked for, and plays on.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>

#include "e2e/spawn.h"
#include "support/movie_writer.h"

namespace {

using namespace e2e;

TEST(MovieModule, AGameWithoutItNamesTheModuleAndPlaysOn) {
  ASSERT_NE(std::getenv("MIVO_BUILD_DIR"), nullptr);
  const fs::path tmp = fs::temp_directory_path() / ("mivo-movie-module-" + std::to_string(std::random_device{}()));
  fs::create_directories(tmp / "bin");
  fs::create_directories(tmp / "game" / "Movie");
  fs::copy_file(BuiltBinary(), tmp / "bin" / "mivo");  // alone: no module beside it
  ASSERT_EQ(MVWwrite((tmp / "game" / "Movie" / "op.avi").string(), MovieSpec{}), 1);
  // The global file is written only once the script has passed the movie.
  std::ofstream(tmp / "game" / "system.vqs") << ":start\n\tMovieS 0, 0, \"op\", 20, 0, 0, -1, -1, 0, 0\n"
                                             << "\tISaveGbl\n\tISaveGbl\n:loop\n\tWait 1\n\tJump \"loop\"\n";
  const pid_t pid = Start(tmp, (tmp / "bin" / "mivo").string());
  ASSERT_GT(pid, 0);
  int status = 0;
  const bool playedOn = WaitForFile(pid, tmp / "game" / "Mivo_gbl.dat", &status);
  if (playedOn) kill(pid, SIGTERM);
  const bool ended = WaitUntil(pid, Clock::now() + std::chrono::seconds(5), &status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string err = ReadAll(tmp / "err.log");
  EXPECT_TRUE(playedOn) << err;
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err;
  EXPECT_NE(err.find("cannot load " + (tmp / "bin" / "libmivo_movie.so").string()), std::string::npos) << err;
  fs::remove_all(tmp);
}

}  // namespace
