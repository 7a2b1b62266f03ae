// The program's globals and their creation and clean-up.
#include "wizard/globals.h"

#include "effects/blur_layer.h"
#include "effects/memory_image.h"
#include "shell/taskbar_progress.h"

ULONG_PTR GdiplusTokenB = 0;
ULONG_PTR GdiplusTokenA = 0;
Text ProductPromptName;
Text CustomInstallPath;
std::int32_t RequiredFreeMb = 0;
MemoryImage* ShadowImage5 = nullptr;
MemoryImage* ShadowImage10 = nullptr;
BlurLayer* SnapshotBlur = nullptr;
std::int32_t SpinnerGlyph = 0;
Text DefaultInstallPath;
TaskbarProgress* TaskbarObject = nullptr;
Text ArchivePassword;
HANDLE SpinnerFont = nullptr;
ULONG_PTR BlurGdiplusToken = 0;

namespace {

// Frees a text global and leaves it empty, as if never assigned.
void FreeText(Text& text) {
  if (!text.empty()) Text().swap(text);
}

template <typename Object>
void DestroyObject(Object*& object) {
  if (!object) return;
  object->Destroy();
  delete object;
  object = nullptr;
}

}  // namespace

void CreateGlobalObjects() {
  ShadowImage5 = new MemoryImage();
  ShadowImage10 = new MemoryImage();
  SnapshotBlur = new BlurLayer();
  SnapshotBlur->Construct();
  TaskbarObject = new TaskbarProgress();
  TaskbarObject->Construct();
}

void CleanUpGlobals() {
  FreeText(ProductPromptName);
  FreeText(CustomInstallPath);
  DestroyObject(ShadowImage5);
  DestroyObject(ShadowImage10);
  DestroyObject(SnapshotBlur);
  FreeText(DefaultInstallPath);
  DestroyObject(TaskbarObject);
  FreeText(ArchivePassword);
}
