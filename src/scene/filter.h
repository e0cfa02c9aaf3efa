#pragma once
// The tone-curve colour filter: one surface copied into another through three piecewise-linear curves,
// mixed with the unfiltered picture by a strength.
#include <cstdint>

#include "script/command.h"

enum : int32_t { IMG_CURVE_WORDS = 12, IMG_FILTER_CHANNEL = 0, IMG_FILTER_LUMINANCE = 1 };

// The curve is three groups {p, a, b, e}: 0..p maps a..b, p..255 maps b..e.
int32_t IMGcurve(const int32_t* group, int32_t v);
// Mode 0 filters each byte by its group (byte 0 by group 0); mode 1 puts the byte average through the
// groups (byte 2 by group 0). The strength (0..255) mixes the curve's value with the unfiltered byte;
// other modes change no pixel. A filter of a registered surface onto itself goes into its rebuild log.
// 0 when either surface does not exist.
int IMGcolFilter(int32_t dst, int32_t src, int32_t strength, int32_t mode, const int32_t* curve);

void SCRcomColFilter(ScrArgs& a);
