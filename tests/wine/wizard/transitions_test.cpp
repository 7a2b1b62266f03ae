// The title strip during a slide: at every step it shows the blur of the strip below
// it, captured before the page area moves in the first half and after it moves in the
// second. Each step begins with the delay, whose first reading of the tick count is
// caught at the program's imports: there the test looks at the page area's place and
// at the title strip's picture, and captures the strip itself.
#include <vector>

#include "effects/blur_layer.h"
#include "platform/runtime/commands.h"
#include "tests/wine/support/import_hook.h"
#include "tests/wine/wizard/main_window_fixture.h"

namespace {

using namespace runtime;
using wizard_test::Control;

// What the test saw at the start of one step. The title strip's own picture reaches
// into the strip below it, so what a capture shows depends on the picture there.
struct Step {
  int top;              // the page area's top
  Bytes picture;        // the title strip's picture
  Bytes blur_now;       // the blur of the strip as it shows now
  Bytes blur_as_found;  // the same with the picture the step before found in the title strip
};

std::vector<Step>* steps = nullptr;
bool looking = false;

Bytes BlurOfStrip() {
  Bytes strip = CaptureWindowBitmap(GetWindowHandle(Control("图像获取")));
  return SnapshotBlur->BlurImage(strip, std::int32_t{20});
}

DWORD WINAPI LookAtTheStep() {
  const DWORD now = SYSTEM_FUNCTION("kernel32.dll", GetTickCount)();
  if (!steps || looking) return now;
  looking = true;
  const int top = ReadInt(Control("选择夹EX1"), UnitTop);
  if (steps->empty() || steps->back().top != top) {
    Step step{top, ReadBytes(Control("模糊层"), PictureImage), BlurOfStrip(), {}};
    if (!steps->empty()) {
      Write(Control("模糊层"), PictureImage, steps->back().picture);
      step.blur_as_found = BlurOfStrip();
      Write(Control("模糊层"), PictureImage, step.picture);
    }
    steps->push_back(std::move(step));
  }
  looking = false;
  return now;
}

class Transitions : public wizard_test::MainWindowTest {};

TEST_F(Transitions, TheTitleStripShowsTheStripBeforeEachMoveUpAndAfterEachMoveDown) {
  Tick("程序加载");
  ASSERT_EQ(ReadInt(Control("选择夹EX1"), UnitTop), 27);
  std::vector<Step> seen;
  {
    ImportHook tick_count("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&LookAtTheStep));
    steps = &seen;
    Click("按钮EX1");
    steps = nullptr;
  }
  ASSERT_EQ(ReadInt(Control("选择夹EX1"), TabCurrentPage), 2);
  // 20 steps up from 27 and 20 down: the starts of the first 20 at 27, -8 ... -638,
  // then -673, -638 ... -8 before the steps down.
  ASSERT_EQ(seen.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    const int expected_top = i <= 20 ? 27 - 35 * i : -673 + 35 * (i - 20);
    ASSERT_EQ(seen[i].top, expected_top) << "step " << i;
  }
  // Up: what step i shows was captured at the start of step i - 1, before its move.
  for (int i = 1; i <= 20; ++i) {
    EXPECT_FALSE(seen[i].picture.empty()) << "no picture after step up " << i - 1;
    EXPECT_TRUE(seen[i].picture == seen[i - 1].blur_now) << "after step up " << i - 1;
  }
  // Down: what step i shows was captured after the move that brought the page here.
  for (int i = 21; i < 40; ++i) {
    EXPECT_FALSE(seen[i].picture.empty()) << "no picture after step down " << i - 21;
    EXPECT_TRUE(seen[i].picture == seen[i].blur_as_found) << "after step down " << i - 21;
  }
  // The last step down ends at rest, and the title strip shows the strip there.
  EXPECT_EQ(ReadInt(Control("选择夹EX1"), UnitTop), 27);
  const Bytes last = ReadBytes(Control("模糊层"), PictureImage);
  Write(Control("模糊层"), PictureImage, seen.back().picture);
  EXPECT_TRUE(last == BlurOfStrip()) << "after the last step down";
  // The strip did show different things on the way: the comparisons above could tell
  // a capture on the wrong side of a move.
  int changes = 0;
  for (int i = 1; i < 40; ++i) changes += seen[i].picture != seen[i - 1].picture;
  EXPECT_GT(changes, 20);
}

}  // namespace
