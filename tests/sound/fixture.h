/*
 * Resets and reopens the audio layers around a test, with file loads answered from a map instead
 * of the disk. SetUp shuts down what an earlier test left, installs the load hooks, then opens the
 * device and after it the Ogg layer; TearDown closes them in the opposite order.
 */
#pragma once
// The sound tests' world: the headless mixer, an open device and an in-memory set of files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "sound/dsl.h"
#include "sound/oggchan.h"
#include "sound/oggstream.h"

namespace sndtest {

inline std::map<std::string, std::vector<uint8_t>>& files() {
  static std::map<std::string, std::vector<uint8_t>> f;
  return f;
}

// Folds ASCII letters only. Adding and looking up both pass through here, so bgm\TONE.ogg finds
// BGM\tone.ogg.
inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

inline int load(const char* name, std::vector<uint8_t>& out) {
  auto it = files().find(upper(name));
  if (it == files().end()) return 0;
  out = it->second;
  return 1;
}

inline int exists(const char* name) { return files().count(upper(name)) != 0; }

inline void addFile(const std::string& name, std::vector<uint8_t> bytes) { files()[upper(name)] = std::move(bytes); }

inline std::string tempPath(const std::string& leaf) {
  const char* dir = std::getenv("MIVO_BUILD_DIR");
  return std::string(dir ? dir : "/tmp") + "/sndtest_" + leaf;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OGGshutdown();
    DSLreset();
    files().clear();
    PLTaudioSelectHeadless(1, rate());
    PLTaudioClearMixed();
    DSLload = load;
    OggHost.load = load;
    OggHost.exists = exists;
    static int window;
    ASSERT_EQ(DSLcreate(&window, 2048), 1);
    ASSERT_EQ(OGGinit(), 1);
  }
  void TearDown() override {
    OGGshutdown();
    DSLreset();
    PLTaudioClearMixed();
  }
  // Read during SetUp, so a derived fixture can override it to change the mixing rate.
  virtual uint32_t rate() { return 44100; }
};

}  // namespace sndtest
