#pragma once
// Resets the input module and drives it frame by frame through the platform's event entries.
#include <gtest/gtest.h>

#include "input/cursor.h"
#include "input/devices.h"
#include "input/state.h"
#include "platform/input.h"

enum : int32_t { K_ESC = 1, K_W = 17, K_RETURN = 28, K_LCTRL = 29, K_LSHIFT = 42, K_Z = 44, K_UP = 200,
                 K_LEFT = 203, K_RIGHT = 205, K_DOWN = 208, K_PGDN = 209 };

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DILhook = DILHooks{};  // a whole-engine run leaves its wiring behind
    CURhook = CURHooks{};
    DILreset();
    CURreset();
    DILinit(nullptr);
    PLTinputMouseMove(400, 300);
  }
  void TearDown() override {
    DILhook = DILHooks{};
    DILshutdown();
    DILreset();
    CURreset();
  }
  static void hold(std::initializer_list<int32_t> keys, int down = 1) {
    for (int32_t k : keys) PLTinputKey(k, down);
  }
  static const InputState& frame() {
    DILupdate();
    return DILstate;
  }
};
