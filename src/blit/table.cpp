// The six blitter tables, their selection, and the two blitters of this file: the empty one and the copy.
#include <array>

#include "blit/geometry.h"
#include "blit/effects.h"
#include "blit/ops.h"
#include "blit/prmtbl.h"

Cell* BltCurCell;
const BltCellArgs* BltCurArgs;
BltTableRef BltTable;

int32_t BltNull(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*, const DXGLRect*,
                const int32_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*, int32_t, uint32_t) {
  return 0;
}

int32_t BltFastCopy(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, const int32_t*, SurfId src,
                    const DXGLRect* srcRect, const DXGLRect* srcClip, const int32_t*, int32_t, int32_t, int32_t,
                    const int32_t*, const int32_t*, int32_t, uint32_t) {
  return blit::PlatformCopy(dst, dstRect, dstClip, src, srcRect, srcClip, PLT_NO_KEY);
}

namespace {

// Slots 16 to 31 and the unassigned effect slots draw as a plain copy.
constexpr BltFunc C = BltFastCopy;

#define MIVO_SLOTS_0_15(f)                                                                                       \
  BltFastCopy, BltKey##f, BltBlend##f, BltBlendKey##f, BltTone##f, BltToneKey##f, BltBlend##f, BltBlendKey##f,   \
      BltZoom##f, BltZoomKey##f, BltZoomBlend##f, BltZoomBlendKey##f, BltZoomTone##f, BltZoomToneKey##f,         \
      BltZoomBlend##f, BltZoomBlendKey##f
#define MIVO_UNASSIGNED_16 C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C
// Slots 32 to 55, the effects: 32 fill, 33 wave, 34 alpha map, 35 rotate, 36 and 37 coordinate maps, 38 band,
// 39 band list, 40 and 41 planes, 42 to 48 unassigned (the copy), 49 half average, 50 scatter, 51 palette map,
// 52 mosaic (no lane member: mosaic is the plain one of the pixel size), 53 mesh, 54 raster, 55 smear.
#define MIVO_EFFECTS_32_55(f, mosaic)                                                                     \
  BltFill##f, BltWave##f, BltAlphaMap##f, BltRotate##f, BltCoordMap##f, BltCoordMap2_##f, BltBand##f,       \
      BltBandList,                                                                   /* 32-39 */           \
      BltPlane##f, BltPlane2_##f, C, C, C, C, C, C,                                  /* 40-47 */           \
      C, BltHalfAvg##f, BltScatter##f, BltPalMap##f, BltMosaic##mosaic, BltMesh##f, BltRaster##f, BltSmear##f

template <size_t N>
constexpr std::array<BltFunc, N> AllNull() {
  std::array<BltFunc, N> t{};
  for (auto& f : t) f = BltNull;
  return t;
}

constexpr std::array<BltFunc, 53> kTable16 = AllNull<53>();
constexpr std::array<BltFunc, 56> kTable24 = {MIVO_SLOTS_0_15(24), MIVO_UNASSIGNED_16, MIVO_EFFECTS_32_55(24, 24)};
constexpr std::array<BltFunc, 56> kTable32 = {MIVO_SLOTS_0_15(32), MIVO_UNASSIGNED_16, MIVO_EFFECTS_32_55(32, 32)};
constexpr std::array<BltFunc, 56> kTable24M = {MIVO_SLOTS_0_15(24M), MIVO_UNASSIGNED_16, MIVO_EFFECTS_32_55(24M, 24)};
// Slots 56 to 71 of the lane 32-bit table: 56 refraction, 66 rule mask, the others unassigned.
constexpr std::array<BltFunc, 72> kTable32M = {MIVO_SLOTS_0_15(32M), MIVO_UNASSIGNED_16, MIVO_EFFECTS_32_55(32M, 32),
                                               BltRefract32M, C, C, C, C, C, C, C, C, C, BltRuleMask32M, C, C, C,
                                               C, C};

#undef MIVO_EFFECTS_32_55
#undef MIVO_UNASSIGNED_16
#undef MIVO_SLOTS_0_15

template <size_t N>
BltTableRef Ref(const std::array<BltFunc, N>& t, BltTableId id) {
  return {t.data(), static_cast<uint32_t>(N), id};
}

}  // namespace

BltTableRef BltGetTable(BltTableId id) {
  switch (id) {
    case BltTableId::T16: return Ref(kTable16, id);
    case BltTableId::T24: return Ref(kTable24, id);
    case BltTableId::T16MMX: return Ref(kTable16, id);
    case BltTableId::T24MMX: return Ref(kTable24M, id);
    case BltTableId::T32MMX: return Ref(kTable32M, id);
    case BltTableId::T32: break;
  }
  return Ref(kTable32, BltTableId::T32);
}

void BltUseTable(BltTableId id) { BltTable = BltGetTable(id); }

void BltSelectTable() {
  const uint32_t bits = DXGLDisplayFormat.bits;
  if (CpuHasMMX())
    BltUseTable(bits == 16 ? BltTableId::T16MMX : bits == 24 ? BltTableId::T24MMX : BltTableId::T32MMX);
  else
    BltUseTable(bits == 16 ? BltTableId::T16 : bits == 24 ? BltTableId::T24 : BltTableId::T32);
}

BltFunc BltSlotFunc(uint32_t slot) {
  if (!BltTable.slots) BltUseTable(BltTableId::T32);
  if (slot < BltTable.size) return BltTable.slots[slot];
  const bool empty = BltTable.id == BltTableId::T16 || BltTable.id == BltTableId::T16MMX;
  return empty ? BltNull : BltFastCopy;
}

int CpuHasMMX() {
#if defined(__x86_64__)
  return 1;  // every x86-64 processor has MMX and SSE2
#else
  return 0;
#endif
}

void DdaStepInit(DdaStep* s, int64_t n, int32_t d) {
  *s = {};
  if (d <= 0 || n == 0) return;
  s->sign = n < 0 ? -1 : 1;
  const int64_t mag = n < 0 ? -n : n;
  s->whole = static_cast<int32_t>(mag / d) * s->sign;
  s->fraction = static_cast<uint32_t>(((mag % d) * 65536 + d - 1) / d);
}

void BLTreset() {
  BltUseTable(BltTableId::T32);
  BltCurCell = nullptr;
  BltCurArgs = nullptr;
  TBLreset();
}
