#pragma once
// Other programs and the scheduling of our own process.
#include <cstdint>
#include <string>
#include <vector>

// Opens an existing file or folder under root (a CP932 name resolved as platform/files.h resolves names, so
// nothing outside root is reached) with the desktop's handler, and waits until the handler is done: the
// native path is the one argument of `xdg-open`, which runs without a shell in the file's own folder.
// 1 when the handler ran and reported success; 0 when the name is refused or missing or the handler failed.
int PLTopenPath(const char* root, const char* name);

// 1: the process and its main thread as urgent as the system lets us; 0: back to normal. 1 when allowed.
int PLTsetPriority(int high);

// Headless doubles: the native paths PLTopenPath was asked to open, the answer it gives (1 at reset) and the
// priority set last (0 at reset). PLTheadlessReset resets them too.
const std::vector<std::string>& PLTheadlessOpened();
void PLTheadlessOpenAnswer(int ok);
int PLTheadlessPriority();
void PLTheadlessProcessReset();
