// The SDL output under SDL's dummy driver, which discards what it gets: its thread sleeps while nothing
// plays, wakes for a play, and lets the device close whenever.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"

namespace {

using namespace std::chrono_literals;

// A few of the driver's 23 ms buffers.
constexpr auto kQuietSpell = 150ms;

class DummyAudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PLTuseHeadless(0);
    PLTaudioSelectHeadless(0);
    ASSERT_EQ(PLTaudioOpen(), 1);
  }
  void TearDown() override { PLTaudioClose(); }
};

// What the notification callback hands on, as a game's notifier thread would get it.
struct Reached {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> indices;

  static void Post(void* user, int index) {
    auto* r = static_cast<Reached*>(user);
    std::lock_guard<std::mutex> hold(r->lock);
    r->indices.push_back(index);
    r->changed.notify_all();
  }
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, 5s, [&] { return indices.size() >= n; });
  }
};

// 100 ms of a mono 16-bit tone at the device's usual rate.
int ShortTone() {
  const uint32_t frames = 4410;
  const int id = PLTaudioCreate({44100, 1, 16}, frames * 2);
  std::vector<int16_t> tone(frames);
  for (uint32_t i = 0; i < frames; ++i) tone[i] = int16_t(i % 64 < 32 ? 8000 : -8000);
  PLTaudioWrite(id, 0, tone.data(), frames * 2);
  return id;
}

bool WaitUntilStopped(int id) {
  for (int i = 0; i < 500; ++i) {
    int playing = 1;
    PLTaudioGetStatus(id, nullptr, &playing);
    if (!playing) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(DummyAudioDevice, NothingIsMixedWhileNothingPlays) {
  const int id = ShortTone();
  ASSERT_GE(id, 0);
  std::this_thread::sleep_for(kQuietSpell);
  EXPECT_EQ(PLTaudioFramesOut(), 0u);
}

TEST_F(DummyAudioDevice, APlayAfterAQuietSpellPlaysToItsEndAndAnnouncesEveryPosition) {
  const int id = ShortTone();
  ASSERT_GE(id, 0);
  Reached reached;
  const uint32_t offsets[] = {0, 4410, 4410 * 2 - 2};  // the start, the middle and the last frame
  ASSERT_EQ(PLTaudioSetNotify(id, offsets, 3, Reached::Post, &reached), 1);
  std::this_thread::sleep_for(kQuietSpell);

  ASSERT_EQ(PLTaudioPlay(id, 0), 1);
  ASSERT_TRUE(reached.WaitFor(3));
  ASSERT_TRUE(WaitUntilStopped(id));
  EXPECT_EQ(reached.indices, (std::vector<int>{0, 1, 2}));
  uint32_t cursor = 1;
  PLTaudioGetStatus(id, &cursor, nullptr);
  EXPECT_EQ(cursor, 0u);
  const uint64_t played = PLTaudioFramesOut();
  EXPECT_GE(played, 4410u);

  // Silent again: the thread goes back to sleep.
  std::this_thread::sleep_for(kQuietSpell);
  EXPECT_EQ(PLTaudioFramesOut(), played);
}

TEST_F(DummyAudioDevice, OpenCloseCyclesNeverHangAndLeaveTheThreadAsleep) {
  struct Case {
    bool play;
    std::chrono::milliseconds before;  // time given to the thread to reach its wait, or its sleep
  } cases[] = {{false, 0ms}, {false, 30ms}, {true, 0ms}, {true, 30ms}};
  for (const Case& c : cases) {
    for (int cycle = 0; cycle < 5; ++cycle) {
      PLTaudioClose();
      ASSERT_EQ(PLTaudioOpen(), 1);
      if (c.play) {
        const int id = ShortTone();
        ASSERT_GE(id, 0);
        ASSERT_EQ(PLTaudioPlay(id, 1), 1);
      }
      std::this_thread::sleep_for(c.before);
    }
  }
  PLTaudioClose();
  ASSERT_EQ(PLTaudioOpen(), 1);
  std::this_thread::sleep_for(kQuietSpell);
  EXPECT_EQ(PLTaudioFramesOut(), 0u);
}

}  // namespace
