// Opening a file of the game folder with the desktop's handler, against a stand-in `xdg-open` on PATH that
// writes down what it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/process.h"
#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MivoTempDir();
    tools_ = MivoTempDir();
    log_ = tools_ + "/log";
    const std::string tool = tools_ + "/xdg-open";
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > '" << log_
                        << "'\nexit \"${MIVO_OPEN_STATUS:-0}\"\n";
    chmod(tool.c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (tools_ + ":" + oldPath_).c_str(), 1);
    PLTuseHeadless(0);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("MIVO_OPEN_STATUS");
    PLTuseHeadless(1);
  }
  void touch(const std::string& name) {
    fs::create_directories(fs::path(root_ + "/" + name).parent_path());
    std::ofstream(root_ + "/" + name) << "x";
  }
  // The tool's argument count, first argument and folder, one a line; empty when it did not run.
  std::string logged() {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string root_, tools_, log_, oldPath_;
};

TEST_F(Launch, TheFileIsTheHandlersOneArgumentAndItsFolderTheCurrentOne) {
  const std::string name = "dir one/a b;$(touch pwned) `id`.txt";
  touch(name);
  ASSERT_EQ(PLTopenPath(root_.c_str(), "DIR ONE\\a b;$(touch pwned) `id`.txt"), 1);
  EXPECT_EQ(logged(), "1\n" + root_ + "/" + name + "\n" + root_ + "/dir one\n");
  EXPECT_FALSE(fs::exists(root_ + "/dir one/pwned"));
  EXPECT_FALSE(fs::exists(root_ + "/pwned"));
}

TEST_F(Launch, RefusedMissingOrFailedOpensReportZero) {
  touch("setup.exe");
  fs::create_directories(fs::path(root_).parent_path());
  std::ofstream(fs::path(root_).parent_path() / "outside.exe") << "x";
  for (const char* name : {"missing.exe", "..\\outside.exe", "/etc/hostname", "", "setup.exe -silent"}) {
    EXPECT_EQ(PLTopenPath(root_.c_str(), name), 0) << name;
    EXPECT_EQ(logged(), "") << name;
  }
  setenv("MIVO_OPEN_STATUS", "4", 1);
  EXPECT_EQ(PLTopenPath(root_.c_str(), "setup.exe"), 0);
  EXPECT_NE(logged(), "");  // it ran, and said it could not open the file
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(PLTopenPath(root_.c_str(), "setup.exe"), 0);
}

}  // namespace
