// The 24-bit BMP writer of the window snapshot, and its reader.
#include "platform/runtime/core/bmp.h"

namespace runtime {
namespace {

void Put16(Bytes& out, size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& out, size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

std::uint32_t Get16(const Bytes& in, size_t at) { return in[at] | in[at + 1] << 8; }
std::uint32_t Get32(const Bytes& in, size_t at) { return Get16(in, at) | Get16(in, at + 2) << 16; }

}  // namespace

Bytes EncodeBmp24(const std::uint8_t* bgra, int width, int height, int stride, std::int32_t pixels_per_metre) {
  if (!bgra || width <= 0 || height <= 0 || stride < width * 4) return {};
  const size_t row_bytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  const size_t header_bytes = 14 + 40;
  const size_t pixel_bytes = row_bytes * static_cast<size_t>(height);
  if (header_bytes + pixel_bytes > 0xFFFFFFFFu) return {};
  Bytes out(header_bytes + pixel_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, static_cast<std::uint32_t>(header_bytes));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<std::uint32_t>(width));
  Put32(out, 22, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, static_cast<std::uint32_t>(pixel_bytes));
  Put32(out, 38, static_cast<std::uint32_t>(pixels_per_metre));
  Put32(out, 42, static_cast<std::uint32_t>(pixels_per_metre));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = bgra + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
    std::uint8_t* target = out.data() + header_bytes + row_bytes * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) {
      target[x * 3] = source[x * 4];
      target[x * 3 + 1] = source[x * 4 + 1];
      target[x * 3 + 2] = source[x * 4 + 2];
    }
  }
  return out;
}

bool DecodeBmp24(const Bytes& file, Bmp24Pixels& picture) {
  constexpr std::int64_t kMostSide = 16384;
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
  if (Get32(file, 14) != 40 || Get16(file, 26) != 1 || Get16(file, 28) != 24 || Get32(file, 30) != 0) return false;
  const std::int64_t width = static_cast<std::int32_t>(Get32(file, 18));
  const std::int64_t stated_height = static_cast<std::int32_t>(Get32(file, 22));
  const std::int64_t height = stated_height < 0 ? -stated_height : stated_height;
  if (width <= 0 || width > kMostSide || height == 0 || height > kMostSide) return false;
  const std::uint64_t offset = Get32(file, 10);
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
  if (offset < 54 || offset + row_bytes * static_cast<std::uint64_t>(height) > file.size()) return false;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(static_cast<size_t>(width * height));
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t file_row = stated_height < 0 ? y : height - 1 - y;
    const std::uint8_t* source = file.data() + offset + row_bytes * static_cast<std::uint64_t>(file_row);
    std::uint32_t* target = picture.pixels.data() + y * width;
    for (std::int64_t x = 0; x < width; ++x) {
      target[x] = 0xFF000000u | static_cast<std::uint32_t>(source[x * 3 + 2]) << 16 |
                  static_cast<std::uint32_t>(source[x * 3 + 1]) << 8 | source[x * 3];
    }
  }
  return true;
}

}  // namespace runtime
