// Process calls: names resolved here, the rest handed to the chosen backend.
#include "platform/process.h"

#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/internal.h"

int PLTopenPath(const char* root, const char* name) {
  char path[4096];
  if (!name || !*name || !PLTmapName(root, name, path, sizeof path)) return 0;
  return PLTisHeadless() ? PLTheadlessOpen(path) : PLTposixOpen(path);
}

int PLTsetPriority(int high) { return PLTisHeadless() ? PLTheadlessSetPriority(high) : PLTposixSetPriority(high); }
