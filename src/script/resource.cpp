// Scripts and data files come through the file layer: the kind's candidates, then the whole file.
#include <cstdio>
#include <vector>

#include "files/fileio.h"
#include "files/resolve.h"
#include "script/hooks.h"

int SCRreadResource(const char* name, const char* kind, std::vector<char>& out, char* tried, size_t triedCap) {
  char path[FIL_DISK_PATH_MAX];
  int found = FILresolvePath(path, sizeof path, nullptr, name, kind, FIL_RESOLVE_DEFAULT);
  std::snprintf(tried, triedCap, "%s", path);
  return found && FILloadWhole(path, out);
}

ScrFileReader ScrReadFile = SCRreadResource;
