// Mounting 14 packs of 10,000 members, and resource resolve + load over them against a plain open and read
// of the same bytes; FBX decode of an 800x600 24-bit picture against memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/fbx.h"
#include "files/fileio.h"
#include "files/fpk.h"
#include "files/resolve.h"
#include "support/fbx_encoder.h"
#include "support/fpk_writer.h"

namespace {

constexpr int kPacks = 14;
constexpr int kMembers = 10000;
constexpr size_t kMemberSize = 512;

void save(const std::filesystem::path& p, const std::vector<uint8_t>& data) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                           static_cast<std::streamsize>(data.size()));
}

// A game folder with 14 packs "p00.fpk".."p13.fpk" (folder Graph\, members "kPPNNNNN.BMP") and one loose
// picture under Graph\, mounted in order. Made once per run.
struct Game {
  std::filesystem::path dir;
  Game() {
    dir = std::filesystem::temp_directory_path() / ("mivo-files-bench-" + std::to_string(std::random_device{}()));
    std::vector<uint8_t> member(kMemberSize, 0x5A);
    for (int p = 0; p < kPacks; ++p) {
      std::vector<FpkMember> members;
      members.reserve(kMembers);
      for (int m = 0; m < kMembers; ++m) {
        char name[16];
        std::snprintf(name, sizeof name, "k%02d%05d.BMP", p, m);
        members.push_back({name, member});
      }
      char pack[16];
      std::snprintf(pack, sizeof pack, "p%02d.fpk", p);
      save(dir / pack, FpkBuild(members, {"Graph\\"}));
    }
    save(dir / "Graph" / "loose01.bmp", member);
    FILreset();
    FILsetProgramDir(dir.c_str());
    FILsetSecondaryRoot("");
    if (const int used = mountAll(); used != kPacks) std::fprintf(stderr, "files_bench : %d packs mounted\n", used);
  }
  static int mountAll() {
    int used = 0;
    for (int p = 0; p < kPacks; ++p) {
      char pack[16];
      std::snprintf(pack, sizeof pack, "p%02d.fpk", p);
      used += FPKmount(pack, used);
    }
    return used;
  }
  ~Game() {
    FILreset();
    std::filesystem::remove_all(dir);
  }
};

Game& game() {
  static Game g;
  return g;
}

// Mounting the 14 packs, as start-up does: 140,000 directory entries read, checked and indexed.
void BM_MountPacks(benchmark::State& state) {
  game();
  for (auto _ : state) {
    FPKunmountAll();
    benchmark::DoNotOptimize(Game::mountAll());
  }
  state.SetItemsProcessed(state.iterations() * kPacks * kMembers);
}
BENCHMARK(BM_MountPacks)->Unit(benchmark::kMillisecond);

// Arguments: 0 a hit in the first pack, 1 a hit in the last, 2 a loose hit under Graph\, 3 a full miss.
void BM_ResolveLoad(benchmark::State& state) {
  game();
  static const char* const names[] = {"k0004567", "k1304567", "loose01", "nothing"};
  const char* name = names[state.range(0)];
  char path[FIL_PATH_MAX];
  for (auto _ : state) {
    uint32_t flags = 0, size = 0;
    if (FILresolvePath(path, sizeof path, &flags, name, "Graph", FIL_RESOLVE_DEFAULT)) {
      uint8_t* data = FILload(path, &size, 0, 0);
      benchmark::DoNotOptimize(data);
      FILfree(data);
    }
    benchmark::DoNotOptimize(flags);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(name);
}
BENCHMARK(BM_ResolveLoad)->DenseRange(0, 3);

// Baseline: the loose picture opened by its exact path, read and closed with stdio.
void BM_BaselineOpenRead(benchmark::State& state) {
  std::string path = (game().dir / "Graph" / "loose01.bmp").string();
  std::vector<uint8_t> buf(kMemberSize);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    size_t n = f ? std::fread(buf.data(), 1, buf.size(), f) : 0;
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineOpenRead);

// An 800x600 24-bit picture: gradients, flat areas and a little noise, as scene art compresses.
std::vector<uint8_t> picture() {
  std::vector<uint8_t> px(800 * 600 * 3);
  std::mt19937 rng(3);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint8_t* p = &px[(y * 800 + x) * 3];
      bool flat = (x / 100 + y / 100) % 3 == 0;
      uint8_t noise = (rng() % 8 == 0) ? static_cast<uint8_t>(rng() % 4) : 0;
      p[0] = flat ? 40 : static_cast<uint8_t>(x / 4 + noise);
      p[1] = flat ? 80 : static_cast<uint8_t>(y / 3 + noise);
      p[2] = flat ? 120 : static_cast<uint8_t>((x + y) / 6);
    }
  return px;
}

void BM_FbxDecode(benchmark::State& state) {
  static const std::vector<uint8_t> raw = picture();
  static const std::vector<uint8_t> file = FbxEncode(raw);
  std::vector<uint8_t> out(raw.size());
  for (auto _ : state) {
    int ok = FBXunpack(out.data(), out.size(), file.data(), file.size());
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  if (out != raw) state.SkipWithError("decoded picture differs");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(raw.size()));
  state.counters["ratio"] = static_cast<double>(file.size()) / static_cast<double>(raw.size());
}
BENCHMARK(BM_FbxDecode);

void BM_BaselineMemcpy(benchmark::State& state) {
  std::vector<uint8_t> in(800 * 600 * 3, 1), out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_BaselineMemcpy);

}  // namespace
