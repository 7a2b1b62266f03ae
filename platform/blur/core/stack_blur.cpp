// Stack Blur in its 8-bit integer form: each channel of each pixel becomes the
// triangle-weighted sum of the 2 * radius + 1 pixels around it along the line, scaled
// by (sum * multiplier) >> shift, first along every row, then along every column.
#include "platform/blur/core/stack_blur.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define STACK_BLUR_WITH_SSE2 1
#endif

namespace blur {

// For radius r the weights add up to (r + 1)^2; the multiplier and shift stand in for
// that division: multiplier = ceil(2^shift / (r + 1)^2), with the smallest shift that
// puts the multiplier above 256.
const std::uint16_t kStackBlurMultipliers[kMaxRadius + 1] = {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259,
};

const std::uint8_t kStackBlurShifts[kMaxRadius + 1] = {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 18, 18,
    18, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
};

namespace {

// Blurs every column of `source`, a block of `rows` rows of `lanes` bytes (the four
// channels of each pixel are four lanes), into `target` of the same shape. All columns
// move down together, row by row, so the inner loops run over contiguous lanes and
// vectorise. Rows beyond either end read the edge row. For the output row y, `sum`
// holds the weighted sum of each lane, `outgoing` the plain sum of rows y - radius ..
// y (the half whose weights fall at the next step) and `incoming` that of y + 1 ..
// y + radius (the half whose weights rise).
// Kept out of line: inlined into its caller it loses what __restrict tells the vectoriser.
__attribute__((noinline)) void BlurColumns(const std::uint8_t* __restrict source, std::uint8_t* __restrict target, std::size_t lanes,
                 std::size_t rows, std::uint32_t radius, std::uint32_t* __restrict sum,
                 std::uint32_t* __restrict outgoing, std::uint32_t* __restrict incoming) {
  const std::size_t last = rows - 1;
  auto row = [&](std::size_t index) { return source + index * lanes; };

  // Row 0: the whole upper half is row 0, at weights 1 .. radius + 1.
  const std::uint32_t upper_weight = (radius + 1) * (radius + 2) / 2;
  for (std::size_t j = 0; j < lanes; ++j) {
    sum[j] = row(0)[j] * upper_weight;
    outgoing[j] = row(0)[j] * (radius + 1);
    incoming[j] = 0;
  }
  const std::size_t inside = std::min<std::size_t>(radius, last);
  for (std::size_t k = 1; k <= inside; ++k) {
    const std::uint8_t* value = row(k);
    const std::uint32_t weight = static_cast<std::uint32_t>(radius + 1 - k);
    for (std::size_t j = 0; j < lanes; ++j) {
      sum[j] += value[j] * weight;
      incoming[j] += value[j];
    }
  }
  if (radius > inside) {  // the lower half reaches past the last row
    const std::uint32_t beyond = static_cast<std::uint32_t>(radius - inside);
    const std::uint8_t* value = row(last);
    for (std::size_t j = 0; j < lanes; ++j) {
      sum[j] += value[j] * (beyond * (beyond + 1) / 2);
      incoming[j] += value[j] * beyond;
    }
  }

  // Fits 32 bits: sum <= 255 * (r + 1)^2 and multiplier < 2^shift / (r + 1)^2 + 1.
  const std::uint32_t multiplier = kStackBlurMultipliers[radius];
  const std::uint32_t shift = kStackBlurShifts[radius];
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* leaving = row(y >= radius ? y - radius : 0);
    const std::uint8_t* next = row(std::min(y + 1, last));
    const std::uint8_t* entering = row(std::min<std::size_t>(y + radius + 1, last));
    std::uint8_t* out = target + y * lanes;
    for (std::size_t j = 0; j < lanes; ++j) {
      out[j] = static_cast<std::uint8_t>((sum[j] * multiplier) >> shift);
      incoming[j] += entering[j];
      sum[j] += incoming[j];
      sum[j] -= outgoing[j];
      outgoing[j] += next[j];
      outgoing[j] -= leaving[j];
      incoming[j] -= next[j];
    }
  }
}

#ifdef STACK_BLUR_WITH_SSE2

// The arithmetic of BlurColumns for 16 adjacent lanes, held in SSE2 registers (every x86
// processor that runs Windows today has them; the 32-bit build asks for them here).
// Vectors travel through pointers: the 32-bit build passes no vector by value.
#define STACK_BLUR_SSE2 __attribute__((target("sse2"), always_inline)) inline

// 16 bytes as four vectors of four 32-bit lanes.
STACK_BLUR_SSE2 void Widen(const std::uint8_t* bytes, __m128i* lanes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i low = _mm_unpacklo_epi8(value, zero), high = _mm_unpackhi_epi8(value, zero);
  lanes[0] = _mm_unpacklo_epi16(low, zero);
  lanes[1] = _mm_unpackhi_epi16(low, zero);
  lanes[2] = _mm_unpacklo_epi16(high, zero);
  lanes[3] = _mm_unpackhi_epi16(high, zero);
}

// 16 bytes as two vectors of eight 16-bit lanes.
STACK_BLUR_SSE2 void Widen16(const std::uint8_t* bytes, __m128i* halves) {
  const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  halves[0] = _mm_unpacklo_epi8(value, _mm_setzero_si128());
  halves[1] = _mm_unpackhi_epi8(value, _mm_setzero_si128());
}

// Four vectors of 32-bit lanes times a factor, the products fitting 32 bits.
STACK_BLUR_SSE2 void Times(const __m128i* lanes, std::uint32_t factor, __m128i* products) {
  const __m128i f = _mm_set1_epi32(static_cast<int>(factor));
  const __m128i low_halves = _mm_set_epi32(0, -1, 0, -1);
  for (int k = 0; k < 4; ++k) {
    const __m128i even = _mm_mul_epu32(lanes[k], f);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(lanes[k], 32), f);
    products[k] = _mm_or_si128(_mm_and_si128(even, low_halves), _mm_slli_epi64(odd, 32));
  }
}

