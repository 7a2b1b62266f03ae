// Windows made from form data: creation order, composition and snapshot, events,
// timers, the delay that dispatches, closing, and properties by number.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window_unit.h"
#include "tests/wine/runtime/test_support.h"
#include "tests/wine/support/import_hook.h"

using namespace runtime;

namespace {

constexpr Colour kBackground = 0x00336699;
constexpr Colour kSolidColour = 0x0000C000;
constexpr Colour kTopColour = 0x000000FF;

// A kind that fills its rectangle with one colour and raises click; the tests take
// the picture box's kind for it, so that no kit is needed.
class SolidUnit : public Unit {
 public:
  SolidUnit(WindowUnit* window, const ControlForm& form) : Unit(window, &form) {}
  void Paint(const PaintContext& context) override {
    Colour c = Form()->text_colour;
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
    const RECT& b = context.bounds;
    context.graphics.FillRectangle(&brush, Gdiplus::Rect(b.left, b.top, b.right - b.left, b.bottom - b.top));
  }
  bool TakesMouse() const override { return true; }
  void OnMouseUp(const MouseEvent&, bool inside) override {
    if (inside) Raise(EventKind::Click);
  }
  // A multi-line form stands for an edit box: it takes the focus and keeps Esc.
  bool TakesFocus() const override { return Form()->multi_line; }
  bool OnKey(UINT message, WPARAM key, LPARAM) override {
    return Form()->multi_line && message == WM_KEYDOWN && key == VK_ESCAPE;
  }
};

std::unique_ptr<Unit> MakeSolid(WindowUnit* window, const ControlForm& form) {
  return std::make_unique<SolidUnit>(window, form);
}

struct Record {
  bool created = false;
  bool visible_at_created = true;
  bool solid_existed_at_created = false;
  int query_close_calls = 0;
  std::optional<bool> query_close_answer;
  std::vector<DWORD> ticks;
  std::vector<const char*> clicks;
};
Record record;

const char* loading = "ProbeWindow";
void OnProbeCreated() {
  record.created = true;
  record.visible_at_created = IsWindowVisible(GetWindowHandle(GetUnit(loading))) != FALSE;
  record.solid_existed_at_created = GetWindowHandle(GetUnit(loading, "Solid")) != nullptr;
}
std::optional<bool> OnProbeQueryClose() {
  ++record.query_close_calls;
  return record.query_close_answer;
}
void OnClockTick() { record.ticks.push_back(GetTickCount()); }
void OnSolidClick() { record.clicks.push_back("Solid"); }
void OnTopClick() { record.clicks.push_back("Top"); }

// Not shown, which most tests do not need: under Wine without a window manager,
// taking a shown window off the screen waits two seconds for the manager.
const WindowForm& ProbeForm() {
  static const WindowForm form = [] {
    WindowForm f{"ProbeWindow"};
    f.shown_when_loaded = false;
    f.width = 160;
    f.height = 90;
    f.background = kBackground;
    f.events = {{EventKind::Created, "OnProbeCreated"}, {EventKind::CanBeClosed, "OnProbeQueryClose"}};
    ControlForm solid{UnitKind::PictureEx, "Solid"};
    solid.left = 10, solid.top = 10, solid.width = 40, solid.height = 20;
    solid.text_colour = kSolidColour;
    solid.events = {{EventKind::Click, "OnSolidClick"}};
    ControlForm top{UnitKind::PictureEx, "Top"};
    top.left = 30, top.top = 20, top.width = 30, top.height = 30;
    top.text_colour = kTopColour;
    top.multi_line = true;
    top.events = {{EventKind::Click, "OnTopClick"}};
    ControlForm clock{UnitKind::Timer, "Clock"};
    clock.events = {{EventKind::Periodic, "OnClockTick"}};
    ControlForm label{UnitKind::TransparentLabel, "Label"};
    label.left = 80, label.top = 10, label.width = 70, label.height = 60;
    static const FontSetting font{"Tahoma"};
    label.font = &font;
    label.font_height = 40, label.font_weight = 700, label.font_charset = 0;
    label.text_colour = 0;
    f.controls = {solid, top, clock, label};
    f.stacking_order = {"Label", "Top", "Clock", "Solid"};
    return f;
  }();
  return form;
}

// The same, shown when loaded.
const WindowForm& ShownProbeForm() {
  static const WindowForm form = [] {
    WindowForm f = ProbeForm();
    f.name = "ShownProbe";
    f.shown_when_loaded = true;
    return f;
  }();
  return form;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = Record{};
    SetFatalErrorHook(&ThrowOnFatalError);
    RegisterUnitFactory(UnitKind::PictureEx, &MakeSolid);
    RegisterWindowForm(&ProbeForm());
    RegisterWindowForm(&ShownProbeForm());
    loading = "ProbeWindow";
    RegisterHandler("OnProbeCreated", &OnProbeCreated);
    RegisterQueryHandler("OnProbeQueryClose", &OnProbeQueryClose);
    RegisterHandler("OnClockTick", &OnClockTick);
    RegisterHandler("OnSolidClick", &OnSolidClick);
    RegisterHandler("OnTopClick", &OnTopClick);
    ASSERT_TRUE(LoadWindow("ProbeWindow", std::nullopt, false));
  }
  void TearDown() override {
    DestroyWindowUnit("ProbeWindow");
    RunMessageLoop();  // returns once no window is left
  }
  HWND Window() { return GetWindowHandle(GetUnit("ProbeWindow")); }
  // Dispatches until `done` holds, for `bound` milliseconds at most; whether it held.
  // It sleeps until a message comes rather than spinning: spinning test programs
  // side by side keep the wineserver, and with it every timer, busy.
  template <typename Condition>
  static bool PumpUntil(Condition done, DWORD bound = 60000) {
    const DWORD start = GetTickCount();
    for (;;) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (done()) return true;
      if (GetTickCount() - start > bound) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  // Dispatches for about `ms` milliseconds.
  static void Pump(DWORD ms) {
    PumpUntil([] { return false; }, ms);
  }
};

TEST_F(WindowTest, CreatedRunsAfterTheControlsExistAndBeforeTheFirstShow) {
  EXPECT_TRUE(record.created);
  EXPECT_TRUE(record.solid_existed_at_created);
  EXPECT_FALSE(IsWindowVisible(Window()));  // its form says not shown

  record = Record{};
  loading = "ShownProbe";
  ASSERT_TRUE(LoadWindow("ShownProbe", std::nullopt, false));
  EXPECT_TRUE(record.created);
  EXPECT_TRUE(record.solid_existed_at_created);
  EXPECT_FALSE(record.visible_at_created);
  HWND shown = GetWindowHandle(GetUnit("ShownProbe"));
  EXPECT_TRUE(IsWindowVisible(shown));
  RECT rect{};
  GetWindowRect(shown, &rect);
  EXPECT_EQ(rect.right - rect.left, 160);
  EXPECT_EQ(rect.bottom - rect.top, 90);
  DestroyWindowUnit("ShownProbe");
}

TEST_F(WindowTest, CentredOnTheWholeScreenWhateverTheWorkArea) {
  // A taskbar that leaves a work area lower than the window must not push its top
  // edge, and the close button with it, above the screen.
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
  RECT lowered{0, 0, screen_width, 60};
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, &lowered, 0));
  RECT now{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &now, 0);
  loading = "ShownProbe";
  const bool loaded = LoadWindow("ShownProbe", std::nullopt, false);
  SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0);
  ASSERT_EQ(now.bottom, 60);  // the work area did change
  ASSERT_TRUE(loaded);
  RECT rect{};
  GetWindowRect(GetWindowHandle(GetUnit("ShownProbe")), &rect);
  EXPECT_EQ(rect.left, (screen_width - 160) / 2);
  EXPECT_EQ(rect.top, (screen_height - 90) / 2);
  DestroyWindowUnit("ShownProbe");
}

