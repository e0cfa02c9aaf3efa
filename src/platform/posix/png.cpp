/*
 * Decodes through libpng's simplified interface in two steps, header first and pixels second, and
 * sets the outputs only once both have succeeded.
 */
#include "platform/png.h"

#include <png.h>

#include <cstring>
#include <utility>

int PLTdecodePng(const uint8_t* data, size_t size, int32_t maxSide, std::vector<uint32_t>* argb, int32_t* width,
                 int32_t* height) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return 0;
  const uint32_t side = static_cast<uint32_t>(maxSide);
  // The size is known before any pixel is decoded, so a picture that is too large is refused
  // before its buffer is allocated.
  if (png.width < 1 || png.height < 1 || png.width > side || png.height > side) {
    png_image_free(&png);
    return 0;
  }
  png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
  std::vector<uint32_t> pixels(static_cast<size_t>(png.width) * png.height, 0);
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return 0;
  }
  *width = static_cast<int32_t>(png.width);
  *height = static_cast<int32_t>(png.height);
  *argb = std::move(pixels);
  return 1;
}
