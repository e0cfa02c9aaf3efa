#pragma once
// The effects whose lane families run vector rows; their scalar twins (Fam24M::Scalar, Fam32M::Scalar) are
// instantiated too, as the oracle of the vector code.
#include "blit/fx_common.h"

namespace blit {
template <class F>
int32_t Wave(MIVO_FX_ARGS);
template <class F>
int32_t Smear(MIVO_FX_ARGS);
}  // namespace blit
