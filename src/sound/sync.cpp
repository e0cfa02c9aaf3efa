/*
 * Implements a counting semaphore and a command queue, each guarding its state with one mutex and
 * one condition variable. A poster draws the next ticket, queues its command and sleeps; the
 * consumer calls take(), acts, then calls done(), which raises the handled mark to that ticket and
 * wakes the poster. The queue accepts nothing before open(), and close() frees the sleepers on
 * both sides.
 */
#include "sound/sync.h"

void SndSemaphore::reset(int32_t count, int32_t max) {
  std::lock_guard<std::mutex> hold(m_);
  count_ = count;
  max_ = max;
  interrupted_ = stopped_ = false;
  cv_.notify_all();
}

int SndSemaphore::acquire() {
  std::unique_lock<std::mutex> hold(m_);
  cv_.wait(hold, [&] { return count_ > 0 || interrupted_ || stopped_; });
  // A stop or interrupt wins even while units are left, and consumes none.
  if (stopped_ || interrupted_) return 0;
  --count_;
  return 1;
}

int32_t SndSemaphore::release() {
  std::lock_guard<std::mutex> hold(m_);
  if (count_ >= max_) return -1;
  int32_t before = count_++;
  cv_.notify_one();
  return before;
}

void SndSemaphore::interrupt() {
  std::lock_guard<std::mutex> hold(m_);
  interrupted_ = true;
  cv_.notify_all();
}

void SndSemaphore::stop() {
  std::lock_guard<std::mutex> hold(m_);
  stopped_ = true;
  cv_.notify_all();
}

int32_t SndSemaphore::count() {
  std::lock_guard<std::mutex> hold(m_);
  return count_;
}

void SndCmdQueue::open() {
  std::lock_guard<std::mutex> hold(m_);
  q_.clear();
  // Ticket numbers run on across openings, so the mark catches up to cover the dropped commands.
  handled_ = posted_;
  open_ = true;
}

int SndCmdQueue::post(uint32_t id, int32_t value) {
  std::unique_lock<std::mutex> hold(m_);
  if (!open_) return 0;
  uint64_t ticket = ++posted_;
  q_.push_back(SndCommand{id, value, ticket});
  cv_.notify_all();
  cv_.wait(hold, [&] { return handled_ >= ticket || !open_; });
  // Also reached when close() ends the wait, so 1 means accepted, not necessarily handled.
  return 1;
}

int SndCmdQueue::send(uint32_t id, int32_t value) {
  std::lock_guard<std::mutex> hold(m_);
  if (!open_) return 0;
  q_.push_back(SndCommand{id, value, 0});
  cv_.notify_all();
  return 1;
}

int SndCmdQueue::take(SndCommand* cmd, bool block) {
  std::unique_lock<std::mutex> hold(m_);
  if (block) cv_.wait(hold, [&] { return !q_.empty() || !open_; });
  // Commands queued before close() can still be taken afterwards.
  if (q_.empty()) return 0;
  *cmd = q_.front();
  q_.pop_front();
  return 1;
}

void SndCmdQueue::done(const SndCommand& cmd) {
  if (!cmd.ticket) return;
  std::lock_guard<std::mutex> hold(m_);
  if (cmd.ticket > handled_) handled_ = cmd.ticket;
  cv_.notify_all();
}

void SndCmdQueue::close() {
  std::lock_guard<std::mutex> hold(m_);
  open_ = false;
  cv_.notify_all();
}
