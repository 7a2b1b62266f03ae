// Times MainWindow's animations as a person sees them, with the installer's own
// handlers, forms and blur layer:
// - the loading animation, from the loading timer's event until the last picture
//   is on the screen;
// - a whole page transition from page 1 to page 2, from the click on the button to
//   go on until the settled page is on the screen;
// - the parts of one slide step, each on its own: the delay, the composition (the
//   page area moved, the previous blurred strip put in), the present, the capture of
//   the strip, and its blur;
// - a wheel scroll of the terms box and a label given a new text, each composed and
//   presented;
// next to a memcpy of the whole 857 x 756 surface, the yardstick of what moving
// pixels costs on this machine. Every measure is taken in several rounds (a fresh
// MainWindow each); the best and the median round are printed, since the machine may
// be shared.
//
// Usage: bench_kit_animation.exe [rounds, default 5]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/blur_layer.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/window_unit.h"
#include "wizard/globals.h"

using namespace runtime;

namespace {

constexpr int kSurfaceWidth = 857, kSurfaceHeight = 756;
constexpr int kSlideSteps = 20, kSlideMove = 35, kBlurRadius = 20;
// What the forms ask: half a system tick of work per step, the upper end of a
// transition's own figure, a composition within 15 copies of the surface.
constexpr double kStepGoal = 8.0, kTransitionGoal = 650.0, kCompositionRatioGoal = 15.0, kEditGoal = 8.0;

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Best(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

Unit& Control(const char* name) { return GetUnit("MainWindow", name); }
WindowUnit& Window() { return static_cast<WindowUnit&>(GetUnit("MainWindow")); }
HWND WindowHandle() { return GetWindowHandle(GetUnit("MainWindow")); }

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A click as the mouse gives it, at a point of the window's client area: the
// handler runs inside, so the call returns when the handler has.
void Click(POINT point) {
  const LPARAM where = MAKELPARAM(point.x, point.y);
  SendMessageA(WindowHandle(), WM_MOUSEMOVE, 0, where);
  SendMessageA(WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageA(WindowHandle(), WM_LBUTTONUP, 0, where);
}

POINT CentreOf(const char* control) {
  const RECT place = Window().FindControl(control)->WindowBounds();
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

double YardstickCopy() {
  const std::size_t bytes = static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight * 4;
  std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
  std::vector<double> times;
  for (int i = 0; i < 200; ++i) {
    from[static_cast<std::size_t>(i) * 97 % bytes] = static_cast<std::uint8_t>(i);
    const double start = Now();
    std::memcpy(to.data(), from.data(), bytes);
    times.push_back(Now() - start);
    if (to[static_cast<std::size_t>(i) * 97 % bytes] != static_cast<std::uint8_t>(i)) std::abort();
  }
  return Median(times);
}

struct Round {
  double loading = 0, transition = 0;
  double delay = 0, composition = 0, present = 0, capture = 0, blur = 0;
  double strip_write = 0;  // of the composition: the blurred strip's bytes put into the title strip
  double work = 0;  // composition, present, capture and blur of one step
  double scroll = 0, label_text = 0;
};

// The slide of SlideToPage, step by step, with each part timed on its own. The
// blurred strip of one step is put into the title strip after the next delay, so
// that one composition takes it and the move together, as in the transition.
void TimeSlideSteps(Round& round) {
  std::vector<double> delays, compositions, presents, captures, blurs, strip_writes;
  Unit& pages = Control("选择夹EX1");
  HWND strip = GetWindowHandle(Control("图像获取"));
  Bytes blurred;
  for (int step = 0; step < 2 * kSlideSteps; ++step) {
    double t0 = Now();
    DelayWithEvents(1);
    double t1 = Now();
    if (!blurred.empty()) Write(Control("模糊层"), PictureImage, blurred);
    const double t1a = Now();
    Write(pages, UnitTop, ReadInt(pages, UnitTop) + (step < kSlideSteps ? -kSlideMove : kSlideMove));
    const RECT area = Window().ComposeMarked();
    double t2 = Now();
    if (!IsRectEmpty(&area)) Window().Present(&area);
    double t3 = Now();
    Bytes snapshot = CaptureWindowBitmap(strip);
    double t4 = Now();
    blurred = SnapshotBlur->BlurImage(snapshot, Optional<std::int32_t>(kBlurRadius));
    double t5 = Now();
    delays.push_back(t1 - t0);
    strip_writes.push_back(t1a - t1);
    compositions.push_back(t2 - t1);
    presents.push_back(t3 - t2);
    captures.push_back(t4 - t3);
    blurs.push_back(t5 - t4);
  }
  round.delay = Median(delays);
  round.composition = Median(compositions);
  round.present = Median(presents);
  round.capture = Median(captures);
  round.blur = Median(blurs);
  round.strip_write = Median(strip_writes);
  std::vector<double> works;
  for (std::size_t i = 0; i < delays.size(); ++i) works.push_back(compositions[i] + presents[i] + captures[i] + blurs[i]);
  round.work = Median(works);
}

Round MeasureRound() {
  Round round;
  if (!LoadWindow("MainWindow", std::nullopt, false)) std::exit(1);
  // The loading animation starts when this bench says, not 1.5 s after the load.
  Write(Control("程序加载"), TimerPeriod, 0);
  Pump();
  Window().ComposeNow();

  double start = Now();
  Control("程序加载").Raise(EventKind::Periodic);
  Window().ComposeNow();
  round.loading = Now() - start;

  start = Now();
  Click(CentreOf("按钮EX1"));
  Window().ComposeNow();
  round.transition = Now() - start;
  if (ReadInt(Control("选择夹EX1"), TabCurrentPage) != 2) {
    std::fprintf(stderr, "the click did not lead to page 2\n");
    std::exit(1);
  }
  Click(CentreOf("返回"));
  Window().ComposeNow();

  TimeSlideSteps(round);

  // The terms box of page 1 under the pointer, scrolled down and up by the wheel.
  POINT terms = CentreOf("编辑框EX1");
  ClientToScreen(WindowHandle(), &terms);
  std::vector<double> scrolls;
  for (int i = 0; i < 21; ++i) {
    const double t0 = Now();
    SendMessageA(WindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, i % 2 ? WHEEL_DELTA : -WHEEL_DELTA),
                 MAKELPARAM(terms.x, terms.y));
    Window().ComposeNow();
    scrolls.push_back(Now() - t0);
  }
  round.scroll = Median(scrolls);

  // Page 3's percentage, as every progress notification writes it.
  Write(Control("选择夹EX1"), TabCurrentPage, 3);
  Window().ComposeNow();
  std::vector<double> texts;
  for (int i = 0; i < 21; ++i) {
    const double t0 = Now();
    Write(Control("标签EX19"), LabelText, std::to_string(i) + " %");
    Window().ComposeNow();
    texts.push_back(Now() - t0);
  }
  round.label_text = Median(texts);

  DestroyWindowUnit("MainWindow");
  Pump();
  return round;
}

void PrintRow(const char* what, const std::vector<Round>& rounds, double Round::*field, double yardstick,
              double goal) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(round.*field);
  std::printf("  %-40s %9.2f %9.2f %8.1fx", what, Best(values), Median(values), Median(values) / yardstick);
  if (goal > 0) std::printf("   goal %7.2f: %s", goal, Median(values) <= goal ? "met" : "NOT met");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds_wanted = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
  StartRunTime();
  CreateGlobalObjects();
  if (!SnapshotBlur || !SnapshotBlur->GetBlurEntry()) {
    std::fprintf(stderr, "the blur layer could not load StackBlur.dll\n");
    return 1;
  }
  const double yardstick = YardstickCopy();
  std::vector<Round> rounds;
  for (int i = 0; i < rounds_wanted; ++i) rounds.push_back(MeasureRound());

  std::printf("MainWindow animations under Wine, %d rounds (ms; x = median / yardstick copy)\n", rounds_wanted);
  std::printf("  %-40s %9s %9s %9s\n", "", "best", "median", "ratio");
  std::printf("  %-40s %9.3f %9.3f %8.1fx\n", "yardstick: memcpy of 857 x 756 x 4 bytes", yardstick, yardstick, 1.0);
  PrintRow("loading animation, timer to last picture", rounds, &Round::loading, yardstick, 0);
  PrintRow("transition 1 -> 2, click to settled", rounds, &Round::transition, yardstick, kTransitionGoal);
  std::printf("  one slide step:\n");
  PrintRow("  delay (DelayWithEvents 1 ms)", rounds, &Round::delay, yardstick, 0);
  PrintRow("  composition (move + strip picture)", rounds, &Round::composition, yardstick,
           kCompositionRatioGoal * yardstick);
  PrintRow("    of which the strip picture written", rounds, &Round::strip_write, yardstick, 0);
  PrintRow("  present (UpdateLayeredWindowIndirect)", rounds, &Round::present, yardstick, 0);
  PrintRow("  capture of the strip", rounds, &Round::capture, yardstick, 0);
  PrintRow("  blur of the strip (BlurImage)", rounds, &Round::blur, yardstick, 0);
  PrintRow("  work of the step, delay excluded", rounds, &Round::work, yardstick, kStepGoal);
  PrintRow("terms box scrolled by the wheel", rounds, &Round::scroll, yardstick, kEditGoal);
  PrintRow("percentage label given a new text", rounds, &Round::label_text, yardstick, kEditGoal);
  return 0;
}
