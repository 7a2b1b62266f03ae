// The shadow's pixels: outlines, the two pictures as nine-grids, and the GDI+ helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "effects/memory_image.h"
#include "effects/shadow.h"
#include "tests/wine/effects/test_window.h"
#include "wizard/globals.h"

namespace flat = Gdiplus::DllExports;

// The installer's globals live in the wizard, which these tests do not link.
MemoryImage* ShadowImage5 = nullptr;
// Both pictures start as null. Tests outside the ShadowPictures fixture draw with no pictures, and
// ShadowPictureGlobals points these at fresh MemoryImage objects for one test and sets them back
// to null after it.
MemoryImage* ShadowImage10 = nullptr;

namespace {

using effects_test::ShadowWindowsOf;
using effects_test::Surface;
using effects_test::TestWindow;

// Renders the shadow of `colour` and `size` around a 120 × 80 window into a surface
// of the shadow's size, the way the layered window receives it.
class RenderedShadow {
 public:
  // The surface is the 120 × 80 window grown by `size` on every side, so size 6 gives 132 × 92 and
  // surface pixel (size, size) is the window's top-left pixel. SetWindowShadow must succeed before
  // GetShadowWindow can hand DrawShadow the shadow window to paint.
  RenderedShadow(Colour colour, std::int32_t size)
      : window_(100, 100, 120, 80), surface_(120 + 2 * size, 80 + 2 * size) {
    EXPECT_EQ(SetWindowShadow(window_.get(), colour, size), 1);
    DrawShadow(GetShadowWindow(window_.get()), surface_.dc(), surface_.width(), surface_.height());
  }
  const Surface& surface() const { return surface_; }

 private:
  // The window is built before the surface and destroyed after it, so the shadow window it owns
  // outlives the surface it was drawn into.
  TestWindow window_;
  Surface surface_;
};

// The global pictures exist from start to exit in the installer.
class ShadowPictures : public testing::Test {
  // As a member, the globals are set up before each test body of this fixture and removed after
  // it.
  effects_test::ShadowPictureGlobals pictures_;
};

// The expected alphas rise by a fixed step from the outer ring inwards: 16 for sizes 6 and 9
// (ending at 96 and 144) and 33 for size 3 (ending at 99).
TEST(ShadowOutlines, AlphaRisesByTheStepTowardsTheWindow) {
  struct Case {
    std::int32_t size;
    std::vector<int> alphas;
  };
  const Case cases[] = {
      {6, {16, 32, 48, 64, 80, 96}},
      {3, {33, 66, 99}},
      {9, {16, 32, 48, 64, 80, 96, 112, 128, 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // No ShadowPictures fixture here, so both picture globals stay null.
    RenderedShadow shadow(0, c.size);
    const Surface& s = shadow.surface();
    for (int i = 0; i < c.size; ++i) {
      SCOPED_TRACE(i);
      // Middle of each edge, counted from the outside in.
      EXPECT_NEAR(s.Alpha(i, s.height() / 2), c.alphas[i], 2);
      EXPECT_NEAR(s.Alpha(s.width() - 1 - i, s.height() / 2), c.alphas[i], 2);
      EXPECT_NEAR(s.Alpha(s.width() / 2, i), c.alphas[i], 2);
      EXPECT_NEAR(s.Alpha(s.width() / 2, s.height() - 1 - i), c.alphas[i], 2);
    }
    // Nothing over the window itself, and the round corner leaves its point empty.
    EXPECT_EQ(s.Pixel(c.size, c.size), 0u);
    EXPECT_EQ(s.Pixel(s.width() / 2, s.height() / 2), 0u);
    EXPECT_EQ(s.Alpha(0, 0), 0);
  }
}

TEST(ShadowOutlines, ColourReachesThePixelsAsRedGreenBlue) {
  // 0x00BBGGRR with red 0x40, green 0x80, blue 0xFF; size 6, so the inner outline
  // has alpha 96. The surface holds premultiplied blue, green, red, alpha.
  RenderedShadow shadow(0x00FF8040, 6);
  // x = 5 is ring index 5, the innermost ring for size 6. Alpha is the top byte, and red, green
  // and blue follow below it in that order.
  const std::uint32_t pixel = shadow.surface().Pixel(5, shadow.surface().height() / 2);
  const int alpha = static_cast<int>(pixel >> 24);
  EXPECT_NEAR(alpha, 96, 2);
  // Premultiplied, so each channel should be near its value × alpha / 255. With alpha 96, red 0x40
  // gives 24, green 0x80 gives 48 and blue 0xFF gives 96.
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x40 * alpha / 255, 2);
  EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80 * alpha / 255, 2);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xFF * alpha / 255, 2);
}