TEST_F(WindowTest, UnknownWindowIsNotLoaded) {
  EXPECT_FALSE(LoadWindow("NoSuchWindow", std::nullopt, false));
  EXPECT_THROW(GetUnit("NoSuchWindow"), FatalErrorRaised);
  EXPECT_THROW(GetUnit("ProbeWindow", "NoSuchControl"), FatalErrorRaised);
}

TEST_F(WindowTest, SnapshotOfTheWindowIsItsSizeInItsColours) {
  Bytes file = CaptureWindowBitmap(Window());
  BmpPicture picture = ReadBmp(file);
  ASSERT_EQ(picture.bits, 24);
  ASSERT_EQ(picture.width, 160);
  ASSERT_EQ(picture.height, 90);
  EXPECT_EQ(picture.Pixel(0, 0), AsRgb(kBackground));
  EXPECT_EQ(picture.Pixel(159, 89), AsRgb(kBackground));
  EXPECT_EQ(picture.Pixel(12, 12), AsRgb(kSolidColour));
  // Top lies over Solid where they overlap: the stacking order, not the form order.
  EXPECT_EQ(picture.Pixel(35, 25), AsRgb(kTopColour));
}

TEST_F(WindowTest, SnapshotOfAControlIsItsRectangleAsShown) {
  Unit& solid = GetUnit("ProbeWindow", "Solid");
  Bytes file = CaptureWindowBitmap(GetWindowHandle(solid));
  BmpPicture picture = ReadBmp(file);
  ASSERT_EQ(picture.width, 40);
  ASSERT_EQ(picture.height, 20);
  EXPECT_EQ(picture.Pixel(0, 0), AsRgb(kSolidColour));
  EXPECT_EQ(picture.Pixel(39, 15), AsRgb(kTopColour));  // 49, 25 lies under Top
  // A move shows in the next snapshot, and the control's window follows it.
  Write(solid, UnitLeft, 100);
  Write(solid, UnitTop, 60);
  BmpPicture moved_window = ReadBmp(file = CaptureWindowBitmap(Window()));
  EXPECT_EQ(moved_window.Pixel(12, 12), AsRgb(kBackground));
  EXPECT_EQ(moved_window.Pixel(105, 65), AsRgb(kSolidColour));
  Bytes control_file = CaptureWindowBitmap(GetWindowHandle(solid));
  EXPECT_EQ(ReadBmp(control_file).Pixel(0, 0), AsRgb(kSolidColour));
}

