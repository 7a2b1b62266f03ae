// Premultiplied source-over: the pixel rule against exact arithmetic, and the block
// form (vector fast paths, row ends, strides) against the pixel rule.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/runtime/core/blend.h"

namespace {

std::uint32_t Pixel(int b, int g, int r, int a) {
  return static_cast<std::uint32_t>(b) | g << 8 | r << 16 | static_cast<std::uint32_t>(a) << 24;
}
int Channel(std::uint32_t pixel, int i) { return (pixel >> (8 * i)) & 0xFF; }
int Rounded(double value) { return static_cast<int>(std::floor(value + 0.5)); }

TEST(BlendPixel, FadesThenPutsOverTheTargetWithExactRounding) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int a = static_cast<int>(random() % 256);
    const int opacity = i % 3 == 0 ? 255 : static_cast<int>(random() % 256);
    std::uint32_t source = Pixel(static_cast<int>(random() % (a + 1)), static_cast<int>(random() % (a + 1)),
                                 static_cast<int>(random() % (a + 1)), a);
    const int ta = static_cast<int>(random() % 256);
    std::uint32_t target = Pixel(static_cast<int>(random() % (ta + 1)), static_cast<int>(random() % (ta + 1)),
                                 static_cast<int>(random() % (ta + 1)), ta);
    const std::uint32_t result = runtime::BlendPixel(source, target, opacity);
    const int faded_alpha = Rounded(a * opacity / 255.0);
    for (int c = 0; c < 4; ++c) {
      const int faded = Rounded(Channel(source, c) * opacity / 255.0);
      const int expected = faded + Rounded(Channel(target, c) * (255 - faded_alpha) / 255.0);
      ASSERT_EQ(Channel(result, c), expected) << std::hex << source << " over " << target << " at " << opacity;
    }
  }
}

TEST(BlendPixel, OpaqueReplacesClearKeepsAndOpacityZeroKeeps) {
  const std::uint32_t target = Pixel(10, 20, 30, 40);
  EXPECT_EQ(runtime::BlendPixel(Pixel(1, 2, 3, 255), target, 255), Pixel(1, 2, 3, 255));
  EXPECT_EQ(runtime::BlendPixel(0, target, 255), target);
  EXPECT_EQ(runtime::BlendPixel(Pixel(1, 2, 3, 255), target, 0), target);
  // Channels above alpha (not premultiplied) saturate rather than wrap.
  EXPECT_EQ(Channel(runtime::BlendPixel(Pixel(250, 0, 0, 10), Pixel(255, 0, 0, 255), 255), 0), 255);
}

TEST(BlendOver, EveryPixelAsThePixelRuleSaysWhateverTheWidthStrideAndOpacity) {
  std::mt19937 random(11);
  // Runs of clear, opaque and partial pixels, so every fast path meets every other.
  auto source_pixel = [&](int x) {
    switch ((x / 3 + static_cast<int>(random() % 2)) % 3) {
      case 0: return std::uint32_t{0};
      case 1: return Pixel(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                           static_cast<int>(random() % 256), 255);
      default: {
        const int a = static_cast<int>(random() % 255);
        return Pixel(static_cast<int>(random() % (a + 1)), 0, static_cast<int>(random() % (a + 1)), a);
      }
    }
  };
  for (int width : {1, 3, 4, 7, 16, 33}) {
    for (int opacity : {0, 1, 128, 254, 255}) {
      const int height = 3, source_stride = width + 2, target_stride = width + 5;
      std::vector<std::uint32_t> source(static_cast<size_t>(source_stride) * height);
      std::vector<std::uint32_t> target(static_cast<size_t>(target_stride) * height);
      for (size_t i = 0; i < source.size(); ++i) source[i] = source_pixel(static_cast<int>(i));
      for (auto& pixel : target) pixel = Pixel(static_cast<int>(random() % 100), 50, 60, 100 + random() % 156);
      std::vector<std::uint32_t> expected = target;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          expected[y * target_stride + x] =
              runtime::BlendPixel(source[y * source_stride + x], target[y * target_stride + x], opacity);
      runtime::BlendOver(source.data(), source_stride, target.data(), target_stride, width, height, opacity);
      ASSERT_EQ(target, expected) << "width " << width << " opacity " << opacity;
    }
  }
}

}  // namespace
