/*
 * Loads a whole resource into a vector, leaving it untouched on failure, and frees the layer's
 * buffer.
 */
#include "sound/resource.h"

#include "files/fileio.h"

int SNDloadResource(const char* name, std::vector<uint8_t>& out) {
  uint32_t size = 0;
  uint8_t* data = FILload(name, &size, 0, 0);
  if (!data) return 0;
  out.assign(data, data + size);
  FILfree(data);
  return 1;
}

int SNDresourceExists(const char* name) { return FILresourceExists(name); }