// Two vectors of 32-bit lanes below 2^16 as one of 16-bit lanes.
STACK_BLUR_SSE2 void Narrow(const __m128i* lanes, __m128i* narrowed) {
  const __m128i bias32 = _mm_set1_epi32(0x8000);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lanes[0], bias32), _mm_sub_epi32(lanes[1], bias32));
  *narrowed = _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000)));
}

__attribute__((target("sse2"))) void BlurLaneBlockSse2(const std::uint8_t* __restrict source,
                                                       std::uint8_t* __restrict target, std::size_t lanes,
                                                       std::size_t rows, std::uint32_t radius) {
  const std::size_t last = rows - 1;
  const std::uint8_t* const row0 = source;
  const std::uint8_t* const row_last = source + last * lanes;
  // The sums of the first row, as BlurColumns makes them: each row k of 1 .. inside
  // joins a running total that is added to the sum at rows k .. inside, which makes its
  // weight inside + 1 - k; the `beyond` rows past the last one add the rest of every
  // weight radius + 1 - k.
  __m128i sum[4], incoming[4], outgoing[4], value[4];
  for (int k = 0; k < 4; ++k) sum[k] = incoming[k] = _mm_setzero_si128();
  const std::size_t inside = std::min<std::size_t>(radius, last);
  const std::uint32_t beyond = static_cast<std::uint32_t>(radius - inside);
  for (std::size_t i = 1; i <= inside; ++i) {
    Widen(source + i * lanes, value);
    for (int k = 0; k < 4; ++k) {
      incoming[k] = _mm_add_epi32(incoming[k], value[k]);
      sum[k] = _mm_add_epi32(sum[k], incoming[k]);
    }
  }
  __m128i first[4], end[4], upper[4], lower[4], counted[4], rest[4];
  Widen(row0, first);
  Widen(row_last, end);
  Times(first, (radius + 1) * (radius + 2) / 2, upper);
  Times(end, beyond * (beyond + 1) / 2, lower);
  Times(end, beyond, counted);
  Times(incoming, beyond, rest);
  Times(first, radius + 1, outgoing);
  for (int k = 0; k < 4; ++k) {
    sum[k] = _mm_add_epi32(_mm_add_epi32(sum[k], rest[k]), _mm_add_epi32(upper[k], lower[k]));
    incoming[k] = _mm_add_epi32(incoming[k], counted[k]);
  }
  // The plain sums stay below 255 * (radius + 2) < 2^16 at every moment: the rows
  // move them as eight 16-bit lanes a register, widened only where the weighted sum
  // takes them.
  __m128i incoming16[2], outgoing16[2];
  Narrow(incoming, &incoming16[0]);
  Narrow(incoming + 2, &incoming16[1]);
  Narrow(outgoing, &outgoing16[0]);
  Narrow(outgoing + 2, &outgoing16[1]);
  // (sum * multiplier) >> shift is the upper half of sum * (multiplier << (32 - shift)),
  // which fits 32 bits for every radius from 1.
  const __m128i multiplier =
      _mm_set1_epi32(static_cast<int>(std::uint32_t{kStackBlurMultipliers[radius]} << (32 - kStackBlurShifts[radius])));
  const __m128i upper_halves = _mm_set_epi32(-1, 0, -1, 0);
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t y = 0; y < rows; ++y) {
    __m128i leaving[2], next[2], entering[2];
    Widen16(source + (y >= radius ? y - radius : 0) * lanes, leaving);
    Widen16(source + std::min(y + 1, last) * lanes, next);
    Widen16(source + std::min<std::size_t>(y + radius + 1, last) * lanes, entering);
    __m128i out[4];
    for (int h = 0; h < 2; ++h) {
      incoming16[h] = _mm_add_epi16(incoming16[h], entering[h]);
      const __m128i in32[2] = {_mm_unpacklo_epi16(incoming16[h], zero), _mm_unpackhi_epi16(incoming16[h], zero)};
      const __m128i out32[2] = {_mm_unpacklo_epi16(outgoing16[h], zero), _mm_unpackhi_epi16(outgoing16[h], zero)};
      for (int q = 0; q < 2; ++q) {
        __m128i& total = sum[2 * h + q];
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(total, multiplier), 32);
        const __m128i odd = _mm_and_si128(_mm_mul_epu32(_mm_srli_epi64(total, 32), multiplier), upper_halves);
        out[2 * h + q] = _mm_or_si128(even, odd);
        total = _mm_sub_epi32(_mm_add_epi32(total, in32[q]), out32[q]);
      }
      outgoing16[h] = _mm_sub_epi16(_mm_add_epi16(outgoing16[h], next[h]), leaving[h]);
      incoming16[h] = _mm_sub_epi16(incoming16[h], next[h]);
    }
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(out[0], out[1]), _mm_packs_epi32(out[2], out[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + y * lanes), packed);
  }
}

