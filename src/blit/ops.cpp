// Slots 1 to 15 of every family, each an instance of one geometry and one kernel.
#include "blit/ops.h"

#include "blit/geometry.h"

using namespace blit;

namespace {

// The one signature that slot functions share, as a macro so that the templates below cannot drift
// apart. Unnamed parameters are ignored by these slots; srcClip is marked because the zooms take
// it but never apply it.
#define BLT_ARGS                                                                                           \
  SurfId dst, const DXGLRect *dstRect, const DXGLRect *dstClip, const int32_t *dstFactors, SurfId src,      \
      const DXGLRect *srcRect, [[maybe_unused]] const DXGLRect *srcClip, const int32_t *srcFactors, int32_t, int32_t, int32_t, \
      const int32_t *, const int32_t *add, int32_t, uint32_t key

// Slot 1: the platform's keyed copy while the formats agree, else the software loop.
template <class F>
int32_t Key(BLT_ARGS) {
  // A 24-bit pixel loads with a zero top byte and Op::Key compares all 32 bits, so in that family
  // a key with its top byte set matches nothing.
  if (DXGLFormatDiff) return Unscaled<F, Op::Key>(dst, dstRect, dstClip, dstFactors, src, srcRect, srcClip, srcFactors, add, key);
  return PlatformCopy(dst, dstRect, dstClip, src, srcRect, srcClip, key);
}

// Slots 2 to 7. Only the lane 32-bit family hands them to the quad path.
template <class F, Op op>
int32_t Flat(BLT_ARGS) {
  // The family tests come first and are constants, so the other three families never call
  // HandsOff.
  if (F::Lane && F::Bpp == 4 && HandsOff(dst, src, srcFactors, Keyed(op))) return 1;
  // Null factors count as 255, which Half turns into 128, leaving a byte unchanged after the shift
  // by seven. Blend example: source 200 with factor 128 gives 200 * 64 >> 7 = 100, destination 100
  // with factor 127 gives 50, so 150 is stored before any add colour.
  return Unscaled<F, op>(dst, dstRect, dstClip, dstFactors, src, srcRect, srcClip, srcFactors, add, key);
}

// Slots 8 and 9: the platform's stretch (with its key while the formats agree).
template <class F, bool keyed>
int32_t Stretch(BLT_ARGS) {
  // An empty or reversed destination draws nothing and still returns 1; the platform path below
  // has no other test for it.
  if (!dstRect || !srcRect || dstRect->right <= dstRect->left || dstRect->bottom <= dstRect->top) return 1;
  if (keyed && DXGLFormatDiff) return Zoom<F, Op::Key>(dst, dstRect, dstClip, dstFactors, src, srcRect, srcFactors, add, key);
  DXGLSurf* s = DXGLgetSurf(src);
  DXGLSurf* d = DXGLgetSurf(dst);
  if (!s || !d || !s->surface || !d->surface) return 1;
  // Mode 0 as in PlatformCopy, since no pixel pointer is needed here; the software loops lock with
  // 1 and write through the result.
  DXGLlockSurf(src, 0);
  DXGLlockSurf(dst, 0);
  // The rectangles go over unclipped, with dstClip beside them. The unkeyed slot ignores the
  // caller's key.
  PLTsurfStretch(d->surface, dstRect, dstClip, s->surface, srcRect, keyed ? key : PLT_NO_KEY);
  return 1;
}

// Slots 10 to 15.
template <class F, Op op>
int32_t Scaled(BLT_ARGS) {
  if (!dstRect || dstRect->right <= dstRect->left || dstRect->bottom <= dstRect->top) return 1;
  // Unlike Flat, this asks for every family. A null srcRect is left for Zoom to refuse.
  if (HandsOff(dst, src, srcFactors, Keyed(op))) return 1;
  return Zoom<F, op>(dst, dstRect, dstClip, dstFactors, src, srcRect, srcFactors, add, key);
}

#undef BLT_ARGS

}  // namespace

// Plain functions around the templates, which have internal linkage, so that the tables can name
// them.
#define MIVO_BLT_DEF(name, impl)                                                                          \
  int32_t name(SurfId a1, const DXGLRect* a2, const DXGLRect* a3, const int32_t* a4, SurfId a5,          \
               const DXGLRect* a6, const DXGLRect* a7, const int32_t* a8, int32_t a9, int32_t a10,       \
               int32_t a11, const int32_t* a12, const int32_t* a13, int32_t a14, uint32_t a15) {         \
    return impl(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);                       \
  }
// The parentheses around impl keep the comma of its template arguments from splitting the macro
// call; __VA_OPT__ drops that comma for Key, which takes only a family.
#define MIVO_BLT_FAMILIES(name, impl, ...)                                                                \
  MIVO_BLT_DEF(name##24, (impl<Fam24 __VA_OPT__(, ) __VA_ARGS__>))                                       \
  MIVO_BLT_DEF(name##32, (impl<Fam32 __VA_OPT__(, ) __VA_ARGS__>))                                       \
  MIVO_BLT_DEF(name##24M, (impl<Fam24M __VA_OPT__(, ) __VA_ARGS__>))                                     \
  MIVO_BLT_DEF(name##32M, (impl<Fam32M __VA_OPT__(, ) __VA_ARGS__>))

// Eleven names fill fifteen slots of a table, as blends appear twice: BltBlend serves slots 2 and
// 6, BltZoomBlend 10 and 14.
MIVO_BLT_FAMILIES(BltKey, Key)
MIVO_BLT_FAMILIES(BltTone, Flat, Op::Tone)
MIVO_BLT_FAMILIES(BltToneKey, Flat, Op::ToneKey)
MIVO_BLT_FAMILIES(BltBlend, Flat, Op::Blend)
MIVO_BLT_FAMILIES(BltBlendKey, Flat, Op::BlendKey)
MIVO_BLT_FAMILIES(BltZoom, Stretch, false)
MIVO_BLT_FAMILIES(BltZoomKey, Stretch, true)
MIVO_BLT_FAMILIES(BltZoomBlend, Scaled, Op::Blend)
MIVO_BLT_FAMILIES(BltZoomBlendKey, Scaled, Op::BlendKey)
MIVO_BLT_FAMILIES(BltZoomTone, Scaled, Op::Tone)
MIVO_BLT_FAMILIES(BltZoomToneKey, Scaled, Op::ToneKey)