TEST_F(WindowTest, AWriteIsComposedByTheNextDispatch) {
  auto& window = static_cast<WindowUnit&>(GetUnit("ProbeWindow"));
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = window.SurfacePixels() + (static_cast<size_t>(y) * 160 + x) * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  };
  DelayWithEvents(1);
  ASSERT_EQ(pixel(12, 12), AsRgb(kSolidColour));
  Write(GetUnit("ProbeWindow", "Solid"), UnitVisible, false);
  EXPECT_EQ(pixel(12, 12), AsRgb(kSolidColour));  // marked, not yet composed
  DelayWithEvents(1);
  EXPECT_EQ(pixel(12, 12), AsRgb(kBackground));
}

TEST_F(WindowTest, HiddenControlIsNotDrawnAndTakesNoClick) {
  Unit& top = GetUnit("ProbeWindow", "Top");
  Write(top, UnitVisible, false);
  Bytes file = CaptureWindowBitmap(Window());
  EXPECT_EQ(ReadBmp(file).Pixel(35, 25), AsRgb(kSolidColour));
  SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, 25));
  SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(35, 25));
  ASSERT_EQ(record.clicks.size(), 1u);
  EXPECT_STREQ(record.clicks[0], "Solid");
}

TEST_F(WindowTest, ClickGoesToTheTopmostUnitAndNeedsUpOverIt) {
  SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, 25));
  SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(35, 25));
  SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
  SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(150, 85));  // released elsewhere
  ASSERT_EQ(record.clicks.size(), 1u);
  EXPECT_STREQ(record.clicks[0], "Top");
}

TEST_F(WindowTest, PositionsAreClampedAndUnknownPropertiesAreFatal) {
  Unit& solid = GetUnit("ProbeWindow", "Solid");
  Write(solid, UnitLeft, 40000);
  EXPECT_EQ(ReadInt(solid, UnitLeft), kMaxPosition);
  Write(solid, UnitTop, -40000);
  EXPECT_EQ(ReadInt(solid, UnitTop), kMinPosition);
  EXPECT_THROW(ReadInt(solid, Property{77}), FatalErrorRaised);
  EXPECT_THROW(Write(GetUnit("ProbeWindow", "Clock"), TimerPeriod, Text("10")), FatalErrorRaised);
}

