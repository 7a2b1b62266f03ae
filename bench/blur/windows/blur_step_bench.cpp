// Times one step of the blurred title strip as the slide transition runs it: the BMP
// snapshot of the 630 x 23 strip blurred with radius 20 by BlurImage, which reads and
// writes such a whole 24-bit BMP itself and only blurs through StackBlurHost. Also
// times the parts of the way through GDI+ that other pictures (or a rectangle) take:
// decoding into a 32-bit ARGB bitmap, the blur, encoding as BMP.
// The step must stay well under one system timer tick (goal: under 1 ms).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "effects/blur_layer.h"
#include "effects/gdiplus_conversions.h"
#include "wizard/globals.h"

// The program's global, which the wizard defines in the installer.
ULONG_PTR BlurGdiplusToken = 0;

namespace {

constexpr int kWidth = 630, kHeight = 23, kRadius = 20, kSteps = 400, kWarmUp = 20;

// A 24-bit BMP file of the strip, as the window snapshot gives it: text-like stripes
// over a gradient.
Bytes MakeSnapshot() {
  const int stride = (kWidth * 3 + 3) & ~3;
  Bytes file(54 + static_cast<std::size_t>(stride) * kHeight, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, kWidth);
  put32(22, kHeight);
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = &file[54 + static_cast<std::size_t>(y) * stride + x * 3];
      const bool ink = (x / 3 + y) % 7 == 0;
      pixel[0] = ink ? 30 : static_cast<std::uint8_t>(200 - x / 5);
      pixel[1] = ink ? 30 : static_cast<std::uint8_t>(180 + y);
      pixel[2] = ink ? 30 : static_cast<std::uint8_t>(120 + x / 6);
    }
  return file;
}

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

void Report(const char* what, std::vector<double> microseconds) {
  std::sort(microseconds.begin(), microseconds.end());
  double total = 0;
  for (double value : microseconds) total += value;
  std::printf("%-34s median %8.1f us  mean %8.1f us  min %8.1f us  p95 %8.1f us\n", what,
              microseconds[microseconds.size() / 2], total / microseconds.size(), microseconds.front(),
              microseconds[microseconds.size() * 95 / 100]);
}

}  // namespace

int main() {
  BlurLayer layer;
  layer.Construct();
  if (!layer.GetBlurEntry()) {
    std::fprintf(stderr, "the blur layer could not load StackBlur.dll\n");
    return 1;
  }
  const Bytes snapshot = MakeSnapshot();
  std::vector<double> steps, decodes, blurs, encodes;
  for (int i = 0; i < kWarmUp + kSteps; ++i) {
    Bytes picture = snapshot;
    const double start = Now();
    const Bytes result = layer.BlurImage(picture, kRadius);
    const double end = Now();
    if (result.empty()) {
      std::fprintf(stderr, "the blur gave no picture\n");
      return 1;
    }
    if (i >= kWarmUp) steps.push_back(end - start);
  }
  // The parts of a step, each on its own.
  for (int i = 0; i < kWarmUp + kSteps; ++i) {
    const double t0 = Now();
    Gdiplus::GpBitmap* bitmap = LoadArgbBitmap(snapshot);
    const double t1 = Now();
    Gdiplus::BitmapData data = {};
    const Gdiplus::Rect whole(0, 0, kWidth, kHeight);
    LockBitmapBits(bitmap, whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                   PixelFormat32bppARGB, data);
    CallWithArgumentArray(layer.GetBlurEntry(),
                          {reinterpret_cast<std::intptr_t>(data.Scan0), kWidth, kHeight, kRadius}, true);
    UnlockBitmapBits(bitmap, data);
    const double t2 = Now();
    const Bytes bmp = SaveImageToBytes(bitmap, Text(kImageFormatBmpText));
    const double t3 = Now();
    DisposeImageIfAny(bitmap);
    if (i >= kWarmUp) {
      decodes.push_back(t1 - t0);
      blurs.push_back(t2 - t1);
      encodes.push_back(t3 - t2);
    }
  }
  std::printf("one blurred-strip step, %d x %d, radius %d, %d runs\n", kWidth, kHeight, kRadius, kSteps);
  Report("BlurImage of the snapshot", steps);
  std::printf("through GDI+, part by part:\n");
  Report("  decode (LoadArgbBitmap)", decodes);
  Report("  lock, StackBlurHost, unlock", blurs);
  Report("  encode (SaveImageToBytes, BMP)", encodes);
  return 0;
}
