/*
 * Runs the engine inside the test process and collects what it showed. A run resets the platform
 * and the shell, starts the game, steps the clock tick by tick, closes the window if the game is
 * still going, and then takes the exit sequence. Game folders are made under one temporary root
 * that lasts as long as the process.
 */
#include "support/runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/lock.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/wiring.h"

namespace {

// Each test process gets its own lock folder, so runs in parallel processes never meet the lock.
struct TempRoot {
  std::filesystem::path path;
  TempRoot() {
    char tmpl[] = "/tmp/mivo-test-XXXXXX";
    path = mkdtemp(tmpl);
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
TempRoot& Root() {
  static TempRoot root;
  return root;
}

}  // namespace

std::string MivoTempDir() {
  static int n = 0;
  const std::filesystem::path dir = Root().path / ("game" + std::to_string(++n));
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string MivoTempGame(const std::string& bootScript) {
  const std::string dir = MivoTempDir();
  std::FILE* f = std::fopen((dir + "/system.vqs").c_str(), "wb");
  if (f) {
    std::fwrite(bootScript.data(), 1, bootScript.size(), f);
    std::fclose(f);
  }
  return dir;
}

MivoRun MivoRunHeadless(const std::string& gameDir, const MivoRunOptions& options) {
  // Called for its effect: the lock folder variable must be set before start-up, even when gameDir
  // lies elsewhere.
  Root();
  PLTuseHeadless(1);
  PLTaudioSelectHeadless(1);
  PLTheadlessReset();
  // Every module back to its start-up state; each module adds its reset here as it lands.
  APPresetModules();
  if (options.setUp) options.setUp();
  MivoRun run;
  uint32_t code = APPstartUp(gameDir.c_str());
  for (int tick = 0; !code && tick < options.ticks; ++tick) {
    if (options.beforeTick) options.beforeTick(tick);
    // A game that ends here on tick 3 leaves run.ticks at 3, as the tick under way is not counted.
    if (APPdispatchMessages()) {
      code = APP_EXIT_NORMAL;
      break;
    }
    PLTheadlessAdvance(static_cast<uint32_t>(FrameInterval));
    APPframeClockStep();
    ++run.ticks;
  }
  if (!code) {
    PLTEvent close{};
    close.type = PLT_EV_CLOSE;
    PLTpushEvent(close);
    code = APPdispatchMessages() ? uint32_t{APP_EXIT_NORMAL} : 0u;  // 0: the game did not end
  }
  run.exitCode = APPexitSequence(code);
  // Lets a later run in the same process start up again.
  PLTunlockInstance();
  run.presents = PLTheadlessPresentCount();
  run.lastFrame = PLTheadlessLastFrame();
  run.boxes = PLTheadlessBoxes();
  return run;
}