// Size 151 gives a 422 × 382 surface, sampled on a 7-pixel grid. ASSERT stops at the first visible
// pixel, so one fault does not flood the log with every sample.
TEST(ShadowOutlines, SizeBeyond150DrawsNothingVisible) {
  RenderedShadow shadow(0, 151);
  const Surface& s = shadow.surface();
  for (int y = 0; y < s.height(); y += 7) {
    for (int x = 0; x < s.width(); x += 7) ASSERT_EQ(s.Alpha(x, y), 0) << x << "," << y;
  }
}

// With the pictures present, black at sizes 5 and 10 gives these uneven alphas instead of the
// fixed steps. For size 10 the two bands differ only in the last ring (137 against 124), and the
// diagonal samples the corner pieces.
TEST_F(ShadowPictures, BlackFiveAndTenDrawThePicturesAsNineGrids) {
  struct Case {
    std::int32_t size;
    std::vector<int> top_left_band, bottom_right_band, diagonal;
  };
  const Case cases[] = {
      {5, {15, 31, 53, 79, 111}, {15, 31, 53, 79, 111}, {0, 0, 8, 23, 50}},
      {10,
       {11, 19, 28, 40, 53, 68, 85, 105, 122, 137},
       {11, 19, 28, 40, 53, 68, 85, 105, 122, 124},
       {0, 0, 1, 5, 11, 19, 31, 49, 69, 91}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    RenderedShadow shadow(0, c.size);
    const Surface& s = shadow.surface();
    const int right = s.width() - 1;
    const int bottom = s.height() - 1;
    for (int i = 0; i < c.size; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(s.Alpha(i, s.height() / 2), c.top_left_band[i], 1);
      EXPECT_NEAR(s.Alpha(s.width() / 2, i), c.top_left_band[i], 1);
      EXPECT_NEAR(s.Alpha(right - i, s.height() / 2), c.bottom_right_band[i], 1);
      EXPECT_NEAR(s.Alpha(s.width() / 2, bottom - i), c.bottom_right_band[i], 1);
      // The 20 × 20 corners land unscaled.
      EXPECT_NEAR(s.Alpha(i, i), c.diagonal[i], 1);
      EXPECT_NEAR(s.Alpha(right - i, bottom - i), c.diagonal[i], 1);
    }
    EXPECT_EQ(s.Pixel(s.width() / 2, s.height() / 2), 0u);
    EXPECT_EQ(s.Pixel(c.size, c.size), 0u);
    // x = 40 lies past the 20 × 20 corner on the innermost row of the top band. Masking off alpha
    // leaves only the colour bytes, which must be zero.
    EXPECT_EQ(s.Pixel(40, c.size - 1) & 0x00FFFFFF, 0u);  // black
  }
  // Once both sizes have been drawn, each picture global is expected to hold a handle.
  EXPECT_NE(ShadowImage5->GetHandle(), nullptr);
  EXPECT_NE(ShadowImage10->GetHandle(), nullptr);
}

// 0xFF000000 has no colour bits but a set top byte. The expected alphas are the size-5 outline
// steps (20 outside, 100 innermost), and ShadowImage5 must stay without a handle.
TEST_F(ShadowPictures, ColourWithOnlyTheTopByteSetDrawsOutlines) {
  RenderedShadow shadow(0xFF000000, 5);
  const Surface& s = shadow.surface();
  EXPECT_NEAR(s.Alpha(0, s.height() / 2), 20, 2);  // outline 1, not the picture's 15
  EXPECT_NEAR(s.Alpha(4, s.height() / 2), 100, 2);
  EXPECT_EQ(ShadowImage5->GetHandle(), nullptr);
}

// A picture of nine opaque colours, one for each piece of a 20-pixel nine-grid.
struct GridPicture {
  // Pixels are set one at a time, so the borders are exactly 20 pixels wide. The return codes of
  // the GDI+ calls are not checked.
  explicit GridPicture(int width, int height) {
    flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) flat::GdipBitmapSetPixel(bitmap, x, y, ColourAt(x, y, width, height));
    }
  }
  ~GridPicture() { flat::GdipDisposeImage(bitmap); }
  // The column sets red and the row sets blue in steps of 0x40, with alpha 0xFF, so all nine
  // pieces differ. For example, column 1, row 2 is 0xFF8000C0.
  static std::uint32_t PieceColour(int column, int row) { return 0xFF000000u | (0x40u * (column + 1)) << 16 | (0x40u * (row + 1)); }
  static std::uint32_t ColourAt(int x, int y, int width, int height) {
    // For width 100: x 0..19 is column 0, 20..79 is column 1 and 80..99 is column 2. Rows follow
    // the same rule with the height.
    const int column = x < 20 ? 0 : x < width - 20 ? 1 : 2;
    const int row = y < 20 ? 0 : y < height - 20 ? 1 : 2;
    return PieceColour(column, row);
  }
  Gdiplus::GpBitmap* bitmap = nullptr;
};

