/*
 * Runs the command line reader and the usage text against temporary streams. Each case compares
 * the status, the chosen folder and the printed text: -1 lets the game start, 0 follows a request
 * for help or version, and 2 refuses the arguments with a message on the error stream. Read turns
 * a stream back into a string for these checks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/cmdline.h"

namespace {

std::string Read(std::FILE* f) {
  std::string s;
  // The stream was just written, and C requires a repositioning before it may be read.
  std::rewind(f);
  // An int keeps EOF apart from a byte of 0xFF.
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

TEST(CommandLine, HelpVersionOptionsAndTheGameFolder) {
  struct Case {
    std::vector<const char*> args;
    int status;           // -1: the game runs
    const char* gameDir;  // when it runs
    const char* outHas;   // "" when stdout stays empty
    const char* errHas;   // "" when stderr stays empty
  } cases[] = {
      {{}, -1, nullptr, "", ""},
      {{"demo"}, -1, "demo", "", ""},
      {{"--help"}, 0, nullptr, "Usage: mivo [GAME_DIR]", ""},
      {{"--version"}, 0, nullptr, "mivo ", ""},
      {{"-x"}, 2, nullptr, "", "unknown option -x"},
      {{"--fullscreen", "demo"}, 2, nullptr, "", "Usage: mivo [GAME_DIR]"},
      {{"--", "-game"}, -1, "-game", "", ""},
      {{"a", "b"}, 2, nullptr, "", "one game folder at most"},
  };
  for (const Case& c : cases) {
    // No null pointer closes this list, so the reader has to go by the count.
    std::vector<char*> argv{const_cast<char*>("mivo")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Neither null nor a real folder, so a run without arguments passes only if the reader stores
    // null itself.
    const char* gameDir = "unset";
    const int status = APPreadCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, &gameDir);
    const std::string o = Read(out), e = Read(err);
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(status, c.status) << name;
    if (c.status < 0) {
      EXPECT_STREQ(gameDir ? gameDir : "(null)", c.gameDir ? c.gameDir : "(null)") << name;
    }
    EXPECT_EQ(*c.outHas ? o.find(c.outHas) != std::string::npos : o.empty(), true) << name << ": " << o;
    EXPECT_EQ(*c.errHas ? e.find(c.errHas) != std::string::npos : e.empty(), true) << name << ": " << e;
    std::fclose(out);
    std::fclose(err);
  }
}

// The help names what a newcomer needs: the keys and where the saves go.
TEST(CommandLine, UsageNamesTheKeysAndTheSaveFolder) {
  std::FILE* f = std::tmpfile();
  APPprintUsage(f);
  const std::string u = Read(f);
  std::fclose(f);
  for (const char* want : {"GAME_DIR", "Keys:", "Escape", "Alt+Return", "XDG_DATA_HOME/mivo/"})
    EXPECT_NE(u.find(want), std::string::npos) << want;
}

}  // namespace
