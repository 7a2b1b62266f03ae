// The window snapshot: a run-time window's rectangle is read from the surface the
// window composes (what it shows, even while another window covers it); any other
// window is copied from the screen.
#include <vector>

#include "platform/runtime/commands.h"
#include "platform/runtime/core/bmp.h"
#include "platform/runtime/internal.h"

namespace runtime {
namespace {

Bytes CaptureFromSurface(WindowUnit& window, const RECT& screen_rect) {
  // The surface as it is to be shown; the screen takes it with the window's next
  // present, together with whatever the caller changes next (the slide's blurred
  // strip), rather than in a present of its own.
  window.ComposeMarked();
  RECT window_rect{};
  GetWindowRect(window.Handle(), &window_rect);
  int width = screen_rect.right - screen_rect.left, height = screen_rect.bottom - screen_rect.top;
  SIZE surface = window.SurfaceSize();
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
  int left = screen_rect.left - window_rect.left, top = screen_rect.top - window_rect.top;
  for (int y = 0; y < height; ++y) {
    int source_y = top + y;
    if (source_y < 0 || source_y >= surface.cy) continue;
    for (int x = 0; x < width; ++x) {
      int source_x = left + x;
      if (source_x < 0 || source_x >= surface.cx) continue;
      const std::uint8_t* from = window.SurfacePixels() + (static_cast<size_t>(source_y) * surface.cx + source_x) * 4;
      std::copy(from, from + 4, pixels.data() + (static_cast<size_t>(y) * width + x) * 4);
    }
  }
  return EncodeBmp24(pixels.data(), width, height, width * 4);
}

Bytes CaptureFromScreen(const RECT& screen_rect) {
  int width = screen_rect.right - screen_rect.left, height = screen_rect.bottom - screen_rect.top;
  BITMAPINFO info = detail::TopDownArgbInfo(width, height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  Bytes result;
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, screen_rect.left, screen_rect.top, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    result = EncodeBmp24(static_cast<const std::uint8_t*>(bits), width, height, width * 4);
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return result;
}

}  // namespace

Bytes CaptureWindowBitmap(HWND window) {
  RECT rect{};
  if (!window || !IsWindow(window) || !GetWindowRect(window, &rect)) return {};
  if (rect.right <= rect.left || rect.bottom <= rect.top) return {};
  if (WindowUnit* owner = detail::FindWindowByHandle(GetAncestor(window, GA_ROOT))) {
    return CaptureFromSurface(*owner, rect);
  }
  return CaptureFromScreen(rect);
}

}  // namespace runtime
