// Scripts and data files come through the file layer: the kind's candidates, then the whole file.
#include <cstdio>
#include <vector>

#include "files/fileio.h"
#include "files/resolve.h"
#include "script/hooks.h"

int SCRreadResource(const char* name, const char* kind, std::vector<char>& out, char* tried, size_t triedCap) {
  char path[FIL_DISK_PATH_MAX];
  if (!FILresolvePath(path, sizeof path, nullptr, name, kind, FIL_RESOLVE_DEFAULT)) {
    // The error names the first place looked in, where a user would put the file; stderr lists them all.
    FILreportMiss("SCRreadResource", name, tried, triedCap);
    return 0;
  }
  std::snprintf(tried, triedCap, "%s", path);
  return FILloadWhole(path, out);
}

ScrFileReader ScrReadFile = SCRreadResource;
