// Shared by the imaging tests: GDI+ started once, and pictures made by hand.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/common/types.h"

// GDI+ for the whole test program, as the start-up hooks do for the installer.
class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
  }

 private:
  ULONG_PTR token_ = 0;
};

class BlurLayer;
// One layer for the whole program, as the installer has: each Construct writes and
// loads another copy of the library.
BlurLayer& SharedLayer();

// A 24-bit bottom-up BMP file; pixel(x, y) gives 0x00RRGGBB for the row y counted
// from the top.
template <typename Pixel>
Bytes MakeBmp24(int width, int height, Pixel pixel) {
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(stride * height);
  Bytes file(14 + 40 + pixel_bytes, 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    file[at] = static_cast<std::uint8_t>(v);
    file[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, pixel_bytes);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &file[54 + static_cast<std::size_t>((height - 1 - y) * stride)];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = pixel(x, y);
      row[x * 3] = static_cast<std::uint8_t>(rgb);
      row[x * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
  return file;
}

inline Bytes MakeUniformBmp24(int width, int height, std::uint32_t rgb) {
  return MakeBmp24(width, height, [rgb](int, int) { return rgb; });
}
