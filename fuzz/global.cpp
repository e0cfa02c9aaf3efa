// The global data file reader on arbitrary file contents: refused or copied, never out of bounds.
#include <cstdint>
#include <cstring>

#include "save/save.h"
#include "script/global.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int names = (SAVreset(), 1);  // the default names and magics; nothing here changes them
  (void)names;
  SCRclearGlobals();  // all a run writes: the tables the file is read into
  const int ok = SAVparseGlobal(data, static_cast<uint32_t>(size > UINT32_MAX ? 0 : size));
  // A refused file leaves the defaults; an accepted one is the file's own tables.
  if (!ok && (SAVtestGblFlag(0) || SAVgetGblValue(0))) __builtin_trap();
  if (ok && std::memcmp(GlobalValues, data + offsetof(GlobalDataFile, values), sizeof GlobalValues))
    __builtin_trap();
  return 0;
}
