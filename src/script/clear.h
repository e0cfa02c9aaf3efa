#pragma once
// Clearing the big tables in the module resets. At process start the loader hands every table over
// zero-filled and untouched, so the first reset of the process leaves them alone: writing megabytes of
// zeros there would only fault in pages nothing has used yet. Every later reset clears them.
#include <cstdint>
#include <cstring>

// 1 only while the process's first module reset runs (set by the shell's entry, before anything ran).
extern uint32_t ScrProcessStart;

template <class T>
void SCRclearTable(T& table) {
  if (!ScrProcessStart) std::memset(&table, 0, sizeof table);
}
