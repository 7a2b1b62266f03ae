// Backdrop, region and optional shadow of a window, against Wine's user32 and gdi32.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "effects/shadow.h"
#include "effects/window_effects.h"
#include "tests/wine/effects/test_window.h"

namespace {

using effects_test::ShadowWindowsOf;
using effects_test::TestWindow;
using effects_test::WindowProcedure;

// What the stand-in for SetWindowCompositionAttribute saw, and the record's bytes as
// user32 reads them: attribute, pointer and size, each field pointer-sized but the
// first.
struct AttributeCall {
  int calls = 0;
  HWND window = nullptr;
  CompositionAttributeData data{};
  AccentSettings accent{};
  std::uint8_t bytes[3 * sizeof(void*)] = {};
};
AttributeCall last_call;

BOOL WINAPI RecordAttribute(HWND window, CompositionAttributeData* data) {
  ++last_call.calls;
  last_call.window = window;
  last_call.data = *data;
  last_call.accent = *static_cast<AccentSettings*>(data->Data);
  std::memcpy(last_call.bytes, data, sizeof last_call.bytes);
  return FALSE;  // a refusal must not stop the other effects
}

// Leaves a pattern on the stack below the caller, where the next call's locals go.
__attribute__((noinline)) void DirtyTheStack() {
  volatile std::uint8_t junk[8192];
  for (std::size_t i = 0; i < sizeof junk; ++i) junk[i] = 0xA5;
}

class WindowEffects : public testing::Test {
 protected:
  void TearDown() override {
    // Back to user32's own function for the next test.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    ReplaceSetWindowCompositionAttributeForTesting(reinterpret_cast<SetWindowCompositionAttributeFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetWindowCompositionAttribute"))));
  }
};

HRGN RegionOf(HWND window) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(window, region), ERROR);
  return region;
}

TEST_F(WindowEffects, MainWindowGetsASquareRegionOverItsWholeRectangle) {
  TestWindow window(0, 0, 857, 756);
  ApplyWindowEffects(window.get(), 0, 0, 0, false);

  HRGN region = RegionOf(window.get());
  HRGN expected = CreateRoundRectRgn(0, 0, 858, 757, 0, 0);
  EXPECT_TRUE(EqualRgn(region, expected));
  EXPECT_TRUE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 856, 0));
  EXPECT_TRUE(PtInRegion(region, 856, 755));
  DeleteObject(expected);
  DeleteObject(region);
}

TEST_F(WindowEffects, CornersFollowTheEllipse) {
  TestWindow window(0, 0, 200, 100);
  SetWindowRegion(window.get(), 40, 30);

  HRGN region = RegionOf(window.get());
  EXPECT_FALSE(PtInRegion(region, 1, 1));
  EXPECT_FALSE(PtInRegion(region, 198, 98));
  EXPECT_TRUE(PtInRegion(region, 100, 0));
  EXPECT_TRUE(PtInRegion(region, 0, 50));
  EXPECT_TRUE(PtInRegion(region, 100, 50));
  DeleteObject(region);
}

TEST_F(WindowEffects, BlurBehindAccentRecord) {
  ReplaceSetWindowCompositionAttributeForTesting(&RecordAttribute);
  TestWindow window(0, 0, 300, 200);
  last_call = {};
  DirtyTheStack();
  ApplyWindowEffects(window.get(), 0, 0, 0, false);

  EXPECT_EQ(last_call.calls, 1);
  // The whole size field, all of its bytes on 64-bit, whatever the stack held before.
  EXPECT_EQ(sizeof(last_call.data.DataSize), sizeof(void*));
  std::uint64_t size_field = 0;
  std::memcpy(&size_field, last_call.bytes + 2 * sizeof(void*), sizeof(void*));
  EXPECT_EQ(size_field, 16u);
  EXPECT_EQ(last_call.window, window.get());
  EXPECT_EQ(last_call.data.Attribute, 19);
  EXPECT_EQ(last_call.data.DataSize, 16u);
  EXPECT_EQ(last_call.accent.State, 3);
  EXPECT_EQ(last_call.accent.Flags, 0);
  EXPECT_EQ(last_call.accent.GradientColour, 0);
  EXPECT_EQ(last_call.accent.AnimationId, 0);
  // Refused by the stand-in, yet the region is set.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(window.get(), region), SIMPLEREGION);
  DeleteObject(region);
}

// A user32 without SetWindowCompositionAttribute: no backdrop, and the program goes
// on with the shadow and the region.
TEST_F(WindowEffects, WithoutTheBackdropFunctionShadowAndRegionStillCome) {
  ReplaceSetWindowCompositionAttributeForTesting(nullptr);
  TestWindow window(100, 100, 300, 200);
  ApplyWindowEffects(window.get(), 0, 0, {}, true);

  EXPECT_EQ(ShadowWindowsOf(window.get()).size(), 1u);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(window.get(), region), SIMPLEREGION);
  DeleteObject(region);
}

TEST_F(WindowEffects, ShadowOffTouchesNothingOfTheShadowModule) {
  TestWindow window(100, 100, 300, 200);
  const WNDPROC own = WindowProcedure(window.get());
  ApplyWindowEffects(window.get(), 0, 0, 0, false);

  EXPECT_EQ(WindowProcedure(window.get()), own);
  EXPECT_EQ(GetPropA(window.get(), kShadowWindowProperty), nullptr);
  EXPECT_EQ(GetPropA(window.get(), kShadowPreviousProcProperty), nullptr);
  EXPECT_TRUE(ShadowWindowsOf(window.get()).empty());
  EXPECT_FALSE(effects_test::AnyShadowWindowOnThisThread());
}

TEST_F(WindowEffects, ShadowOnGivesSizeFiveInTheColourGivenOrBlack) {
  struct Case {
    Optional<std::uint8_t> colour;
    INT_PTR expected;
  };
  for (const Case& c : {Case{{}, 0}, Case{std::uint8_t{200}, 200}}) {
    TestWindow window(100, 100, 300, 200);
    ApplyWindowEffects(window.get(), 0, 0, c.colour, true);
    const auto shadows = ShadowWindowsOf(window.get());
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropA(shadows[0], kShadowColourProperty)), c.expected);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropA(shadows[0], kShadowSizeProperty)), 5);
    EXPECT_EQ(WindowProcedure(window.get()), &ShadowSubclassProcEntry);
  }
}

TEST_F(WindowEffects, NotAWindowFailsQuietly) {
  HWND not_a_window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffe1234));
  ApplyWindowEffects(not_a_window, 10, 10, 0, true);
  EXPECT_FALSE(effects_test::AnyShadowWindowOnThisThread());
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(not_a_window, region), ERROR);
  DeleteObject(region);
}

}  // namespace
