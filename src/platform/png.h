#pragma once
// PNG pictures decoded from memory (cursor frames may be stored as PNG).
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a PNG of at most maxSide pixels a side into 0xAARRGGBB pixels, rows top down.
// 0 (nothing written) for a file that does not decode or is too large.
int PLTdecodePng(const uint8_t* data, size_t size, int32_t maxSide, std::vector<uint32_t>* argb, int32_t* width,
                 int32_t* height);
