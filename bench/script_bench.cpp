// Interpreter throughput in ns per statement, beside Lua 5.4 running the same loop.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

std::map<std::string, std::string> gFiles;

int readMemory(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  auto it = gFiles.find(name);
  if (it == gFiles.end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return 1;
}

// Loads text as the main task's script; returns the offset at which the run starts.
uint32_t prepare(const std::string& text) {
  PLTuseHeadless(1);
  SCRreset();
  SCRunbindAll();
  SCRbindCommands();
  ScrReadFile = readMemory;
  gFiles["bench.vqs"] = text;
  SCRstartMain("bench.vqs");
  ScrCurTaskId = SCR_MAIN_TASK;
  ScrCurTask = CellTable[SCR_MAIN_TASK];
  ScrCurSlot = ScrCurTask->scriptSlot;
  return ScrCurTask->pc;
}

// Runs from pc until the task yields; `statements` is what one run executes.
void runScript(benchmark::State& state, const std::string& text, int64_t statements) {
  uint32_t pc = prepare(text);
  for (auto _ : state) {
    uint32_t flags;
    ScrCurTask->loopKey = 0;
    benchmark::DoNotOptimize(SCRrunTask(pc, &flags));
  }
  state.SetItemsProcessed(state.iterations() * statements);
  state.counters["ns/statement"] =
      benchmark::Counter(double(state.iterations() * statements), benchmark::Counter::kIsRate |
                                                                   benchmark::Counter::kInvert);
}

void BM_ScriptLoopIncrement(benchmark::State& state) {
  runScript(state, ":Start\n:Top\n@[1] = @[1] + 1;\nLoop 10000, \"Top\"\nWait 1\n", 20000);
}
BENCHMARK(BM_ScriptLoopIncrement)->Unit(benchmark::kMicrosecond);

void BM_LuaLoopIncrement(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "r = {0} function run() for i = 1, 10000 do r[1] = r[1] + 1 end end");
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_call(L, 0, 0);
  }
  lua_close(L);
  // The same count as the script: the body and the loop step of each pass.
  state.SetItemsProcessed(state.iterations() * 20000);
  state.counters["ns/statement"] = benchmark::Counter(double(state.iterations() * 20000),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaLoopIncrement)->Unit(benchmark::kMicrosecond);

void BM_ScriptRegFillDispatch(benchmark::State& state) {
  std::string body;
  for (int i = 0; i < 100; ++i) body += "RegFill " + std::to_string(100 + i) + ", 4, " + std::to_string(i) + "\n";
  runScript(state, ":Start\n:Top\n" + body + "Loop 100, \"Top\"\nWait 1\n", 100 * 101);
}
BENCHMARK(BM_ScriptRegFillDispatch)->Unit(benchmark::kMicrosecond);

void BM_ScriptNamedConstants(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "#define C" + std::to_string(i) + " " + std::to_string(i) + "\n";
  text += ":Start\n:Top\n@[1] = C7999 + C4000 - C1 + C7998;\nLoop 1000, \"Top\"\nWait 1\n";
  runScript(state, text, 2000);
}
BENCHMARK(BM_ScriptNamedConstants)->Unit(benchmark::kMicrosecond);

void BM_ScriptJumpToLastOf5000Labels(benchmark::State& state) {
  std::string text = ":Start\n:Top\nJump \"L4999\"\n";
  for (int i = 0; i < 5000; ++i) text += ":L" + std::to_string(i) + "\n";
  text += "Loop 1000, \"Top\"\nWait 1\n";
  runScript(state, text, 2000);
}
BENCHMARK(BM_ScriptJumpToLastOf5000Labels)->Unit(benchmark::kMicrosecond);

}  // namespace
