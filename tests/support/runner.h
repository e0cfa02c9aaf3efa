#pragma once
// The headless runner: starts the engine on a game folder with the headless platform, runs N ticks on
// the manual clock (one frame interval apart), then closes the window as a player would, and hands back
// what the game showed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"

struct MivoRun {
  uint32_t exitCode = 0;                // WinMain's ExitCode
  int ticks = 0;                        // game ticks run
  int presents = 0;                     // frames presented
  std::vector<uint8_t> lastFrame;       // 800x600 BGRX, empty when nothing was presented
  std::vector<PLTHeadlessBox> boxes;    // message boxes in order
};

struct MivoRunOptions {
  int ticks = 60;
  // Called before each tick with its number: tests push events or change state here.
  std::function<void(int tick)> beforeTick;
  // Run before start-up, after the platform and the shell are reset (tests script the desktop here).
  std::function<void()> setUp;
};

MivoRun MivoRunHeadless(const std::string& gameDir, const MivoRunOptions& options = {});

// A fresh, empty folder under the test's temporary area (removed at exit).
std::string MivoTempDir();
// A fresh game folder holding the boot script "system.vqs" with the given text.
std::string MivoTempGame(const std::string& bootScript);
