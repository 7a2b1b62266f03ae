// Composition of premultiplied 32-bit pixels (B, G, R, A in memory; each colour
// channel already multiplied by alpha), the operation a window's surface is built
// from: a cached look put over what lies below it, faded by an opacity. Portable.
#pragma once

#include <cstdint>

namespace runtime {

// A block of premultiplied pixels: `width` x `height`, rows `stride` pixels apart.
struct PixelBlock {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

// Puts `source` over `target` (both `width` x `height` from their first pixel),
// every source pixel first faded to `opacity` 0..255: a channel c becomes
// round(c * opacity / 255), then the target's channel d becomes c + round(d * (255 -
// alpha) / 255), alpha being the faded source alpha. Opacity 0 changes nothing.
void BlendOver(const std::uint32_t* source, int source_stride, std::uint32_t* target, int target_stride, int width,
               int height, int opacity);

// The same for one pixel, the definition the block form keeps to.
std::uint32_t BlendPixel(std::uint32_t source, std::uint32_t target, int opacity);

// Fills the block with one pixel value.
void FillPixels(std::uint32_t* target, int target_stride, int width, int height, std::uint32_t value);

}  // namespace runtime
