#pragma once
// Small surfaces and calls of the effect slots for the effect tests.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "blit/blit.h"
#include "blit/prmtbl.h"
#include "compose/compose.h"
#include "display/display.h"
#include "display/surface.h"
#include "pixels.h"
#include "script/cell.h"

struct FxTest : ::testing::Test, SurfacePixels {
  Cell cell{};
  BltCellArgs args{};
  // The effects see c as the cell renderer hands it over (null: no cell being drawn).
  void UseCell(const Cell* c) {
    if (c) args = APPcellArgs(*c);
    BltCurArgs = c ? &args : nullptr;
  }
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    DXGLreset();
    BLTreset();
    TBLreset();
  }
  static void Fill(SurfId id, uint32_t v) {
    const DXGLSurf* s = DXGLgetSurf(id);
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) Put(id, x, y, v);
  }
  static std::vector<uint8_t> Bytes(SurfId id) {
    const DXGLSurf* s = DXGLgetSurf(id);
    const uint8_t* p = DXGLlockSurf(id, 1);
    return {p, p + s->imageBytes};
  }
  static void Randomise(SurfId id, std::mt19937& rng) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint8_t* p = DXGLlockSurf(id, 1);
    for (int i = 0; i < s->imageBytes; ++i) p[i] = uint8_t(rng());
  }
  // The call of an effect slot as the cell renderer makes it: prm[0] apart, prm[1..18] through the pointer.
  struct Args {
    DXGLRect dr{0, 0, 0, 0}, sr{0, 0, 0, 0};
    const DXGLRect* dc = nullptr;
    const DXGLRect* sc = nullptr;
    int32_t S[4] = {255, 255, 255, 255}, D[4] = {0, 0, 0, 0}, A[4] = {0, 0, 0, 0};
    int32_t prm[19] = {};
    uint32_t key = 0xFFFFFFFF;
  };
  static int32_t Run(BltFunc f, SurfId dst, SurfId src, const Args& a) {
    return f(dst, &a.dr, a.dc, a.D, src, &a.sr, a.sc, a.S, a.prm[0], 0, 0, a.prm + 1, a.A, 0, a.key);
  }
  // A slot past the table's end draws as the copy, as the dispatch does.
  static int32_t Slot(BltTableId t, uint32_t slot, SurfId dst, SurfId src, const Args& a) {
    const BltTableRef r = BltGetTable(t);
    return Run(slot < r.size ? r.slots[slot] : BltFastCopy, dst, src, a);
  }
};

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t x = 0) { return b | g << 8 | r << 16 | x << 24; }

// The four families with their table and pixel size.
struct FamilyCase {
  const char* name;
  BltTableId table;
  uint32_t bits;
  bool lane;
};
inline const FamilyCase kFamilies[] = {{"24", BltTableId::T24, 24, false},
                                        {"32", BltTableId::T32, 32, false},
                                        {"24M", BltTableId::T24MMX, 24, true},
                                        {"32M", BltTableId::T32MMX, 32, true}};
