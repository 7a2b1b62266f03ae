/*
 * Supports the effects tests with a popup class whose procedure counts WM_MOVE, TestWindow
 * instances of that class, lookup of shadow windows by owner on the current thread, setup of the
 * two global shadow pictures, and readable 32-bit surfaces. A static session object starts GDI+
 * and registers the test class when the program starts, before any test creates a window.
 */
#include "tests/wine/effects/test_window.h"

#include "effects/memory_image.h"
#include "effects/shadow.h"
#include "wizard/globals.h"

namespace effects_test {
namespace {

// Shared by every test window, so tests compare before and after values instead of absolute
// counts.
int own_procedure_moves = 0;

const char kTestClass[] = "EffectsTestWindow";

// GDI+ for the whole test program, as the installer's start hooks provide it.
struct GdiplusSession {
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &TestWindowProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kTestClass;
    RegisterClassA(&window_class);
  }
  ULONG_PTR token = 0;
} session;

// Matches by class name. A null owner in the context matches every shadow window, and returning
// TRUE keeps the enumeration going.
BOOL CALLBACK CollectShadow(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(context);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpA(name, kShadowClassName) == 0 &&
      (found->first == nullptr || GetWindow(window, GW_OWNER) == found->first)) {
    found->second->push_back(window);
  }
  return TRUE;
}

}  // namespace

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOVE) ++own_procedure_moves;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

int OwnProcedureMoves() { return own_procedure_moves; }

TestWindow::TestWindow(int x, int y, int width, int height)
    : window_(CreateWindowExA(0, kTestClass, "effects", WS_POPUP, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr)) {
  ShowWindow(window_, SW_SHOWNA);
}

TestWindow::~TestWindow() { DestroyWindow(window_); }

std::vector<HWND> ShadowWindowsOf(HWND owner) {
  std::vector<HWND> windows;
  std::pair<HWND, std::vector<HWND>*> context{owner, &windows};
  EnumThreadWindows(GetCurrentThreadId(), &CollectShadow, reinterpret_cast<LPARAM>(&context));
  return windows;
}

bool AnyShadowWindowOnThisThread() { return !ShadowWindowsOf(nullptr).empty(); }

WNDPROC WindowProcedure(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

ShadowPictureGlobals::ShadowPictureGlobals() {
  ShadowImage5 = new MemoryImage;
  ShadowImage10 = new MemoryImage;
}

ShadowPictureGlobals::~ShadowPictureGlobals() {
  // Each image is cleared, then destroyed, then deleted. Setting the globals back to null
  // afterwards means later tests see no pictures.
  for (MemoryImage* image : {ShadowImage5, ShadowImage10}) {
    image->Clear();
    image->Destroy();
    delete image;
  }
  ShadowImage5 = ShadowImage10 = nullptr;
}

Surface::Surface(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row y starts at pixels_[y * width].
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  pixels_ = static_cast<std::uint32_t*>(bits);
  // The previous bitmap is kept so the destructor can select it back before deleting bitmap_,
  // which cannot be deleted while it is selected.
  previous_ = SelectObject(dc_, bitmap_);
}

Surface::~Surface() {
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

}  // namespace effects_test
