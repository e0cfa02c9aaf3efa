#pragma once
// A fresh game folder and secondary root under the temp folder for each test, with the file layer reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"

// The scrambler keys as start-up sets them.
inline void startUpKeys() {
  FILsetPackKeyMode(FIL_KEY_GIVEN);
  FILmakePackKey(FILstartupKeyValue);
  FILsetSaveKeyMode(FIL_KEY_CLOCK);
}

class GameDir : public ::testing::Test {
 protected:
  std::filesystem::path game, second;

  void SetUp() override {
    std::random_device rd;
    std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("mivo-files-" + std::to_string(rd()) + std::to_string(rd()));
    game = base / "Game";
    second = base / "second";
    std::filesystem::create_directories(game);
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot(second.c_str());
  }
  void TearDown() override {
    FILreset();
    std::filesystem::remove_all(game.parent_path());
  }

  // Writes a file under a root; rel uses '/' and may hold raw bytes.
  static void put(const std::filesystem::path& root, const std::string& rel, const std::vector<uint8_t>& data) {
    std::filesystem::path p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
  }
  void put(const std::string& rel, const std::string& text) { put(game, rel, {text.begin(), text.end()}); }
  static std::string text(const uint8_t* data, uint32_t size) { return {reinterpret_cast<const char*>(data), size}; }

  // FILload as text; "<error N>" on failure.
  static std::string load(const char* name, uint32_t offset = 0, uint32_t length = 0) {
    uint32_t size = 0;
    uint8_t* data = FILload(name, &size, offset, length);
    if (!data) return "<error " + std::to_string(FileError) + ">";
    std::string s = text(data, size);
    FILfree(data);
    return s;
  }
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};
