#include "support/script_files.h"

#include <cstdio>
#include <map>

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
