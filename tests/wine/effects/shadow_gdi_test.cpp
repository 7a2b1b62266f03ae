// GDI objects over many moves of a shadowed window: every repaint of the shadow gives
// back the device contexts, bitmaps and regions it made. The shadow repaints at every
// move of the installer's window, so one object kept per repaint soon exhausts the
// process's GDI handles. Windows' own object count (GetGuiResources) is not kept by
// Wine, so the calls the shadow code makes are counted at its imports.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "effects/shadow.h"
#include "tests/wine/effects/test_window.h"
#include "tests/wine/support/import_hook.h"

namespace {

// The handles made through the program's imports and not yet given back.
std::set<void*>* live_objects = nullptr;

void* Made(void* handle) {
  if (handle && live_objects) live_objects->insert(handle);
  return handle;
}
bool GivenBack(void* handle, bool done) {
  if (done && live_objects) live_objects->erase(handle);
  return done;
}

HDC WINAPI CountedCreateCompatibleDC(HDC dc) {
  return static_cast<HDC>(Made(SYSTEM_FUNCTION("gdi32.dll", CreateCompatibleDC)(dc)));
}
HBITMAP WINAPI CountedCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset) {
  return static_cast<HBITMAP>(
      Made(SYSTEM_FUNCTION("gdi32.dll", CreateDIBSection)(dc, info, usage, bits, section, offset)));
}
HBITMAP WINAPI CountedCreateCompatibleBitmap(HDC dc, int width, int height) {
  return static_cast<HBITMAP>(Made(SYSTEM_FUNCTION("gdi32.dll", CreateCompatibleBitmap)(dc, width, height)));
}
HRGN WINAPI CountedCreateRectRgn(int left, int top, int right, int bottom) {
  return static_cast<HRGN>(Made(SYSTEM_FUNCTION("gdi32.dll", CreateRectRgn)(left, top, right, bottom)));
}
HDC WINAPI CountedGetDC(HWND window) { return static_cast<HDC>(Made(SYSTEM_FUNCTION("user32.dll", GetDC)(window))); }
BOOL WINAPI CountedDeleteObject(HGDIOBJ object) { return GivenBack(object, SYSTEM_FUNCTION("gdi32.dll", DeleteObject)(object)); }
BOOL WINAPI CountedDeleteDC(HDC dc) { return GivenBack(dc, SYSTEM_FUNCTION("gdi32.dll", DeleteDC)(dc)); }
int WINAPI CountedReleaseDC(HWND window, HDC dc) { return GivenBack(dc, SYSTEM_FUNCTION("user32.dll", ReleaseDC)(window, dc) == 1) ? 1 : 0; }

// Counts, for its lifetime, the GDI objects that the program's code makes and deletes.
class GdiObjectCount {
 public:
  GdiObjectCount() {
    live_objects = &live_;
    const struct {
      const char* dll;
      const char* function;
      void* replacement;
    } hooks[] = {
        {"gdi32.dll", "CreateCompatibleDC", reinterpret_cast<void*>(&CountedCreateCompatibleDC)},
        {"gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(&CountedCreateDIBSection)},
        {"gdi32.dll", "CreateCompatibleBitmap", reinterpret_cast<void*>(&CountedCreateCompatibleBitmap)},
        {"gdi32.dll", "CreateRectRgn", reinterpret_cast<void*>(&CountedCreateRectRgn)},
        {"gdi32.dll", "DeleteObject", reinterpret_cast<void*>(&CountedDeleteObject)},
        {"gdi32.dll", "DeleteDC", reinterpret_cast<void*>(&CountedDeleteDC)},
        {"user32.dll", "GetDC", reinterpret_cast<void*>(&CountedGetDC)},
        {"user32.dll", "ReleaseDC", reinterpret_cast<void*>(&CountedReleaseDC)},
    };
    for (const auto& hook : hooks) {
      if (ImportHook::Imports(hook.dll, hook.function)) {
        hooks_.push_back(std::make_unique<ImportHook>(hook.dll, hook.function, hook.replacement));
      }
    }
  }
  ~GdiObjectCount() { live_objects = nullptr; }
  std::size_t Live() const { return live_.size(); }

 private:
  std::set<void*> live_;
  std::vector<std::unique_ptr<ImportHook>> hooks_;
};

class ShadowGdiObjects : public testing::TestWithParam<std::pair<Colour, std::int32_t>> {
  effects_test::ShadowPictureGlobals pictures_;
};

TEST_P(ShadowGdiObjects, MovesAndResizesKeepNoObjectBehind) {
  const auto [colour, size] = GetParam();
  effects_test::TestWindow window(100, 100, 300, 200);
  ASSERT_EQ(SetWindowShadow(window.get(), colour, size), 1);
  HWND shadow = GetShadowWindow(window.get());
  const RECT before = effects_test::WindowRect(shadow);

  GdiObjectCount count;
  for (int step = 1; step <= 50; ++step) {
    // Every other step also changes the size: the shadow is rendered anew for both.
    const int grow = step % 2 ? 0 : step % 20;
    SetWindowPos(window.get(), nullptr, 100 + step, 100 + step / 2, 300 + grow, 200 + grow,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EXPECT_EQ(count.Live(), 0u) << "GDI objects made by the shadow and never deleted";
  // The moves did reach the shadow: it followed the window.
  const RECT after = effects_test::WindowRect(shadow);
  EXPECT_EQ(after.left - before.left, 50);
  EXPECT_EQ(after.top - before.top, 25);
}

INSTANTIATE_TEST_SUITE_P(Shadows, ShadowGdiObjects,
                         testing::Values(std::pair<Colour, std::int32_t>{0, 5},  // the ready-made pictures
                                         std::pair<Colour, std::int32_t>{0, 10},
                                         std::pair<Colour, std::int32_t>{0x00336699, 8}),  // drawn outlines
                         [](const auto& info) {
                           return (info.param.first ? std::string("Outlines") : std::string("Picture")) +
                                  std::to_string(info.param.second);
                         });

}  // namespace
