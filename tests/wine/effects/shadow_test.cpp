// Attaching, following and detaching the drop shadow on real windows.
#include <gtest/gtest.h>

#include "effects/shadow.h"
#include "tests/wine/effects/test_window.h"

namespace {

using effects_test::ShadowWindowsOf;
using effects_test::TestWindow;
using effects_test::WindowProcedure;
using effects_test::WindowRect;

// Reads a window property as an integer. A missing property reads as 0.
INT_PTR Property(HWND window, const char* name) { return reinterpret_cast<INT_PTR>(GetPropA(window, name)); }

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

// Covers the whole life cycle: attach with defaults (colour 0, size 5), attach again with new
// values, detach, then detach again.
TEST(Shadow, AttachUpdateAndDetach) {
  TestWindow window(100, 100, 300, 200);
  // The window's own procedure is kept so the test can check that detaching restores it.
  const WNDPROC own = WindowProcedure(window.get());

  ASSERT_EQ(SetWindowShadow(window.get()), 1);
  auto shadows = ShadowWindowsOf(window.get());
  ASSERT_EQ(shadows.size(), 1u);
  HWND shadow = shadows[0];
  EXPECT_EQ(GetPropA(window.get(), kShadowWindowProperty), shadow);
  EXPECT_EQ(WindowProcedure(window.get()), &ShadowSubclassProcEntry);
  EXPECT_NE(Property(window.get(), kShadowPreviousProcProperty), 0);
  EXPECT_EQ(Property(shadow, kShadowColourProperty), 0);
  EXPECT_EQ(Property(shadow, kShadowSizeProperty), 5);
  const LONG_PTR extended = GetWindowLongPtrA(shadow, GWL_EXSTYLE);
  // The shadow window is layered, passes clicks through, is never activated, and is also disabled.
  EXPECT_EQ(extended & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE),
            WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongPtrA(shadow, GWL_STYLE) & WS_DISABLED);

  // A second call with other values: the same shadow window, the procedure replaced
  // once, the new colour and size.
  const INT_PTR stored = Property(window.get(), kShadowPreviousProcProperty);
  ASSERT_EQ(SetWindowShadow(window.get(), Colour{0x00336699}, 8), 1);
  shadows = ShadowWindowsOf(window.get());
  ASSERT_EQ(shadows.size(), 1u);
  EXPECT_EQ(shadows[0], shadow);
  // An unchanged stored procedure shows that the second attach did not save
  // ShadowSubclassProcEntry as the previous procedure.
  EXPECT_EQ(Property(window.get(), kShadowPreviousProcProperty), stored);
  EXPECT_EQ(WindowProcedure(window.get()), &ShadowSubclassProcEntry);
  EXPECT_EQ(Property(shadow, kShadowColourProperty), 0x00336699);
  EXPECT_EQ(Property(shadow, kShadowSizeProperty), 8);
  // Size 8 around the 300 × 200 window at (100, 100): 92 = 100 − 8, 408 = 400 + 8 and 308 = 300 +
  // 8.
  ExpectRect(WindowRect(shadow), 92, 92, 408, 308);

