// Stopping the spinner from each of its states: both timers off, the label hidden,
// and nothing left that could start the frames again.
#include "platform/runtime/runtime.h"
#include "tests/wine/wizard/main_window_fixture.h"
#include "wizard/spinner.h"

namespace {

using namespace runtime;
using wizard_test::Control;

class Spinner : public wizard_test::MainWindowTest {};

TEST_F(Spinner, AStopEndsItFromEveryState) {
  const struct {
    const char* state;
    int frame_ticks;  // ticks of the frame timer after the start
    int frame_period, pause_period;
  } cases[] = {
      {"spinning", 5, 30, 0},
      {"in the blank pause", 122, 0, 250},  // the last frame's tick starts the pause
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    wizard::StartSpinner();
    for (int i = 0; i < c.frame_ticks; ++i) Tick("时钟1");
    ASSERT_EQ(ReadInt(Control("时钟1"), TimerPeriod), c.frame_period);
    ASSERT_EQ(ReadInt(Control("时钟2"), TimerPeriod), c.pause_period);
    wizard::StopSpinner();
    EXPECT_EQ(ReadInt(Control("时钟1"), TimerPeriod), 0);
    EXPECT_EQ(ReadInt(Control("时钟2"), TimerPeriod), 0);
    EXPECT_FALSE(ReadInt(Control("透明标签1"), UnitVisible));
  }
}

}  // namespace
