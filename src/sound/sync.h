#pragma once
// The decoder and notifier threads' synchronisation: a counting semaphore that reports its
// previous count, and a command queue whose poster waits until the command was handled.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class SndSemaphore {
 public:
  // Back to count free units of at most max; clears an interrupt.
  void reset(int32_t count, int32_t max);
  // Waits for one unit. 0 when interrupted or stopped instead.
  int acquire();
  // Adds one unit; returns the count before, or -1 when already at the maximum.
  int32_t release();
  // The current wait and every later one return 0 until the next reset (the writer's owner is
  // stopping: its stop command may come after the writer looked for it).
  void interrupt();
  // Every wait returns 0 until the next reset.
  void stop();
  int32_t count();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int32_t count_ = 0, max_ = 0;
  bool interrupted_ = false, stopped_ = false;
};

struct SndCommand {
  uint32_t id = 0;
  int32_t value = 0;
  uint64_t ticket = 0;  // 0: nobody waits for it
};

class SndCmdQueue {
 public:
  // Opens the queue for a new consumer (pending commands are dropped).
  void open();
  // Posts and waits until the consumer handled it; 0 when the queue is closed.
  int post(uint32_t id, int32_t value);
  // Posts without waiting; 0 when closed.
  int send(uint32_t id, int32_t value);
  // Takes the next command; block waits for one. 0 when none (or closed while waiting).
  int take(SndCommand* cmd, bool block);
  // Marks a taken command handled and wakes its poster.
  void done(const SndCommand& cmd);
  // Refuses further commands and wakes every waiting poster and consumer.
  void close();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<SndCommand> q_;
  uint64_t posted_ = 0, handled_ = 0;
  bool open_ = false;
};
