// The movie player on arbitrary file contents: open, a few pictures and some sound, a seek, close.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/movie.h"

namespace {

const std::string& TempFile() {
  // The process id keeps fuzzers running side by side apart; within one process each input
  // overwrites the same file.
  static const std::string path = "/tmp/mivo-fuzz-movie-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    PLTuseHeadless(1);
    PLTaudioSelectHeadless(1, 22050);
    std::atexit([] { std::remove(TempFile().c_str()); });
    return PLTaudioOpen() == 1;
  }();
  (void)ready;
  std::FILE* f = std::fopen(TempFile().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  PLTMovie* m = PLTmovieOpen(TempFile().c_str());
  // Contents the player refuses end the run here, with nothing to close.
  if (!m) return 0;
  std::vector<uint8_t> pixels(32 * 24 * 4);
  PLTmovieRun(m);
  for (int i = 0; i < 6; ++i) {
    PLTheadlessAdvance(40);
    PLTmovieUpdate(m);
    // The size and pitch must match the buffer above: 24 rows of 128 bytes are its 3072 bytes.
    PLTmovieFrame(m, pixels.data(), 32 * 4, 32, 24);
    PLTaudioAdvance(1024, 0);
    int32_t code;
    // The queue is emptied every round and the codes dropped, since only the player's handling of
    // the file matters.
    while (PLTmovieGetEvent(m, &code)) {
    }
  }
  // The seek comes after some playback, and the update that follows lets the player act from the
  // new position before it is closed.
  PLTmovieSeek(m, PLTmovieDuration(m) / 2);
  PLTmovieUpdate(m);
  PLTmovieClose(m);
  return 0;
}
