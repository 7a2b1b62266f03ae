// Windows of the effects tests: a plain popup with a procedure of its own, the
// shadow windows it owns, and 32-bit surfaces whose pixels can be read.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

namespace effects_test {

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// How many WM_MOVE messages the test windows' own procedure has seen.
int OwnProcedureMoves();

// A shown popup window of the given place and size, destroyed with the holder.
class TestWindow {
 public:
  TestWindow(int x, int y, int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The windows of the shadow class that `owner` owns.
std::vector<HWND> ShadowWindowsOf(HWND owner);
// Whether this thread has any window of the shadow class (other test programs may
// run at the same time, so no search over the whole desktop).
bool AnyShadowWindowOnThisThread();

// The window procedure in place now.
WNDPROC WindowProcedure(HWND window);

RECT WindowRect(HWND window);

// The installer's two global shadow pictures, empty, for the life of the holder, as
// they exist from start to exit in the installer.
class ShadowPictureGlobals {
 public:
  ShadowPictureGlobals();
  ~ShadowPictureGlobals();
  ShadowPictureGlobals(const ShadowPictureGlobals&) = delete;
  ShadowPictureGlobals& operator=(const ShadowPictureGlobals&) = delete;
};

// A top-down 32-bit DIB section selected into a memory DC, all zeros at the start.
class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return dc_; }
  // Bytes in memory order: blue, green, red, alpha.
  std::uint32_t Pixel(int x, int y) const { return pixels_[y * width_ + x]; }
  int Alpha(int x, int y) const { return static_cast<int>(Pixel(x, y) >> 24); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  std::uint32_t* pixels_ = nullptr;
};

}  // namespace effects_test
