// The quit note the signal handlers set, and their installation by backend.
#include "platform/signals.h"

#include <atomic>

#include "platform/backend.h"
#include "platform/internal.h"

namespace {
// Written from a signal handler, read by the main thread (and by tests from other threads).
std::atomic<int> g_quitSignalled{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
}  // namespace

void PLTcatchQuitSignals() {
  if (PLTisHeadless()) return;
  PLTsdlLeaveSignals();
  PLTposixCatchQuitSignals();
}

int PLTquitSignalled() { return g_quitSignalled.load(std::memory_order_relaxed); }
void PLTraiseQuitSignal(int on) { g_quitSignalled.store(on != 0, std::memory_order_relaxed); }
