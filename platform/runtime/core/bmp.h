// BMP files of 24 bits per pixel, as the window snapshot returns them. Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/types.h"

namespace runtime {

// The picture given as premultiplied BGRA rows, top-down, `stride` bytes apart,
// written as a bottom-up 24-bit BMP file (BITMAPFILEHEADER, BITMAPINFOHEADER, rows
// padded to four bytes) that states `pixels_per_metre` both ways. Colours stay
// premultiplied: what shows over black. Empty for a picture without pixels.
constexpr std::int32_t kBmp72Dpi = 2835, kBmp96Dpi = 3780;
Bytes EncodeBmp24(const std::uint8_t* bgra, int width, int height, int stride,
                  std::int32_t pixels_per_metre = kBmp72Dpi);

// An uncompressed 24-bit BMP file with a BITMAPINFOHEADER (rows bottom-up or
// top-down, at most 16384 pixels either way) as opaque BGRA pixels, rows top-down;
// false, and nothing written, for any other file or one that ends early.
struct Bmp24Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
bool DecodeBmp24(const Bytes& file, Bmp24Pixels& picture);

}  // namespace runtime
