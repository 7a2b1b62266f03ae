// Page transitions: the page area slides up, the page switches out of sight, and it
// slides back down, while the title strip shows a live blurred copy of what passes
// beneath it.
#include "wizard/page_transitions.h"

#include "effects/blur_layer.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "wizard/main_window.h"
#include "wizard/globals.h"
#include "wizard/own_run.h"

using namespace runtime;

namespace wizard {
namespace {

constexpr int kStepsPerHalf = 20;
constexpr int kMovePerStep = 35;
constexpr int kBlurRadius = 20;
constexpr Colour kCurrentStepColour = 0x000080FF;

// One capture of the strip below the title strip, blurred into the title strip's
// picture. When the blur layer cannot blur, the strip simply gets no picture.
void ShowBlurredStrip() {
  Bytes snapshot = CaptureWindowBitmap(GetWindowHandle(Control("图像获取")));
  Bytes blurred = SnapshotBlur->BlurImage(snapshot, Optional<std::int32_t>(kBlurRadius));
  Write(Control("模糊层"), PictureImage, blurred);
}

void MovePageArea(int amount) {
  Unit& pages = Control("选择夹EX1");
  Write(pages, UnitTop, ReadInt(pages, UnitTop) + amount);
}

void OnBackButtonClick() {
  const OwnRun run(page_change_under_way);
  if (!run.Entered()) return;
  if (ReadInt(Control("选择夹EX1"), TabCurrentPage) != 2) return;
  SlideToPage(1, "标签EX3", "标签EX2", 13, false);
}

HandlerRegistration back_click("OnBackButtonClick", &OnBackButtonClick);

}  // namespace

void SlideToPage(int new_page, const char* step_left, const char* step_entered, int title_left,
                 bool back_shown, void (*midpoint_extra)()) {
  // Up: the strip is captured before each move, so the first picture shows the page
  // at rest. Moves are relative to the value read, so a nested transition adds up.
  for (int step = 0; step < kStepsPerHalf; ++step) {
    DelayWithEvents(1);
    ShowBlurredStrip();
    MovePageArea(-kMovePerStep);
  }
  Write(Control("选择夹EX1"), TabCurrentPage, new_page);
  Write(Control(step_left), LabelTextColour, std::int32_t{0});
  Write(Control(step_entered), LabelTextColour, static_cast<std::int32_t>(kCurrentStepColour));
  Write(Control("软件标题"), UnitLeft, title_left);
  Write(Control("返回"), ButtonVisible, back_shown);
  if (midpoint_extra) midpoint_extra();
  // Down: captured after each move, so the last picture shows the page back at rest.
  for (int step = 0; step < kStepsPerHalf; ++step) {
    DelayWithEvents(1);
    MovePageArea(kMovePerStep);
    ShowBlurredStrip();
  }
}

}  // namespace wizard