#endif

// Every column of the block. A block that stays in the processor's cache goes 16 lanes
// at a time from top to bottom with its sums in registers; the last 16 overlap the
// block before them when the lanes do not divide evenly (source and target are apart,
// so the lanes done twice come out the same). Larger blocks go row by row.
void BlurAllColumns(const std::uint8_t* source, std::uint8_t* target, std::size_t lanes, std::size_t rows,
                    std::uint32_t radius, std::uint32_t* sum, std::uint32_t* outgoing, std::uint32_t* incoming) {
#ifdef STACK_BLUR_WITH_SSE2
  constexpr std::size_t kBlock = 16, kCached = 128 * 1024;
  if (lanes >= kBlock && lanes * rows <= kCached) {
    for (std::size_t j = 0; j < lanes; j += kBlock) {
      const std::size_t start = std::min(j, lanes - kBlock);
      BlurLaneBlockSse2(source + start, target + start, lanes, rows, radius);
    }
    return;
  }
#endif
  BlurColumns(source, target, lanes, rows, radius, sum, outgoing, incoming);
}

#ifdef STACK_BLUR_WITH_SSE2
// Four rows of four pixels from `source` as four columns of `target`.
STACK_BLUR_SSE2 void Transpose4x4(const std::uint8_t* source, std::size_t source_stride, std::uint8_t* target,
                                  std::size_t target_stride) {
  __m128i r[4];
  for (int i = 0; i < 4; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * source_stride));
  const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
  const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
  const __m128i columns[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                              _mm_unpackhi_epi64(t2, t3)};
  for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * target_stride), columns[i]);
}
#endif

// Swaps rows and columns of a block of 4-byte pixels, `rows` rows of `columns`.
#ifdef STACK_BLUR_WITH_SSE2
__attribute__((target("sse2")))
#endif
void Transpose(const std::uint8_t* source, std::uint8_t* target, std::size_t columns, std::size_t rows) {
  constexpr std::size_t kTile = 32;
  for (std::size_t y0 = 0; y0 < rows; y0 += kTile) {
    for (std::size_t x0 = 0; x0 < columns; x0 += kTile) {
      const std::size_t y_end = std::min(y0 + kTile, rows), x_end = std::min(x0 + kTile, columns);
      std::size_t y = y0;
#ifdef STACK_BLUR_WITH_SSE2
      for (; y + 4 <= y_end; y += 4) {
        std::size_t x = x0;
        for (; x + 4 <= x_end; x += 4) {
          Transpose4x4(source + (y * columns + x) * 4, columns * 4, target + (x * rows + y) * 4, rows * 4);
        }
        for (; x < x_end; ++x)
          for (std::size_t i = y; i < y + 4; ++i)
            std::memcpy(target + (x * rows + i) * 4, source + (i * columns + x) * 4, 4);
      }
#endif
      for (; y < y_end; ++y)
        for (std::size_t x = x0; x < x_end; ++x)
          std::memcpy(target + (x * rows + y) * 4, source + (y * columns + x) * 4, 4);
    }
  }
}

}  // namespace

void StackBlur(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
               std::uint32_t radius) {
  if (!pixels || width == 0 || height == 0 || radius == 0) return;
  radius = std::min(radius, kMaxRadius);
  constexpr std::size_t kLimit = std::numeric_limits<std::size_t>::max() / 4;
  if (width > kLimit / height) return;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  // Every byte of both buffers is written before it is read.
  std::unique_ptr<std::uint8_t[]> first(new std::uint8_t[bytes]), second(new std::uint8_t[bytes]);

  std::vector<std::uint32_t> sums(3 * 4 * static_cast<std::size_t>(std::max(width, height)));
  std::uint32_t* sum = sums.data();
  std::uint32_t* outgoing = sum + sums.size() / 3;
  std::uint32_t* incoming = outgoing + sums.size() / 3;

  // Rows first: as the columns of the transposed picture.
  Transpose(pixels, first.get(), width, height);
  BlurAllColumns(first.get(), second.get(), std::size_t{height} * 4, width, radius, sum, outgoing, incoming);
  Transpose(second.get(), first.get(), height, width);
  // Then the columns of the result.
  BlurAllColumns(first.get(), pixels, std::size_t{width} * 4, height, radius, sum, outgoing, incoming);
}

}  // namespace blur