TEST_F(WindowTest, TransparentLabelDrawsTextWithoutBackgroundAndKeepsFontOnFaceChange) {
  Unit& label = GetUnit("ProbeWindow", "Label");
  Write(label, UnitVisible, true);
  Write(label, TransLabelText, "WW");
  Bytes file = CaptureWindowBitmap(GetWindowHandle(label));
  BmpPicture picture = ReadBmp(file);
  ASSERT_EQ(picture.width, 70);
  int text_pixels = 0, background_pixels = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t p = picture.Pixel(x, y);
      if (p == 0) ++text_pixels;
      if (p == AsRgb(kBackground)) ++background_pixels;
    }
  }
  EXPECT_GT(text_pixels, 50);        // black glyph cores
  EXPECT_GT(background_pixels, 500); // the window shows between and around them
  Write(label, TransLabelFontFace, "Courier New");
  EXPECT_EQ(ReadText(label, TransLabelFontFace), "Courier New");
  EXPECT_EQ(ReadText(label, TransLabelText), "WW");
  // Bold 40-pixel glyphs still: the face alone changed.
  Bytes after = CaptureWindowBitmap(GetWindowHandle(label));
  BmpPicture changed = ReadBmp(after);
  int text_after = 0;
  for (int y = 0; y < changed.height; ++y)
    for (int x = 0; x < changed.width; ++x) text_after += changed.Pixel(x, y) == 0;
  EXPECT_GT(text_after, 50);
  Write(label, TransLabelText, " ");
  Bytes blank = CaptureWindowBitmap(GetWindowHandle(label));
  EXPECT_EQ(ReadBmp(blank).Pixel(35, 30), AsRgb(kBackground));
}

TEST_F(WindowTest, TransparentLabelDrawsFromAFontAddedPrivatelyFromMemory) {
  // The spinner's font, read from the source tree through Wine's Z: drive.
  Text path = "Z:" SPINNER_FONT_PATH;
  for (char& c : path) c = c == '/' ? '\\' : c;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  Bytes font(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, font.data(), static_cast<DWORD>(font.size()), &read, nullptr);
  CloseHandle(file);
  DWORD added = 0;
  HANDLE handle = AddFontMemResourceEx(font.data(), static_cast<DWORD>(font.size()), nullptr, &added);
  ASSERT_NE(handle, nullptr);

  Unit& label = GetUnit("ProbeWindow", "Label");
  Write(label, UnitVisible, true);
  char frame[3] = {};
  WideCharToMultiByte(CP_ACP, 0, L"\uE080", 1, frame, 2, nullptr, nullptr);  // a frame with dots
  Write(label, TransLabelText, Text(frame, 2));
  auto shot = [&] { return CaptureWindowBitmap(GetWindowHandle(label)); };
  Write(label, TransLabelFontFace, "Tahoma");
  Bytes substitute = shot();
  Write(label, TransLabelFontFace, "Setup");
  Bytes spinner = shot();
  BmpPicture picture = ReadBmp(spinner);
  int ink = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) ink += picture.Pixel(x, y) != AsRgb(kBackground);
  EXPECT_GT(ink, 20);
  EXPECT_NE(spinner, substitute);  // the private face, not a substitute, drew the frame
  RemoveFontMemResourceEx(handle);
}

// What the timer asks of Windows, seen at the program's own imports: SetTimer with an
// identifier in use counts the new period from the call, KillTimer stops the timer and
// removes its pending ticks. No clock is read, so a stalled machine cannot fail it.
struct TimerCall {
  const char* function;
  UINT_PTR identifier;
  UINT period;
};
std::vector<TimerCall> timer_calls;

UINT_PTR WINAPI RecordingSetTimer(HWND window, UINT_PTR identifier, UINT period, TIMERPROC procedure) {
  timer_calls.push_back({"SetTimer", identifier, period});
  return SYSTEM_FUNCTION("user32.dll", SetTimer)(window, identifier, period, procedure);
}

