// The drop shadow's picture: rendered into a 32-bit bitmap with GDI+ and handed to
// the layered shadow window with per-pixel alpha.
#include <algorithm>

#include "effects/memory_image.h"
#include "effects/shadow.h"
#include "platform/runtime/commands.h"
#include "wizard/globals.h"

namespace flat = Gdiplus::DllExports;

namespace {

// The held picture of a black shadow of size 5 or 10, decoded from the embedded PNG
// the first time it is drawn; a picture that does not decode is tried again at the
// next repaint.
Gdiplus::GpImage* ShadowPicture(std::int32_t picture_size) {
  MemoryImage* holder = picture_size == 5 ? ShadowImage5 : ShadowImage10;
  if (!holder) return nullptr;
  if (Gdiplus::GpImage* image = holder->GetHandle()) return image;
  holder->LoadFromBytes(runtime::LoadResourceBytes(picture_size == 5 ? "ShadowPicture5" : "ShadowPicture10"));
  return holder->GetHandle();
}

void DrawShadowOutlines(Gdiplus::GpGraphics* graphics, Colour colour, std::int32_t size,
                        std::int32_t width, std::int32_t height) {
  // XOR against the unlimited starting clip: everything but the window's own area.
  HRGN window_area = CreateRectRgn(size, size, width - size, height - size);
  flat::GdipSetClipHrgn(graphics, window_area, Gdiplus::CombineModeXor);
  flat::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
  flat::GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityAssumeLinear);
  for (std::int32_t i = 1; i <= size; ++i) {
    Gdiplus::GpPen* pen = nullptr;
    flat::GdipCreatePen1(ColourToArgb(colour, ShadowOutlineAlpha(size, i)), 1.0f, Gdiplus::UnitPixel, &pen);
    Gdiplus::GpPath* path = CreateRoundedRectPath(static_cast<float>(i - 1), static_cast<float>(i - 1),
                                                  static_cast<float>(width - 2 * i + 1),
                                                  static_cast<float>(height - 2 * i + 1), 4);
    flat::GdipDrawPath(graphics, pen, path);
    flat::GdipDeletePath(path);
    flat::GdipDeletePen(pen);
  }
  flat::GdipResetClip(graphics);
  DeleteObject(window_area);
}

}  // namespace

void RepaintShadowWindow(HWND window, Optional<std::int32_t> width, Optional<std::int32_t> height) {
  HWND shadow = static_cast<HWND>(GetPropA(window, kShadowWindowProperty));
  if (!shadow) return;
  std::int32_t shadow_width = width.value_or(0);
  std::int32_t shadow_height = height.value_or(0);
  if (shadow_width == 0 || shadow_height == 0) {
    RECT rect{};
    GetWindowRect(shadow, &rect);
    shadow_width = rect.right - rect.left;
    shadow_height = rect.bottom - rect.top;
    if (shadow_width == 0 || shadow_height == 0) return;
  }

  HDC screen = GetDC(shadow);
  HDC memory = CreateCompatibleDC(screen);
  // A fresh 32-bit DIB section is all zeros: fully transparent where nothing is drawn.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shadow_width;
  info.bmiHeader.biHeight = shadow_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(shadow_width) * static_cast<DWORD>(shadow_height) * 4;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);

  DrawShadow(shadow, memory, shadow_width, shadow_height);

  SIZE size{shadow_width, shadow_height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // No destination point: the shadow stays where SetWindowPos put it.
  UpdateLayeredWindow(shadow, screen, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA);

  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(shadow, screen);
}

void DrawShadow(HWND shadow, HDC dc, std::int32_t width, std::int32_t height) {
  const auto colour = static_cast<Colour>(reinterpret_cast<UINT_PTR>(GetPropA(shadow, kShadowColourProperty)));
  const auto size = static_cast<std::int32_t>(
      std::clamp<INT_PTR>(reinterpret_cast<INT_PTR>(GetPropA(shadow, kShadowSizeProperty)), 0, kMaxShadowSize));

  Gdiplus::GpGraphics* graphics = nullptr;
  flat::GdipCreateFromHDC(dc, &graphics);
  if (const std::int32_t picture_size = ShadowPictureSize(colour, size)) {
    DrawNineGridImage(graphics, ShadowPicture(picture_size), 0, 0, static_cast<float>(width),
                      static_cast<float>(height));
  } else if (ShadowOutlineStep(size) > 0) {
    // With a step of 0 every outline is fully transparent: nothing to draw.
    DrawShadowOutlines(graphics, colour, size, width, height);
  }
  flat::GdipDeleteGraphics(graphics);
}

void DrawNineGridImage(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, std::int32_t x,
                       std::int32_t y, float width, float height, Optional<NineGridInset>& inset) {
  Gdiplus::REAL source_width = 0;
  Gdiplus::REAL source_height = 0;
  flat::GdipGetImageDimension(image, &source_width, &source_height);
  if (!inset) inset = DefaultNineGridInset(source_width, source_height);
  const NineGridPieces pieces = LayoutNineGrid(static_cast<float>(x), static_cast<float>(y), width, height,
                                               source_width, source_height, *inset);
  for (const NineGridPiece& piece : pieces) {
    flat::GdipDrawImageRectRect(graphics, image, piece.target.x, piece.target.y, piece.target.width,
                                piece.target.height, piece.source.x, piece.source.y, piece.source.width,
                                piece.source.height, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  }
}

void DrawNineGridImage(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, std::int32_t x,
                       std::int32_t y, float width, float height) {
  Optional<NineGridInset> inset;
  DrawNineGridImage(graphics, image, x, y, width, height, inset);
}

Gdiplus::GpPath* CreateRoundedRectPath(float x, float y, float width, float height, std::int32_t radius) {
  Gdiplus::GpPath* path = nullptr;
  flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  if (radius <= 0) {
    flat::GdipAddPathRectangle(path, x, y, width, height);
    return path;
  }
  // Corners that do not fit the rectangle are drawn as they come.
  const float diameter = 2.0f * static_cast<float>(std::clamp(radius, 1, 100));
  flat::GdipAddPathArc(path, x, y, diameter, diameter, 180, 90);
  flat::GdipAddPathArc(path, x + width - diameter, y, diameter, diameter, 270, 90);
  flat::GdipAddPathArc(path, x + width - diameter, y + height - diameter, diameter, diameter, 0, 90);
  flat::GdipAddPathArc(path, x, y + height - diameter, diameter, diameter, 90, 90);
  flat::GdipClosePathFigure(path);
  return path;
}
