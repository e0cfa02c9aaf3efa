/*
 * Keeps scripts and pictures in two maps keyed by lower-case name and serves them through the
 * reader and file hooks, so tests need no files on disk. The maps last for the whole process, so
 * entries stay until the matching clear call. The two run functions drive the interpreter directly
 * by setting its globals first.
 */
#include "support/script_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"

namespace {

std::map<std::string, std::string>& files() {
  static std::map<std::string, std::string> f;
  return f;
}

std::map<std::string, std::vector<uint8_t>>& pictures() {
  static std::map<std::string, std::vector<uint8_t>> p;
  return p;
}

std::string fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

}  // namespace

void MivoScriptFilesClear() { files().clear(); }

void MivoScriptFileAdd(const std::string& name, const std::string& text) { files()[fold(name)] = text; }

// The name goes to tried before the lookup, so a miss reports it too. The text is copied without a
// closing zero.
int MivoScriptFileRead(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  auto it = files().find(fold(name));
  if (it == files().end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return 1;
}

void MivoPicturesClear() { pictures().clear(); }

void MivoPictureAdd(const std::string& name, std::vector<uint8_t> bytes) { pictures()[fold(name)] = std::move(bytes); }

// The first hook yields the folded name, which the second looks up as it stands. The buffer comes
// from malloc because the third hook releases it with free.
const DXGLFileHooks MivoPictureFiles = {
    [](char* out, size_t size, const char* name) {
      if (!pictures().count(fold(name))) return 0;
      std::snprintf(out, size, "%s", fold(name).c_str());
      return 1;
    },
    [](const char* path, size_t* size) -> uint8_t* {
      auto it = pictures().find(path);
      if (it == pictures().end()) return nullptr;
      auto* b = static_cast<uint8_t*>(std::malloc(it->second.size()));
      std::memcpy(b, it->second.data(), it->second.size());
      *size = it->second.size();
      return b;
    },
    [](uint8_t* p) { std::free(p); }};

uint32_t MivoRunMainTask(const char* name) {
  const int32_t slot = SCRloadScript(name);
  EXPECT_GE(slot, 0) << name;
  // The run works on these globals, so the slot, task id and task cell are set before it starts.
  ScrCurSlot = slot;
  ScrCurTaskId = SCR_MAIN_TASK;
  ScrCurTask = CellTable[SCR_MAIN_TASK];
  ScrCurTask->scriptSlot = slot;
  uint32_t flags = 0;
  ScrResult = 0;
  SCRrunTask(0, &flags);
  SCRfreeSlot(slot);
  return flags;
}

void MivoRunCommand(const std::string& line) {
  const int32_t i = SCRfindCommand(line.c_str());
  ASSERT_NE(i, SCR_CMD_NONE) << line;
  const size_t n = line.find(' ');
  // For "Word args" the space is at 4 and the arguments start at 5; with no space this points at
  // the end of the line, giving empty arguments.
  ScrArgs a(line.c_str() + (n == std::string::npos ? line.size() : n + 1));
  ScrResult = 0;
  SCRcmdHandler(i)(a);
}
