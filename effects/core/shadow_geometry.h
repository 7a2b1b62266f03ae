// The arithmetic of the drop shadow, apart from any drawing: nine-grid pieces,
// outline alphas and the colour conversion for GDI+. Portable: no windows.h here.
#pragma once

#include <array>
#include <cstdint>

#include "platform/common/types.h"

// The inner rectangle of a source picture for nine-grid drawing, in pixels of the
// source: Right and Bottom are coordinates from the left and top edges, not margins.
struct NineGridInset {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};
static_assert(sizeof(NineGridInset) == 16, "four int32 fields");

struct FloatRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// One of the nine draws: where it lands and which part of the source it takes.
struct NineGridPiece {
  FloatRect target;
  FloatRect source;
};

// In drawing order: top left, top, top right, left, centre, right, bottom left,
// bottom, bottom right.
using NineGridPieces = std::array<NineGridPiece, 9>;

// The inset used when the caller gives none: a margin of 20 for pictures larger than
// 80 × 80, 10 for those larger than 50 × 50, else 5, on every side.
NineGridInset DefaultNineGridInset(float source_width, float source_height);

// Splits a source of source_width × source_height at the inset and places the pieces
// on the target rectangle: corners at their own size, edges stretched along their
// edge, the centre both ways. Middle sizes that come out zero or negative (a target
// smaller than the two margins) are kept as they are.
NineGridPieces LayoutNineGrid(float x, float y, float width, float height, float source_width,
                              float source_height, const NineGridInset& inset);

// The largest shadow size held. From 151 on the outlines' alpha step is 0 and nothing
// shows, so every larger size is that same invisible shadow on an ever larger window:
// at 700 pixels one repaint of a 60 x 40 window took over a minute, and at 1,500 the
// process died. A larger size is held as this one.
constexpr std::int32_t kMaxShadowSize = 151;

// Alpha step between two neighbouring outlines of a shadow `size` pixels wide:
// 100 ÷ size up to 8, 150 ÷ size from 9, truncated; 0 for a size below 1.
std::int32_t ShadowOutlineStep(std::int32_t size);

// Alpha of outline `index` (1 = outermost, size = beside the window).
std::int32_t ShadowOutlineAlpha(std::int32_t size, std::int32_t index);

// The Colour 0x00BBGGRR as GDI+'s 0xAARRGGBB; bits 24-31 of the colour are ignored
// and only the low 8 bits of alpha are used.
std::uint32_t ColourToArgb(Colour colour, std::int32_t alpha);

// The ready-made picture that draws a shadow of this colour and size (5 or 10),
// or 0 when the shadow is drawn from outlines. Only black, with nothing in the top
// byte either, has pictures.
std::int32_t ShadowPictureSize(Colour colour, std::int32_t size);
