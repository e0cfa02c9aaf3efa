#pragma once
// The single-instance lock: a lock file in $XDG_RUNTIME_DIR (else the temporary folder), held until exit.
// Returns 1 when this process now holds the lock named name, 0 when another process holds it.
int PLTlockInstance(const char* name);
// 1 while this process holds the lock (0 also when the lock file could not be opened).
int PLTholdsInstanceLock();
// Lets go of the lock this process holds (tests that start the engine more than once in one process).
void PLTunlockInstance();
