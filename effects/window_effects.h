// The dress of a top-level window: the system's blur-behind backdrop, a window region
// with corners of a given size and, on request, the drop shadow (effects/shadow.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/common/types.h"

// The accent policy handed to user32's SetWindowCompositionAttribute.
struct AccentSettings {
  std::int32_t State;
  std::int32_t Flags;
  std::int32_t GradientColour;
  std::int32_t AnimationId;
};

// What SetWindowCompositionAttribute reads: which attribute, and its data. user32
// reads the size as a pointer-sized count, so on 64-bit Windows all eight of its
// bytes are the record's own, never padding left as the compiler found it.
struct CompositionAttributeData {
  std::int32_t Attribute;
  void* Data;
  SIZE_T DataSize;
};

// user32 reads these records in the layout of its own pointer size: 12 bytes on
// 32-bit Windows, 24 on 64-bit.
static_assert(sizeof(AccentSettings) == 16, "user32 reads 16 bytes of accent policy");
static_assert(sizeof(CompositionAttributeData) == 3 * sizeof(void*), "user32's attribute record");
static_assert(offsetof(CompositionAttributeData, DataSize) == 2 * sizeof(void*) &&
                  sizeof(CompositionAttributeData::DataSize) == sizeof(void*),
              "DataSize fills the last pointer-sized field");

constexpr std::int32_t kAccentPolicyAttribute = 19;
constexpr std::int32_t kAccentBlurBehind = 3;

using SetWindowCompositionAttributeFunction = BOOL(WINAPI*)(HWND, CompositionAttributeData*);

// Blur-behind backdrop, then the shadow when shadow_on (size 5, the colour as given,
// 0 when not), then the region. Each step goes ahead whatever the one before gave.
void ApplyWindowEffects(HWND window, std::int32_t corner_width, std::int32_t corner_height,
                        Optional<std::uint8_t> shadow_colour, bool shadow_on);

// A region over the window's present rectangle (window coordinates) whose corners
// follow an ellipse of corner_width × corner_height; 0, 0 gives square corners.
void SetWindowRegion(HWND window, std::int32_t corner_width, std::int32_t corner_height);

// Tests stand in for user32's SetWindowCompositionAttribute with a function of their
// own, or with nullptr for a user32 that lacks it.
void ReplaceSetWindowCompositionAttributeForTesting(SetWindowCompositionAttributeFunction function);
