#include "effects/blur_layer.h"
#include "tests/wine/imaging/imaging_fixture.h"
#include "wizard/globals.h"

// The program's global, which the wizard defines in the installer.
ULONG_PTR BlurGdiplusToken = 0;

namespace {
::testing::Environment* const gdiplus_environment =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);
}  // namespace

BlurLayer& SharedLayer() {
  static BlurLayer* layer = [] {
    auto* constructed = new BlurLayer;
    constructed->Construct();
    return constructed;
  }();
  return *layer;
}
