// The snapshot's BMP writer: headers, bottom-up rows, padding, dropped alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/runtime/core/bmp.h"

namespace {

std::uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(EncodeBmp24, WritesHeadersAndBottomUpPaddedRows) {
  // 3 x 2 pixels, BGRA, top row blue green red, bottom row white black grey; a stride
  // wider than the row, as a sub-rectangle of a larger surface has.
  const int stride = 16;
  std::uint8_t pixels[2 * stride] = {
      255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,   9, 9, 9, 9,
      255, 255, 255, 255, 0, 0, 0, 0,   128, 128, 128, 128, 9, 9, 9, 9};
  Bytes file = runtime::EncodeBmp24(pixels, 3, 2, stride);
  ASSERT_EQ(file.size(), 54u + 2 * 12);  // 9 bytes a row padded to 12
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), file.size());
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(Le32(file, 14), 40u);
  EXPECT_EQ(Le32(file, 18), 3u);
  EXPECT_EQ(Le32(file, 22), 2u);  // positive height: bottom-up
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(Le32(file, 30), 0u);  // BI_RGB
  EXPECT_EQ(Le32(file, 34), 24u);
  const Bytes bottom_first = {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0,
                              255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), bottom_first);
}

TEST(EncodeBmp24, NoPixelsNoFile) {
  std::uint8_t pixel[4] = {};
  EXPECT_TRUE(runtime::EncodeBmp24(pixel, 0, 1, 4).empty());
  EXPECT_TRUE(runtime::EncodeBmp24(pixel, 1, 0, 4).empty());
  EXPECT_TRUE(runtime::EncodeBmp24(nullptr, 1, 1, 4).empty());
  EXPECT_TRUE(runtime::EncodeBmp24(pixel, 2, 1, 4).empty());  // stride shorter than a row
}

}  // namespace

TEST(DecodeBmp24, ReadsWhatTheWriterWritesAndTopDownFiles) {
  const int width = 5, height = 3;
  std::vector<std::uint8_t> bgra(width * height * 4);
  for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<std::uint8_t>(i * 7 % 251);
  Bytes file = runtime::EncodeBmp24(bgra.data(), width, height, width * 4);
  runtime::Bmp24Pixels picture;
  ASSERT_TRUE(runtime::DecodeBmp24(file, picture));
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t expected = 0xFF000000u | bgra[i * 4 + 2] << 16 | bgra[i * 4 + 1] << 8 | bgra[i * 4];
    ASSERT_EQ(picture.pixels[i], expected) << "pixel " << i;
  }
  // The same rows stored top-down, said by a negative height.
  Bytes top_down = file;
  const size_t row_bytes = 16;
  for (int y = 0; y < height; ++y)
    std::copy_n(file.begin() + 54 + row_bytes * (height - 1 - y), row_bytes, top_down.begin() + 54 + row_bytes * y);
  const std::int32_t negative = -height;
  std::memcpy(&top_down[22], &negative, 4);
  runtime::Bmp24Pixels flipped;
  ASSERT_TRUE(runtime::DecodeBmp24(top_down, flipped));
  EXPECT_EQ(flipped.pixels, picture.pixels);
}

TEST(DecodeBmp24, RefusesOtherFilesAndFilesThatEndEarly) {
  std::uint8_t pixel[4] = {1, 2, 3, 4};
  const Bytes good = runtime::EncodeBmp24(pixel, 1, 1, 4);
  auto changed = [&](size_t at, std::uint8_t value) {
    Bytes file = good;
    file[at] = value;
    return file;
  };
  const Bytes cases[] = {
      Bytes(good.begin(), good.end() - 1),  // the last row cut short
      changed(0, 'X'),                      // no BM
      changed(14, 108),                     // a BITMAPV4HEADER
      changed(28, 32),                      // 32 bits per pixel
      changed(30, 1),                       // run-length compressed
      changed(18, 0),                       // no width
      changed(22, 0),                       // no height
      changed(21, 0x80),                    // a negative width
      changed(10, 200),                     // pixels beyond the end
  };
  for (const Bytes& file : cases) {
    runtime::Bmp24Pixels picture;
    EXPECT_FALSE(runtime::DecodeBmp24(file, picture));
    EXPECT_TRUE(picture.pixels.empty());
  }
}
