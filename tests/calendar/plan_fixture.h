#pragma once
// A fresh game folder per test with the file layer and the calendar reset; plan files are written as bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "calendar/calendar.h"
#include "files/fileio.h"

class PlanFixture : public ::testing::Test {
 protected:
  std::filesystem::path game;

  void SetUp() override {
    std::random_device rd;
    game = std::filesystem::temp_directory_path() / ("mivo-cal-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(game);
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    PLANreset();
  }
  void TearDown() override {
    PLANreset();
    FILreset();
    std::filesystem::remove_all(game);
  }
  // rel uses '/'.
  void put(const std::string& rel, const std::string& bytes) {
    std::filesystem::path p = game / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Loads text as Dat/QB_Plan.CPD into the calendar's event list.
  int load(const std::string& text, uint32_t flags = 0) {
    put("Dat/QB_Plan.CPD", text);
    return PLANloadFile(&PlanCalendar, "QB_Plan.CPD", flags);
  }
};
