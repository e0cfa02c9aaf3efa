#include <signal.h>

#include <cstdio>
#include <initializer_list>

#include "platform/internal.h"
#include "platform/signals.h"

namespace {

void NoteQuit(int) { PLTraiseQuitSignal(1); }

}  // namespace

void PLTposixCatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = NoteQuit;
  sigemptyset(&action.sa_mask);
  // Calls in progress go on; the handler's first run puts the default back, so a second signal ends the
  // process even when the close path does not come.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT})
    if (sigaction(sig, &action, nullptr) != 0) std::fprintf(stderr, "PLTcatchQuitSignals : cannot catch signal %d\n", sig);
}