// Stretching 100 × 100 to 300 × 200 scales only the middle pieces, while the 20-pixel corners stay
// whole. So (18, 18) and (282, 182) still fall in corner pieces, and the empty inset comes back as
// Left 20 and Right 80 (100 − 20).
TEST(NineGridImage, PiecesLandInTheirPlaces) {
  GridPicture picture(100, 100);
  Surface surface(300, 200);
  Gdiplus::GpGraphics* graphics = nullptr;
  flat::GdipCreateFromHDC(surface.dc(), &graphics);
  Optional<NineGridInset> inset;
  DrawNineGridImage(graphics, picture.bitmap, 0, 0, 300, 200, inset);
  flat::GdipDeleteGraphics(graphics);

  ASSERT_TRUE(inset.has_value());
  EXPECT_EQ(inset->Left, 20);
  EXPECT_EQ(inset->Right, 80);
  struct Sample {
    int x, y, column, row;
  };
  const Sample samples[] = {
      {0, 0, 0, 0},     {18, 18, 0, 0},   {150, 3, 1, 0},    {299, 0, 2, 0},   {282, 10, 2, 0},
      {5, 100, 0, 1},   {150, 100, 1, 1}, {295, 100, 2, 1},  {0, 199, 0, 2},   {150, 195, 1, 2},
      {282, 182, 2, 2}, {299, 199, 2, 2},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    EXPECT_EQ(surface.Pixel(s.x, s.y), GridPicture::PieceColour(s.column, s.row));
  }
}

// Right and Bottom count from the picture's left and top edges. For example, 61 = 81 − 20 and 45 =
// 50 − 5.
TEST(NineGridImage, DefaultMarginsAreWrittenBackAndAGivenInsetIsKept) {
  struct Case {
    int width, height;
    NineGridInset expected;
  };
  const Case cases[] = {
      {80, 80, {10, 10, 70, 70}},
      {81, 81, {20, 20, 61, 61}},
      {100, 50, {5, 5, 95, 45}},
  };
  // One graphics object serves all three cases because only the inset that is written back is
  // checked.
  Surface surface(200, 200);
  Gdiplus::GpGraphics* graphics = nullptr;
  flat::GdipCreateFromHDC(surface.dc(), &graphics);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    GridPicture picture(c.width, c.height);
    Optional<NineGridInset> inset;
    DrawNineGridImage(graphics, picture.bitmap, 0, 0, 150, 150, inset);
    ASSERT_TRUE(inset.has_value());
    EXPECT_EQ(inset->Left, c.expected.Left);
    EXPECT_EQ(inset->Top, c.expected.Top);
    EXPECT_EQ(inset->Right, c.expected.Right);
    EXPECT_EQ(inset->Bottom, c.expected.Bottom);
  }

  flat::GdipDeleteGraphics(graphics);

  GridPicture picture(100, 100);
  Surface offset_surface(200, 200);
  flat::GdipCreateFromHDC(offset_surface.dc(), &graphics);
  // A given inset must come back unchanged. Drawn at (10, 20) with size 100 × 80, the last painted
  // pixel is (109, 99), and (110, 100) stays zero.
  Optional<NineGridInset> given = NineGridInset{30, 30, 70, 70};
  DrawNineGridImage(graphics, picture.bitmap, 10, 20, 100, 80, given);
  flat::GdipDeleteGraphics(graphics);
  EXPECT_EQ(given->Left, 30);
  EXPECT_EQ(given->Top, 30);
  EXPECT_EQ(given->Right, 70);
  EXPECT_EQ(given->Bottom, 70);
  // Drawn at the offset: the corner piece starts at (10, 20).
  EXPECT_EQ(offset_surface.Pixel(10, 20), GridPicture::PieceColour(0, 0));
  EXPECT_EQ(offset_surface.Pixel(9, 19), 0u);
  EXPECT_EQ(offset_surface.Pixel(109, 99), GridPicture::PieceColour(2, 2));
  EXPECT_EQ(offset_surface.Pixel(110, 100), 0u);
}

