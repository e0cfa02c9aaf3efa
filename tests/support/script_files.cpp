#include "support/script_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "script/cache.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"

namespace {

std::map<std::string, std::string>& files() {
  static std::map<std::string, std::string> f;
  return f;
}

std::string fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

}  // namespace

void MivoScriptFilesClear() { files().clear(); }

void MivoScriptFileAdd(const std::string& name, const std::string& text) { files()[fold(name)] = text; }

int MivoScriptFileRead(const char* name, const char*, std::vector<char>& out, char* tried, size_t cap) {
  std::snprintf(tried, cap, "%s", name);
  auto it = files().find(fold(name));
  if (it == files().end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return 1;
}

uint32_t MivoRunMainTask(const char* name) {
  const int32_t slot = SCRloadScript(name);
  EXPECT_GE(slot, 0) << name;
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
  ScrArgs a(line.c_str() + (n == std::string::npos ? line.size() : n + 1));
  ScrResult = 0;
  SCRcmdHandler(i)(a);
}
