// Blur-behind backdrop, window region and the optional drop shadow of a window.
#include "effects/window_effects.h"

#include "effects/shadow.h"

namespace {

struct CompositionAttributeBinding {
  bool resolved = false;
  SetWindowCompositionAttributeFunction function = nullptr;
};

CompositionAttributeBinding& Binding() {
  static CompositionAttributeBinding binding;
  return binding;
}

// SetWindowCompositionAttribute is an undocumented export of user32, found by name
// the first time it is wanted. A user32 without it leaves the window without its
// backdrop rather than ending the program: the window is fully usable without one.
SetWindowCompositionAttributeFunction FindSetWindowCompositionAttribute() {
  CompositionAttributeBinding& binding = Binding();
  if (!binding.resolved) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    FARPROC address = user32 ? GetProcAddress(user32, "SetWindowCompositionAttribute") : nullptr;
    binding.function = reinterpret_cast<SetWindowCompositionAttributeFunction>(
        reinterpret_cast<void*>(address));
    binding.resolved = true;
  }
  return binding.function;
}

}  // namespace

void ApplyWindowEffects(HWND window, std::int32_t corner_width, std::int32_t corner_height,
                        Optional<std::uint8_t> shadow_colour, bool shadow_on) {
  AccentSettings accent{kAccentBlurBehind, 0, 0, 0};
  CompositionAttributeData data{kAccentPolicyAttribute, &accent, sizeof(AccentSettings)};
  if (SetWindowCompositionAttributeFunction set_attribute = FindSetWindowCompositionAttribute()) {
    set_attribute(window, &data);
  }
  if (shadow_on) {
    SetWindowShadow(window, Colour{shadow_colour.value_or(0)}, 5);
  }
  SetWindowRegion(window, corner_width, corner_height);
}

void SetWindowRegion(HWND window, std::int32_t corner_width, std::int32_t corner_height) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HRGN region = CreateRoundRectRgn(0, 0, width + 1, height + 1, corner_width, corner_height);
  // Once SetWindowRgn takes the region, the system owns it.
  if (!SetWindowRgn(window, region, FALSE)) DeleteObject(region);
}

void ReplaceSetWindowCompositionAttributeForTesting(SetWindowCompositionAttributeFunction function) {
  Binding() = CompositionAttributeBinding{true, function};
}