  // The window's own procedure still gets its messages through the shadow's.
  const int moves = effects_test::OwnProcedureMoves();
  SetWindowPos(window.get(), nullptr, 120, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // TestWindowProc counts WM_MOVE, so a higher count shows that the subclass passed the message
  // on.
  EXPECT_GT(effects_test::OwnProcedureMoves(), moves);

  // Size 0 detaches the shadow and returns 0.
  EXPECT_EQ(SetWindowShadow(window.get(), {}, 0), 0);
  EXPECT_EQ(WindowProcedure(window.get()), own);
  EXPECT_FALSE(IsWindow(shadow));
  EXPECT_TRUE(ShadowWindowsOf(window.get()).empty());
  EXPECT_EQ(Property(window.get(), kShadowWindowProperty), 0);
  EXPECT_EQ(Property(window.get(), kShadowPreviousProcProperty), 0);

  // Detaching again, or a negative size, does no harm.
  EXPECT_EQ(SetWindowShadow(window.get(), {}, -3), 0);
  EXPECT_EQ(WindowProcedure(window.get()), own);
}

// Every size from 151 up is stored as 151. For the 60 × 40 window at (300, 300): 149 = 300 − 151,
// 511 = 360 + 151 and 491 = 340 + 151.
TEST(Shadow, SizeIsHeldToTheLargestThatCanBeDrawn) {
  // Beyond 151 nothing more shows; such sizes once took minutes or ended the process.
  TestWindow window(300, 300, 60, 40);
  for (const std::int32_t size : {151, 1500, 0x7FFFFFFF}) {
    ASSERT_EQ(SetWindowShadow(window.get(), Colour{0x00FF0000}, size), 1) << size;
    HWND shadow = GetShadowWindow(window.get());
    EXPECT_EQ(Property(shadow, kShadowSizeProperty), 151) << size;
    ExpectRect(WindowRect(shadow), 149, 149, 511, 491);
  }
  // Another program may write the property: the shadow still keeps to the bound.
  HWND shadow = GetShadowWindow(window.get());
  // The property is written directly, then the shadow is repositioned, and the rectangle still
  // uses the 151 bound.
  SetPropA(shadow, kShadowSizeProperty, reinterpret_cast<HANDLE>(INT_PTR{5000}));
  UpdateShadowWindow(window.get());
  ExpectRect(WindowRect(shadow), 149, 149, 511, 491);
  // The installer's size is held as given.
  ASSERT_EQ(SetWindowShadow(window.get(), Colour{0}, 5), 1);
  EXPECT_EQ(Property(shadow, kShadowSizeProperty), 5);
  // 295 = 300 − 5, 365 = 360 + 5 and 345 = 340 + 5.
  ExpectRect(WindowRect(shadow), 295, 295, 365, 345);
}

TEST(Shadow, FollowsTheWindowAroundItsEdges) {
  TestWindow window(100, 100, 300, 200);
  ASSERT_EQ(SetWindowShadow(window.get(), Colour{0}, 5), 1);
  HWND shadow = ShadowWindowsOf(window.get()).at(0);
  EXPECT_TRUE(IsWindowVisible(shadow));
  ExpectRect(WindowRect(shadow), 95, 95, 405, 305);

  // Moving to (200, 150) keeps the 5-pixel margin: 195, 145, 505 (500 + 5) and 355 (350 + 5).
  MoveWindow(window.get(), 200, 150, 300, 200, FALSE);
  ExpectRect(WindowRect(shadow), 195, 145, 505, 355);
  // Resizing to 400 × 100 without moving: 605 = 600 + 5 and 255 = 250 + 5.
  SetWindowPos(window.get(), nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectRect(WindowRect(shadow), 195, 145, 605, 255);
}

TEST(Shadow, HiddenWhileTheWindowIsHiddenMaximisedOrMinimised) {
  TestWindow window(100, 100, 300, 200);
  ASSERT_EQ(SetWindowShadow(window.get(), Colour{0x00FF0000}, 6), 1);
  HWND shadow = ShadowWindowsOf(window.get()).at(0);

  ShowWindow(window.get(), SW_MAXIMIZE);
  EXPECT_FALSE(IsWindowVisible(shadow));
  ShowWindow(window.get(), SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(shadow));
  ExpectRect(WindowRect(shadow), 94, 94, 406, 306);

  ShowWindow(window.get(), SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(shadow));
  ShowWindow(window.get(), SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(shadow));

  ShowWindow(window.get(), SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(shadow));
  ShowWindow(window.get(), SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(shadow));

  // The message announces the change: the shadow goes although the window is
  // still visible when it arrives.
  SendMessageA(window.get(), WM_SHOWWINDOW, FALSE, 0);
  EXPECT_TRUE(IsWindowVisible(window.get()));
  EXPECT_FALSE(IsWindowVisible(shadow));
}

TEST(Shadow, NotAWindowGetsNothing) {
  HWND not_a_window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffe1234));
  // Both attaching and detaching fail with 0, and no shadow window is left on the thread.
  EXPECT_EQ(SetWindowShadow(not_a_window), 0);
  EXPECT_EQ(SetWindowShadow(not_a_window, {}, 0), 0);
  EXPECT_FALSE(effects_test::AnyShadowWindowOnThisThread());
}

TEST(Shadow, WindowWithoutSizeHasItsShadowShownButNotPlaced) {
  TestWindow window(100, 100, 0, 0);
  ASSERT_EQ(SetWindowShadow(window.get()), 1);
  HWND shadow = ShadowWindowsOf(window.get()).at(0);
  EXPECT_TRUE(IsWindowVisible(shadow));
  // A window with no size still gets a shown shadow, but its rectangle stays empty at the origin.
  ExpectRect(WindowRect(shadow), 0, 0, 0, 0);
}

TEST(Shadow, ClassIsRegisteredOnceAndShadowWindowsLeaveWithTheirOwner) {
  // Registering the class twice succeeds both times.
  EXPECT_TRUE(RegisterShadowClass(kShadowClassName));
  EXPECT_TRUE(RegisterShadowClass(kShadowClassName));
  WNDCLASSEXA window_class{};
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), kShadowClassName, &window_class));
  EXPECT_EQ(window_class.lpfnWndProc, &ShadowClassProcEntry);

  HWND shadow = nullptr;
  {
    TestWindow window(100, 100, 300, 200);
    ASSERT_EQ(SetWindowShadow(window.get()), 1);
    shadow = GetShadowWindow(window.get());
    EXPECT_EQ(ShadowWindowsOf(window.get()).at(0), shadow);
  }
  // The shadow window is destroyed along with its owner when the TestWindow goes out of scope.
  EXPECT_FALSE(IsWindow(shadow));
}

}  // namespace
