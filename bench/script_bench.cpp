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

// Lua runs the same work from a string; items are counted as the script's statements.
void runLua(benchmark::State& state, const char* chunk, int64_t statements) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, chunk) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_call(L, 0, 0);
  }
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * statements);
  state.counters["ns/statement"] = benchmark::Counter(double(state.iterations() * statements),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The table is a local of the chunk (an upvalue of run), as a Lua program would keep its state.
void BM_LuaLoopIncrement(benchmark::State& state) {
  runLua(state, "local r = {0} function run() for i = 1, 10000 do r[1] = r[1] + 1 end end", 20000);
}
BENCHMARK(BM_LuaLoopIncrement)->Unit(benchmark::kMicrosecond);

// A realistic pass: register commands, a Calc-heavy assignment, a compound If and a counter.
const char kMixScript[] =
    ":Start\n:Top\n"
    "RegFill 100, 4, @[1]\n"
    "RegCopy 200, 100, 4\n"
    "@[2] = (@[1] * 3 + @[100] / 2) % 7 - (@[3] << 2) ^ 5 & 255;\n"
    "If @[1] > 5 && @[2] != 3 || @[4] == 0, \"Skip\"\n"
    "@[4] = @[4] + 1;\n"
    ":Skip\n"
    "@[1] = @[1] + 1;\n"
    "Loop 1000, \"Top\"\n"
    "Wait 1\n";
constexpr int64_t kMixStatements = 1000 * 8;  // the pass's seven statements and label line, counted alike

void BM_ScriptMix(benchmark::State& state) {
  runScript(state, kMixScript, kMixStatements);
}
BENCHMARK(BM_ScriptMix)->Unit(benchmark::kMicrosecond);

void BM_LuaMix(benchmark::State& state) {
  runLua(state,
         "local r = {} for i = 0, 4049 do r[i] = 0 end\n"
         "function run() for i = 1, 1000 do\n"
         "  for k = 0, 3 do r[100 + k] = r[1] end\n"
         "  for k = 0, 3 do r[200 + k] = r[100 + k] end\n"
         "  r[2] = ((r[1] * 3 + r[100] // 2) % 7 - (r[3] << 2)) ~ (5 & 255)\n"
         "  if not ((r[1] > 5 and r[2] ~= 3) or r[4] == 0) then r[4] = r[4] + 1 end\n"
         "  r[1] = r[1] + 1\n"
         "end end",
         kMixStatements);
}
BENCHMARK(BM_LuaMix)->Unit(benchmark::kMicrosecond);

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

// A jump to the last of n labels, taken with a loop: the time per pass must not grow with n.
void BM_ScriptJumpToLastLabel(benchmark::State& state) {
  std::string text = ":Start\n:Top\nJump \"L" + std::to_string(state.range(0) - 1) + "\"\n";
  for (int64_t i = 0; i < state.range(0); ++i) text += ":L" + std::to_string(i) + "\n";
  text += "Loop 1000, \"Top\"\nWait 1\n";
  runScript(state, text, 2000);
}
BENCHMARK(BM_ScriptJumpToLastLabel)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
