// Sound: the mixer with 32 looping voices, Ogg decoding beside oggdec, and the start of a stream.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "sound/dsl.h"
#include "sound/oggchan.h"
#include "sound/oggstream.h"
#include "support/ogg_writer.h"

namespace {

std::vector<uint8_t> g_ogg;

const std::vector<uint8_t>& musicFile() {
  if (g_ogg.empty()) g_ogg = TSToggFile(TSTtone(44100 * 20, 2, 44100), 2, 44100, 0.4f);  // 20 s of stereo
  return g_ogg;
}

int loadMusic(const char*, std::vector<uint8_t>& out) {
  out = musicFile();
  return 1;
}

void openDevice() {
  static int window;
  PLTaudioSelectHeadless(1, 44100);
  DSLreset();
  DSLcreate(&window, 2048);
}

// 32 looping buffers: every rate code, mono and stereo, 8 and 16 bits, each at its own volume and pan.
void fillVoices() {
  const uint8_t rates[4] = {0, 1, 2, 10};
  for (int slot = 0; slot < 32; ++slot) {
    uint8_t channelsM1 = slot & 1, bytesM1 = (slot >> 1) & 1;
    uint32_t bytes = 8192u * (channelsM1 + 1) * (bytesM1 + 1);
    DSLsetFormat(slot, rates[(slot >> 2) & 3], channelsM1, bytesM1, bytes);
    DSLcreateStream(slot);
    std::vector<uint8_t> noise(bytes);
    for (size_t i = 0; i < bytes; ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    DSLwriteStream(slot, 0, noise.data(), bytes);
    DSLsetVolume(slot, 60 + slot);
    DSLsetPan(slot, slot * 6 - 96);
    DSLplay(slot, DSL_PLAY_LOOP);
  }
}

void BM_Mix32Voices(benchmark::State& state) {
  openDevice();
  fillVoices();
  const uint32_t frames = 1024;
  for (auto _ : state) PLTaudioAdvance(frames, 0);
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  // Seconds per output frame; x 44100 is the share of one core that real time needs.
  state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * frames,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  DSLreset();
}
BENCHMARK(BM_Mix32Voices);

// Baseline: copying the same 32 voices' samples once, without mixing.
void BM_Mix32VoicesBaselineMemcpy(benchmark::State& state) {
  const uint32_t frames = 1024;
  std::vector<int16_t> src(size_t(frames) * 2 * 32, 7), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * 2);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(BM_Mix32VoicesBaselineMemcpy);

// The engine's decode path: the whole file into a slot through vorbisfile over the memory image.
void BM_OggDecodeRealTimeFactor(benchmark::State& state) {
  openDevice();
  OggHost.load = loadMusic;
  OGGinit();
  musicFile();
  double audio = 0;
  for (auto _ : state) {
    OGGopen(0, "music.ogg");
    OGGdecodeToSlot(0);
    OGGclose(0);
    audio += 20.0;
  }
  state.counters["realtime_x"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
  OGGshutdown();
  DSLreset();
}
BENCHMARK(BM_OggDecodeRealTimeFactor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: oggdec on the same file (its process start included).
void BM_OggdecRealTimeFactor(benchmark::State& state) {
  std::string path = "/tmp/mivo_sound_bench.ogg";
  const auto& f = musicFile();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  std::string cmd = "oggdec -Q -R -o /dev/null " + path;
  double audio = 0;
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("oggdec failed");
    audio += 20.0;
  }
  state.counters["realtime_x"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
  std::remove(path.c_str());
}
BENCHMARK(BM_OggdecRealTimeFactor)->Unit(benchmark::kMillisecond)->UseRealTime();

// From OGGplay until the first chunk plays (the sink's playing flag), and until OGGplay returns.
void BM_OggPlayFirstChunk(benchmark::State& state) {
  openDevice();
  OggHost.load = loadMusic;
  OGGinit();
  musicFile();
  double toChunk = 0, toReturn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OGGopen(0, "music.ogg");
    StreamSink* sink = OggChannelSink[0];
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    std::thread watch([&] {
      while (!sink->playing()) std::this_thread::yield();
      toChunk += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    OGGplay(0, "music.ogg", 0, -1, 100, 100);
    toReturn += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    watch.join();
    state.PauseTiming();
    OGGclose(0);
    state.ResumeTiming();
  }
  state.counters["first_chunk_ms"] = toChunk / double(state.iterations());
  state.counters["oggplay_ms"] = toReturn / double(state.iterations());
  OGGshutdown();
  DSLreset();
}
BENCHMARK(BM_OggPlayFirstChunk)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