BOOL WINAPI RecordingKillTimer(HWND window, UINT_PTR identifier) {
  timer_calls.push_back({"KillTimer", identifier, 0});
  return SYSTEM_FUNCTION("user32.dll", KillTimer)(window, identifier);
}

TEST_F(WindowTest, TimerSamePeriodKeepsPhaseNewPeriodRestartsZeroStops) {
  Unit& clock = GetUnit("ProbeWindow", "Clock");
  const auto identifier = static_cast<UINT_PTR>(GetDlgCtrlID(GetWindowHandle(clock)));
  const ImportHook set_timer("user32.dll", "SetTimer", reinterpret_cast<void*>(&RecordingSetTimer));
  const ImportHook kill_timer("user32.dll", "KillTimer", reinterpret_cast<void*>(&RecordingKillTimer));
  const auto ticks_again = [] {
    const std::size_t seen = record.ticks.size();
    return PumpUntil([seen] { return record.ticks.size() > seen; });
  };
  struct Step {
    std::int32_t period;
    std::vector<std::string> calls;  // "SetTimer <period>" or "KillTimer"
    bool ticks;
  };
  const Step steps[] = {
      {50, {"SetTimer 50"}, true},
      {50, {}, true},  // the same value again: the timing goes on undisturbed
      {60, {"SetTimer 60"}, true},
      {0, {"KillTimer"}, false},
      {0, {}, false},
      {70, {"SetTimer 70"}, true},
      {-5, {"KillTimer"}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("period " + std::to_string(step.period));
    timer_calls.clear();
    Write(clock, TimerPeriod, step.period);
    std::vector<std::string> calls;
    for (const TimerCall& call : timer_calls) {
      EXPECT_EQ(call.identifier, identifier);
      calls.push_back(std::string(call.function) + (call.period ? " " + std::to_string(call.period) : ""));
    }
    EXPECT_EQ(calls, step.calls);
    EXPECT_EQ(ReadInt(clock, TimerPeriod), step.period);
    if (step.ticks) EXPECT_TRUE(ticks_again()) << "the timer never ticked";
  }
  // Stopped: no tick of it waits in the queue either.
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, GetWindowHandle(GetUnit("ProbeWindow")), WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

LRESULT CALLBACK CountingProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_APP + 7) {
    ++*reinterpret_cast<int*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

TEST_F(WindowTest, DelayDispatchesPostedMessagesAndEndsAfterTheTickCountMoved) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &CountingProcedure;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "DelayProbe";
  RegisterClassA(&window_class);
  HWND probe = CreateWindowA("DelayProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  int received = 0;
  SetWindowLongPtrA(probe, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));

  PostMessageA(probe, WM_APP + 7, 0, 0);
  DelayWithEvents(0);
  EXPECT_EQ(received, 0);  // 0 returns at once, dispatching nothing

  for (int round = 0; round < 5; ++round) {
    PostMessageA(probe, WM_APP + 7, 0, 0);
    DWORD start = GetTickCount();
    DelayWithEvents(1);
    EXPECT_GT(GetTickCount() - start, 1u);
  }
  EXPECT_EQ(received, 6);
  DestroyWindow(probe);
}

TEST_F(WindowTest, CanBeClosedFalseKeepsTheWindowAndEscAsksToClose) {
  record.query_close_answer = false;
  PostMessageA(Window(), WM_CLOSE, 0, 0);
  DelayWithEvents(1);
  EXPECT_EQ(record.query_close_calls, 1);
  EXPECT_TRUE(IsWindow(Window()));

  SendMessageA(Window(), WM_KEYDOWN, VK_ESCAPE, 0);
  DelayWithEvents(1);
  EXPECT_EQ(record.query_close_calls, 2);
  SendMessageA(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the system's close command
  DelayWithEvents(1);
  EXPECT_EQ(record.query_close_calls, 3);

  // A focused unit that takes Esc keeps it from the window.
  SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, 25));
  SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(35, 25));
  SendMessageA(Window(), WM_KEYDOWN, VK_ESCAPE, 0);
  DelayWithEvents(1);
  EXPECT_EQ(record.query_close_calls, 3);
  // Focus moves to a unit that does not take it: Esc asks to close again.
  SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
  SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(12, 12));
  SendMessageA(Window(), WM_KEYDOWN, VK_ESCAPE, 0);
  DelayWithEvents(1);
  EXPECT_EQ(record.query_close_calls, 4);

  record.query_close_answer.reset();  // no value lets it close
  HWND hwnd = Window();
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  DelayWithEvents(1);
  EXPECT_EQ(record.query_close_calls, 5);
  EXPECT_FALSE(IsWindow(hwnd));
  // A handler still running after the close reaches the closed window's units.
  EXPECT_NO_THROW(Write(GetUnit("ProbeWindow", "Solid"), UnitLeft, 5));
  Write(GetUnit("ProbeWindow", "Clock"), TimerPeriod, 20);  // no timer left running
  Sleep(100);
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(WindowTest, DestroyWindowUnitClosesAtTheNextDispatchWithoutAsking) {
  HWND hwnd = Window();
  DestroyWindowUnit("ProbeWindow");
  EXPECT_TRUE(IsWindow(hwnd));
  DelayWithEvents(1);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(record.query_close_calls, 0);
}

