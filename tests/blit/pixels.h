#pragma once
// Surfaces made at a chosen pixel size and read or written pixel by pixel, for the blitter tests.
#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "display/surface.h"

struct SurfacePixels {
  static void Make(SurfId id, int32_t w, int32_t h, uint32_t bits = 32) {
    DXGLDisplayFormat.bits = bits;
    ASSERT_EQ(DXGLcreateSurf(id, w, h, 0), 1);
    DXGLDisplayFormat.bits = 32;
  }
  static uint32_t Get(SurfId id, int32_t x, int32_t y) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint32_t v = 0;
    std::memcpy(&v, DXGLlockSurf(id, 1) + y * s->pitch + x * s->bytesPerPixel, s->bytesPerPixel);
    return v;
  }
  static void Put(SurfId id, int32_t x, int32_t y, uint32_t v) {
    const DXGLSurf* s = DXGLgetSurf(id);
    std::memcpy(DXGLlockSurf(id, 1) + y * s->pitch + x * s->bytesPerPixel, &v, s->bytesPerPixel);
  }
};
