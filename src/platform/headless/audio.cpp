// The headless audio device: tests and benchmarks pull mixed frames themselves and keep them.
#include <mutex>

#include "platform/audio.h"

namespace {
std::mutex g_lock;
std::vector<int16_t> g_mixed;
}  // namespace

void PLTaudioAdvance(uint32_t frames, int keep) {
  static thread_local std::vector<int16_t> out;
  out.resize(size_t(frames) * 2);
  PLTaudioMix(out.data(), frames);
  if (!keep) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_mixed.insert(g_mixed.end(), out.begin(), out.end());
}

const std::vector<int16_t>& PLTaudioMixed() { return g_mixed; }

void PLTaudioClearMixed() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_mixed.clear();
}
