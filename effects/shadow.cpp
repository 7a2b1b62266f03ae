// The drop shadow's life on a window: attaching, following, detaching, and the two
// window procedures through which Windows reaches it.
#include "effects/shadow.h"

#include <algorithm>

namespace {

HWND ShadowWindowOf(HWND window) {
  return static_cast<HWND>(GetPropA(window, kShadowWindowProperty));
}

// Held to the bound also when read: the property is open to other programs.
std::int32_t ShadowSizeOf(HWND shadow) {
  const INT_PTR size = reinterpret_cast<INT_PTR>(GetPropA(shadow, kShadowSizeProperty));
  return static_cast<std::int32_t>(std::clamp<INT_PTR>(size, 0, kMaxShadowSize));
}

void SetIntegerProperty(HWND window, const char* name, INT_PTR value) {
  SetPropA(window, name, reinterpret_cast<HANDLE>(value));
}

std::int32_t DetachShadow(HWND window) {
  HWND shadow = ShadowWindowOf(window);
  if (IsWindow(shadow)) {
    RemovePropA(shadow, kShadowColourProperty);
    RemovePropA(shadow, kShadowSizeProperty);
    DestroyWindow(shadow);
  }
  RemovePropA(window, kShadowWindowProperty);
  if (HANDLE previous = GetPropA(window, kShadowPreviousProcProperty)) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(window, kShadowPreviousProcProperty);
  }
  return 0;
}

}  // namespace

std::int32_t SetWindowShadow(HWND window, Optional<Colour> colour, Optional<std::int32_t> size) {
  if (!IsWindow(window)) return 0;
  if (size && *size <= 0) return DetachShadow(window);

  HWND shadow = GetShadowWindow(window);
  if (!shadow) return 0;
  SetIntegerProperty(shadow, kShadowColourProperty, static_cast<INT_PTR>(colour.value_or(0)));
  SetIntegerProperty(shadow, kShadowSizeProperty, std::min(size.value_or(5), kMaxShadowSize));
  UpdateShadowWindow(window);

  // Hooked once: a later call only changes colour and size, so the procedure stored
  // is always the window's own and never the shadow's.
  if (!GetPropA(window, kShadowPreviousProcProperty)) {
    const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC,
                                                reinterpret_cast<LONG_PTR>(&ShadowSubclassProcEntry));
    SetIntegerProperty(window, kShadowPreviousProcProperty, previous);
  }
  return 1;
}

HWND GetShadowWindow(HWND window) {
  HWND existing = ShadowWindowOf(window);
  if (IsWindow(existing)) return existing;
  if (!RegisterShadowClass(kShadowClassName)) return nullptr;

  // Owned by the window, so it stays above it and goes when it goes; transparent to
  // the mouse and never activated, so the window keeps its input and focus.
  HWND shadow = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, kShadowClassName,
                                "", WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0, window, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!shadow) return nullptr;
  SetPropA(window, kShadowWindowProperty, shadow);
  return shadow;
}

bool RegisterShadowClass(const Text& class_name) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  WNDCLASSEXA window_class{};
  if (GetClassInfoExA(module, class_name.c_str(), &window_class)) return true;

  window_class = WNDCLASSEXA{};
  window_class.cbSize = sizeof(WNDCLASSEXA);
  window_class.lpfnWndProc = &ShadowClassProcEntry;
  window_class.hInstance = module;
  window_class.lpszClassName = class_name.c_str();
  return RegisterClassExA(&window_class) != 0;
}

LRESULT ShadowClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK ShadowClassProcEntry(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return ShadowClassProc(hwnd, message, wparam, lparam);
}

void UpdateShadowWindow(HWND window, Optional<bool> visible) {
  HWND shadow = ShadowWindowOf(window);
  if (!shadow) return;
  const bool shown = visible ? *visible : IsWindowVisible(window) != FALSE;
  if (!shown || IsZoomed(window) || IsIconic(window)) {
    ShowWindow(shadow, SW_HIDE);
    return;
  }
  if (!IsWindowVisible(shadow)) ShowWindow(shadow, SW_SHOWNA);

  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width == 0 || height == 0) return;
  const std::int32_t size = ShadowSizeOf(shadow);
  SetWindowPos(shadow, nullptr, rect.left - size, rect.top - size, width + 2 * size, height + 2 * size,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RepaintShadowWindow(window, width + 2 * size, height + 2 * size);
}

LRESULT ShadowSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The window's own procedure goes first, so the shadow sees the new position,
  // size and visibility.
  const LRESULT result = CallPreviousWindowProc(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
      UpdateShadowWindow(hwnd);
      break;
    case WM_SHOWWINDOW:
      // Sent before the visibility changes: wParam tells what it is about to become.
      UpdateShadowWindow(hwnd, wparam != 0);
      break;
    default:
      break;
  }
  return result;
}

LRESULT CALLBACK ShadowSubclassProcEntry(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return ShadowSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CallPreviousWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kShadowPreviousProcProperty));
  if (previous) return CallWindowProcA(previous, hwnd, message, wparam, lparam);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}
