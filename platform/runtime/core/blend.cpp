// Premultiplied source-over, four pixels at a time with SSE2 on x86 (every processor
// that runs Windows today has it, so the 32-bit build asks for it per function), and
// one pixel at a time elsewhere. Both give exactly BlendPixel's result.
#include "platform/runtime/core/blend.h"

#include <algorithm>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define BLEND_WITH_SSE2 1
#endif

namespace runtime {
namespace {

// round(x / 255) for 0 <= x <= 255 * 255, without a division.
inline std::uint32_t Divide255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

void BlendRowScalar(const std::uint32_t* source, std::uint32_t* target, int width, int opacity) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t s = source[x];
    if (s == 0) continue;
    if (opacity == 255 && s >> 24 == 255) {
      target[x] = s;
      continue;
    }
    target[x] = BlendPixel(s, target[x], opacity);
  }
}

#ifdef BLEND_WITH_SSE2

__attribute__((target("sse2"))) inline __m128i Divide255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels as eight 16-bit channels, faded, over two target pixels.
__attribute__((target("sse2"))) inline __m128i BlendTwo(__m128i source, __m128i target, __m128i opacity,
                                                        bool faded) {
  if (faded) source = Divide255(_mm_mullo_epi16(source, opacity));
  __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
  __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return _mm_add_epi16(source, Divide255(_mm_mullo_epi16(target, keep)));
}

__attribute__((target("sse2"))) void BlendRowSse2(const std::uint32_t* source, std::uint32_t* target, int width,
                                                  int opacity) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i opacity16 = _mm_set1_epi16(static_cast<short>(opacity));
  const bool faded = opacity < 255;
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    __m128i* out = reinterpret_cast<__m128i*>(target + x);
    if (!faded && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha_mask), alpha_mask)) == 0xFFFF) {
      _mm_storeu_si128(out, s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(out);
    const __m128i low = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), opacity16, faded);
    const __m128i high = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), opacity16, faded);
    _mm_storeu_si128(out, _mm_packus_epi16(low, high));
  }
  BlendRowScalar(source + x, target + x, width - x, opacity);
}

#endif

}  // namespace

std::uint32_t BlendPixel(std::uint32_t source, std::uint32_t target, int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  std::uint32_t channels[4];
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t c = (source >> (8 * i)) & 0xFF;
    channels[i] = opacity == 255 ? c : Divide255(c * static_cast<std::uint32_t>(opacity));
  }
  const std::uint32_t keep = 255 - channels[3];
  std::uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t d = (target >> (8 * i)) & 0xFF;
    result |= std::min<std::uint32_t>(255, channels[i] + Divide255(d * keep)) << (8 * i);
  }
  return result;
}

void BlendOver(const std::uint32_t* source, int source_stride, std::uint32_t* target, int target_stride, int width,
               int height, int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  if (opacity == 0 || width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* from = source + static_cast<std::ptrdiff_t>(y) * source_stride;
    std::uint32_t* to = target + static_cast<std::ptrdiff_t>(y) * target_stride;
#ifdef BLEND_WITH_SSE2
    BlendRowSse2(from, to, width, opacity);
#else
    BlendRowScalar(from, to, width, opacity);
#endif
  }
}

void FillPixels(std::uint32_t* target, int target_stride, int width, int height, std::uint32_t value) {
  if (width <= 0) return;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * target_stride;
    std::fill(row, row + width, value);
  }
}

}  // namespace runtime