// Radius 0 and −3 both give a plain four-point rectangle starting at (10, 20). Radius 4 adds curve
// points and starts at y 24, and radius 150 starts at y 120 rather than 170.
TEST(RoundedRectPath, RadiusShapesTheCorners) {
  struct Case {
    std::int32_t radius;
    int points;         // 4 for a plain rectangle
    float first_y;      // the first point: (10, first_y)
  };
  const Case cases[] = {{0, 4, 20}, {-3, 4, 20}, {4, 0, 24}, {150, 0, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    Gdiplus::GpPath* path = CreateRoundedRectPath(10, 20, 400, 300, c.radius);
    ASSERT_NE(path, nullptr);
    INT count = 0;
    flat::GdipGetPointCount(path, &count);
    // A zero in `points` means the curved case, checked only as more than four points.
    if (c.points) EXPECT_EQ(count, c.points);
    else EXPECT_GT(count, 4);
    std::vector<Gdiplus::PointF> points(count);
    std::vector<BYTE> types(count);
    flat::GdipGetPathPoints(path, points.data(), count);
    flat::GdipGetPathTypes(path, types.data(), count);
    EXPECT_FLOAT_EQ(points[0].X, 10);
    EXPECT_NEAR(points[0].Y, c.first_y, 0.01);
    // The last point must carry the close flag, so the outline ends joined to its start.
    EXPECT_TRUE(types[count - 1] & Gdiplus::PathPointTypeCloseSubpath);
    Gdiplus::RectF bounds;
    // Whatever the radius, the bounds stay 400 × 300 to within half a pixel.
    flat::GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
    EXPECT_NEAR(bounds.Width, 400, 0.5);
    EXPECT_NEAR(bounds.Height, 300, 0.5);
    flat::GdipDeletePath(path);
  }
}

}  // namespace

namespace {

// The red channel of the screen along a row: with no compositor on the virtual
// display, a layered window shows its premultiplied pixels as they are.
std::vector<int> ScreenReds(int x, int y, int count) {
  // One row of the screen is copied into a 1-pixel-high surface, and the red byte (bits 16..23) of
  // each pixel is read.
  Surface surface(count, 1);
  HDC screen = GetDC(nullptr);
  BitBlt(surface.dc(), 0, 0, count, 1, screen, x, y, SRCCOPY);
  ReleaseDC(nullptr, screen);
  std::vector<int> reds;
  for (int i = 0; i < count; ++i) reds.push_back(static_cast<int>((surface.Pixel(i, 0) >> 16) & 0xFF));
  return reds;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// Away from the other tests' windows, which may be on screen at the same time.
TEST(ShadowWindow, ShowsTheRenderedShadowAroundTheWindowWhereverItGoes) {
  TestWindow window(900, 800, 120, 80);
  ASSERT_EQ(SetWindowShadow(window.get(), Colour{0x000000FF}, 6), 1);
  // Pumping lets the queued window messages run before the screen is read.
  PumpMessages();
  // Colour 0x000000FF is pure red, so the premultiplied red equals the alpha, and the screen shows
  // the outline steps for size 6.
  const std::vector<int> outlines = {16, 32, 48, 64, 80, 96};
  // The window starts at x 900, so x 894..899 at y 840 (mid-height of 800..880) are the six rings,
  // outermost first.
  std::vector<int> reds = ScreenReds(894, 840, 6);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(reds[i], outlines[i], 2) << i;

  MoveWindow(window.get(), 1000, 850, 120, 80, FALSE);
  PumpMessages();
  // After the move to (1000, 850), the left rings sit at x 994..999, with mid-height at y 890.
  reds = ScreenReds(994, 890, 6);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(reds[i], outlines[i], 2) << i;
  // The window covers x 1000..1119, so x 1120..1125 run from the inner ring outwards and the
  // expected steps are reversed.
  reds = ScreenReds(1120, 890, 6);  // right edge, from the window outwards
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(reds[i], outlines[5 - i], 2) << i;
}

}  // namespace