TEST_F(WindowTest, RunOnGuiThreadRunsOnTheGuiThreadInOrder) {
  DWORD gui = GetCurrentThreadId();
  std::vector<DWORD> threads;
  std::vector<int> order;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      RunOnGuiThread([&, i] {
        threads.push_back(GetCurrentThreadId());
        order.push_back(i);
      });
    }
    Write(GetUnit("ProbeWindow", "Solid"), UnitLeft, 77);  // handed over as well
    done = true;
  });
  DWORD start = GetTickCount();
  while (!done && GetTickCount() - start < 60000) DelayWithEvents(1);
  worker.join();
  ASSERT_EQ(order, (std::vector<int>{0, 1, 2}));
  for (DWORD thread : threads) EXPECT_EQ(thread, gui);
  EXPECT_EQ(ReadInt(GetUnit("ProbeWindow", "Solid"), UnitLeft), 77);
}

TEST_F(WindowTest, MinimiseActsOnlyWhileShown) {
  Unit& window = GetUnit("ProbeWindow");
  Write(window, WindowState, 2);
  EXPECT_FALSE(IsIconic(Window()));  // not shown: nothing happens
  Write(window, UnitVisible, true);
  Write(window, WindowState, 2);
  EXPECT_TRUE(IsIconic(Window()));
  Write(window, WindowState, 0);
  EXPECT_FALSE(IsIconic(Window()));
}

}  // namespace

namespace {

TEST(CaptureWindowBitmap, OtherWindowsAreCopiedFromTheScreen) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hbrBackground = CreateSolidBrush(RGB(200, 30, 60));
  window_class.lpszClassName = "PlainWindow";
  RegisterClassA(&window_class);
  HWND plain = CreateWindowExA(WS_EX_TOPMOST, "PlainWindow", "", WS_POPUP | WS_VISIBLE, 40, 40, 64, 48, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  UpdateWindow(plain);
  // The X server shows the window a moment later: take pictures until one shows it
  // (both corners in its colour), for a minute at most.
  Bytes file;
  BmpPicture picture;
  const DWORD start = GetTickCount();
  do {
    DelayWithEvents(1);
    file = CaptureWindowBitmap(plain);
    picture = ReadBmp(file);
  } while (!(picture.bits == 24 && picture.width == 64 && picture.height == 48 &&
             picture.Pixel(0, 0) == 0xC81E3Cu && picture.Pixel(63, 47) == 0xC81E3Cu) &&
           GetTickCount() - start < 60000);
  ASSERT_EQ(picture.bits, 24);
  ASSERT_EQ(picture.width, 64);
  ASSERT_EQ(picture.height, 48);
  EXPECT_EQ(picture.Pixel(0, 0), 0xC81E3Cu);
  EXPECT_EQ(picture.Pixel(63, 47), 0xC81E3Cu);
  DestroyWindow(plain);
  EXPECT_TRUE(CaptureWindowBitmap(plain).empty());  // no window, no picture
}

}  // namespace
