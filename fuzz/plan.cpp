// The plan-file reader on arbitrary file contents, then one day matched against what it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "calendar/calendar.h"
#include "files/fileio.h"

namespace {

// Runs each input through the tokenizer in memory, then writes it to a file in a per-process
// temporary folder and loads that file into PlanCalendar. Two fixed days are matched against the
// calendar and cleared before the final reset. An empty g_game means the folder is not made yet,
// so setup runs on the first input alone.
std::filesystem::path g_game;

void setUp() {
  g_game = std::filesystem::temp_directory_path() / ("mivo-fuzz-plan-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_game / "Dat");
  FILsetProgramDir(g_game.c_str());
  FILsetSecondaryRoot("");
  std::atexit([] { std::filesystem::remove_all(g_game); });
}

// The tokenizer straight on the bytes: a token never copies more than its size says.
void tokens(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int32_t need = PLANtokenSize(text.c_str());
  // need counts the closing zero, as the check below shows: a three-letter token takes at least 4
  // bytes.
  char* buffer = static_cast<char*>(std::malloc(size_t(need)));
  PLANreadToken(buffer, text.c_str());
  if (int32_t(std::strlen(buffer)) + 1 > need) std::abort();
  std::free(buffer);
  char small[32];
  PLANreadTokenN(small, sizeof small, text.c_str());
  if (std::strlen(small) > 31) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_game.empty()) setUp();
  tokens(data, size);
  // The temporary stream is closed at the end of this statement, so the bytes are written out
  // before PLANloadFile opens the file.
  std::ofstream(g_game / "Dat" / "QB_Plan.CPD", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  PLANreset();
  PLANloadFile(&PlanCalendar, "QB_Plan.CPD", 0x08000000);
  PlanDay previous{}, day{};
  previous.date = {2005, 3, 6, 19, 0, 0, 0, 0};
  day.date = {2005, 3, 0, 20, 0, 0, 0, 0};
  PLANmatchDay(&previous, &PlanCalendar, nullptr, nullptr);
  PLANmatchDay(&day, &PlanCalendar, &previous, nullptr);
  PLANclearDay(&previous, &PlanCalendar);
  PLANclearDay(&day, &PlanCalendar);
  PLANreset();
  return 0;
}
