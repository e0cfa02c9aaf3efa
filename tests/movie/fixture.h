#pragma once
// The movie tests' world: headless window, display, clock and mixer, and a game folder on disk whose
// Movie folder holds movies written for the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "display/display.h"
#include "display/surface.h"
#include "files/fileio.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "sound/movie.h"
#include "sound/snd.h"
#include "support/movie_writer.h"

class MovieTest : public ::testing::Test {
 protected:
  std::filesystem::path base, game;

  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
    PLTaudioSelectHeadless(1, 22050);
    ASSERT_EQ(PLTaudioOpen(), 1);
    PLTaudioClearMixed();
    DXGLreset();
    window = PLTwindowOpen("movie");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(D3DGLcreate(window, 800, 600, 32, 0x300), 1);
    std::random_device rd;
    base = std::filesystem::temp_directory_path() / ("mivo-movie-" + std::to_string(rd()) + std::to_string(rd()));
    game = base / "Game";
    std::filesystem::create_directories(game / "Movie");
    FILreset();
    FILsetProgramDir(game.c_str());
    FILsetSecondaryRoot("");
    SNDreset();
    MOVreset();
    DXGLpresentOverlay = MOVdrawShown;
  }
  void TearDown() override {
    DXGLpresentOverlay = nullptr;
    MovHook = MovHooks{};
    MOVreset();
    SNDreset();
    DXGLreset();
    PLTwindowClose();
    PLTaudioClose();
    PLTaudioClearMixed();
    FILreset();
    std::filesystem::remove_all(base);
  }

  // Writes Movie/<leaf> in the game folder.
  void movie(const std::string& leaf, const MovieSpec& spec = MovieSpec{}) {
    ASSERT_EQ(MVWwrite((game / "Movie" / leaf).string(), spec), 1) << leaf;
  }
  // Moves the clock on and polls once, as a frame of the game tick does.
  static int frame(uint32_t ms = 16) {
    PLTheadlessAdvance(ms);
    return MOVpollEvents();
  }
  // Polls frame by frame until ms have passed.
  static void play(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 16) frame();
  }

  static uint32_t shown(int x, int y) {
    const auto& f = PLTheadlessLastFrame();
    uint32_t v = 0xDEADBEEF;
    if (f.size() == 800 * 600 * 4) std::memcpy(&v, &f[size_t(y * 800 + x) * 4], 4);
    return v & 0xFFFFFF;
  }
  static uint32_t at(SurfId id, int x, int y) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint32_t v;
    std::memcpy(&v, DXGLlockSurf(id, 1) + y * s->pitch + x * 4, 4);
    return v & 0xFFFFFF;
  }

  void* window = nullptr;
};

// Colours after a lossy round trip: every channel within a few steps.
inline ::testing::AssertionResult near(uint32_t got, uint32_t want, int tolerance = 12) {
  for (int shift : {0, 8, 16}) {
    const int a = int(got >> shift & 255), b = int(want >> shift & 255);
    if (std::abs(a - b) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "got 0x%06X, want 0x%06X", got, want);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}
inline uint32_t grey(int32_t g) { return uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g); }
