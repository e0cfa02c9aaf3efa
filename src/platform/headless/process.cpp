// The headless doubles of the process calls: recorded, with a scripted answer.
#include "platform/internal.h"
#include "platform/process.h"

namespace {

struct HeadlessProcess {
  std::vector<std::string> opened;
  int answer = 1;
  int priority = 0;
};
HeadlessProcess g_proc;

}  // namespace

int PLTheadlessOpen(const char* path) {
  g_proc.opened.push_back(path);
  return g_proc.answer;
}

int PLTheadlessSetPriority(int high) {
  g_proc.priority = high;
  return 1;
}

const std::vector<std::string>& PLTheadlessOpened() { return g_proc.opened; }
void PLTheadlessOpenAnswer(int ok) { g_proc.answer = ok; }
int PLTheadlessPriority() { return g_proc.priority; }
void PLTheadlessProcessReset() { g_proc = HeadlessProcess{}; }
