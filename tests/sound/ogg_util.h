#pragma once
// Ogg fixtures for the sound tests: encoded in the test, decoded by oggdec as the outside reference.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "fixture.h"
#include "support/ogg_writer.h"

namespace sndtest {

// Raw 16-bit little-endian samples of an Ogg file as `oggdec -R` writes them.
inline std::vector<int16_t> oggdecRaw(const std::vector<uint8_t>& ogg, const char* leaf) {
  std::string in = tempPath(std::string(leaf) + ".ogg"), out = tempPath(std::string(leaf) + ".raw");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
  std::string cmd = "oggdec -Q -R -o " + out + " " + in;
  std::vector<int16_t> pcm;
  if (std::system(cmd.c_str()) != 0) return pcm;
  std::ifstream f(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  pcm.resize(bytes.size() / 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  std::remove(in.c_str());
  std::remove(out.c_str());
  return pcm;
}

// Waits (bounded) until cond holds; false when it never did.
template <class F>
bool waitFor(F cond, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Advances the headless device from a thread of its own, as a sound card would.
class Pump {
 public:
  explicit Pump(uint32_t step = 512) : t_([this, step] {
      while (run_.load()) {
        PLTaudioAdvance(step, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    }) {}
  ~Pump() {
    run_.store(false);
    t_.join();
  }

 private:
  std::atomic<bool> run_{true};
  std::thread t_;
};

}  // namespace sndtest
