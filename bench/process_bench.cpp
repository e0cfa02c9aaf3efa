// The real binary as a child process under SDL's dummy drivers: start-up to the first presented frame
// (against spawning /bin/true) and the CPU a game uses while it runs (a script that only waits, and the
// demo). The binary is MIVO_BUILD_DIR/mivo, or "mivo" beside the benchmark.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"
#include "save/save.h"
#include "support/fpk_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Binary() {
  const char* build = std::getenv("MIVO_BUILD_DIR");
  if (build && *build) return std::string(build) + "/mivo";
  return (fs::read_symlink("/proc/self/exe").parent_path() / "mivo").string();
}

fs::path TempDir(const char* what) {
  const fs::path dir = fs::temp_directory_path() / ("mivo-" + std::string(what) + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

void Save(const fs::path& p, const std::vector<uint8_t>& data) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

const char kWaitLoop[] = ":start\n\tWait 1\n\tJump \"start\"\n";

// A game whose boot script only waits; with packs, the 14 packs the engine mounts, 10,000 members each.
fs::path WaitingGame(bool packs) {
  const fs::path dir = TempDir(packs ? "startup-packs" : "startup");
  std::ofstream(dir / "system.vqs") << kWaitLoop;
  if (!packs) return dir;
  static const char* const names[] = {"Mivo_AD9.fpk", "Mivo_AD8.fpk", "Mivo_AD7.fpk", "Mivo_AD6.fpk", "Mivo_AD5.fpk",
                                      "Mivo_AD4.fpk", "Mivo_AD3.fpk", "Mivo_AD2.fpk", "Mivo_AD1.fpk", "Mivo_Sys.fpk",
                                      "Mivo_Grp.fpk", "Mivo_Snd.fpk", "Mivo_Voc.fpk", "Mivo_Bgm.fpk"};
  const std::vector<uint8_t> member(64, 0x5A);
  int p = 0;
  for (const char* pack : names) {
    std::vector<FpkMember> members;
    members.reserve(10000);
    for (int m = 0; m < 10000; ++m) {
      char name[16];
      std::snprintf(name, sizeof name, "k%02d%05d.BMP", p, m);
      members.push_back({name, member});
    }
    Save(dir / pack, FpkBuild(members, {"Graph\\"}));
    ++p;
  }
  return dir;
}

// A child in folder cwd with the dummy drivers; with saveFrames, SDL writes each presented frame to the
// current folder, which the engine makes the game folder.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& cwd, bool saveFrames) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_", 4) && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16)) env.emplace_back(*e);
  env.emplace_back("SDL_VIDEODRIVER=dummy");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  env.emplace_back("XDG_RUNTIME_DIR=" + cwd.string());  // the single-instance lock of each run
  if (saveFrames) env.emplace_back("SDL_VIDEO_DUMMY_SAVE_FRAMES=1");
  std::vector<char*> a, e;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  e.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data())) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Waits until n frame files were created in the watched folder; false when the child ended first.
bool WaitFrames(int watch, int n, pid_t pid) {
  int seen = 0;
  alignas(inotify_event) char buf[4096];
  while (seen < n) {
    const ssize_t got = read(watch, buf, sizeof buf);
    if (got <= 0) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      continue;
    }
    for (char* p = buf; p < buf + got;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(p);
      if (ev->len && std::strstr(ev->name, ".bmp")) ++seen;
      p += sizeof(inotify_event) + ev->len;
    }
  }
  return true;
}

void Clean(const fs::path& dir) {
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".bmp") fs::remove(f.path());
}

// The dummy driver shows the black window once before the engine presents its first frame.
constexpr int kFirstEngineFrame = 2;

void BM_StartupToFirstFrame(benchmark::State& state) {
  const fs::path game = WaitingGame(state.range(0) != 0);
  const fs::path run = TempDir("startup-run");
  const std::string bin = Binary();
  for (auto _ : state) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch, game.c_str(), IN_CREATE);
    const auto t0 = Clock::now();
    const pid_t pid = Spawn({bin, game.string()}, run, true);
    const bool ok = pid > 0 && WaitFrames(watch, kFirstEngineFrame, pid);
    const auto t1 = Clock::now();
    close(watch);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    Clean(game);
    if (!ok) {
      state.SkipWithError("the child presented no frame");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  fs::remove_all(game);
  fs::remove_all(run);
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SpawnTrueBaseline(benchmark::State& state) {
  const fs::path run = TempDir("true");
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const pid_t pid = Spawn({"/bin/true"}, run, false);
    if (pid > 0) waitpid(pid, nullptr, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  fs::remove_all(run);
}
BENCHMARK(BM_SpawnTrueBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// CPU time of every thread of pid so far, from the scheduler's nanosecond accounts.
double CpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  DIR* d = opendir(tasks.c_str());
  if (!d) return total;
  while (dirent* t = readdir(d)) {
    if (t->d_name[0] == '.') continue;
    std::ifstream f(tasks + "/" + t->d_name + "/schedstat");
    double ns = 0;
    if (f >> ns) total += ns * 1e-9;
  }
  closedir(d);
  return total;
}

// The demo in a fresh folder; windowed, with global data that turns full screen off (the frame is then
// shown 1:1; on the first start the engine takes the dummy driver's whole 1024x768 desktop).
fs::path Demo(bool windowed) {
  const fs::path game = TempDir("demo");
  fs::copy(MIVO_SOURCE_DIR "/demo", game, fs::copy_options::recursive);
  if (windowed) {
    SAVreset();
    FILsetProgramDir(game.c_str());
    FILsetPackKeyMode(FIL_KEY_GIVEN);  // the keys the engine reads it with
    FILmakePackKey(FILstartupKeyValue);
    FILsetSaveKeyMode(FIL_KEY_CLOCK);
    GblRewrite = 1;
    SAVsetGblFlag(104);
    SAVsetGblValue(8, 2);
    SAVsetGblValue(9, 1);
    if (!SAVwriteGlobal()) std::fprintf(stderr, "BM_GameCpu : the demo's global data was not written\n");
    SAVreset();
  }
  return game;
}

// Arguments: 0 the waiting game, 1 the demo full screen, 2 the demo windowed. The child runs 1.5 s to get
// past start-up, then its CPU time is taken over 5 s of play (the counter cpu_pct, per cent of one core).
// The whole run's getrusage is reported beside it (rusage_pct, start-up included).
void BM_GameCpu(benchmark::State& state) {
  const int what = int(state.range(0));
  const fs::path game = what ? Demo(what == 2) : WaitingGame(false);
  const fs::path run = TempDir("cpu-run");
  constexpr double kWarm = 1.5, kSpan = 5.0;
  double pct = 0, whole = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const pid_t pid = Spawn({Binary(), game.string()}, run, false);
    if (pid <= 0) {
      state.SkipWithError("no child");
      break;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarm));
    const double c0 = CpuSeconds(pid);
    const auto w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSpan));
    const double c1 = CpuSeconds(pid);
    const double span = std::chrono::duration<double>(Clock::now() - w0).count();
    kill(pid, SIGKILL);
    rusage ru{};
    int status = 0;
    wait4(pid, &status, 0, &ru);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double used = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    pct = 100 * (c1 - c0) / span;
    whole = 100 * used / wall;
    state.SetIterationTime(span);
  }
  state.counters["cpu_pct"] = pct;
  state.counters["rusage_pct"] = whole;
  fs::remove_all(game);
  fs::remove_all(run);
}
BENCHMARK(BM_GameCpu)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
