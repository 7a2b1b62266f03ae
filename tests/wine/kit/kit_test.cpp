// The kit's kinds inside run-time windows: which control a click reaches, what is
// drawn and what is not, values held to their ranges, pictures, and the edit box's
// scrolling, selection and copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kit/drawing.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window_unit.h"
#include "wizard/core/forms.h"

using namespace runtime;

namespace {

struct FatalRaised : std::runtime_error {
  explicit FatalRaised(const Text& what) : std::runtime_error(what) {}
};
void ThrowOnFatal(const Text& what) { throw FatalRaised(what); }

// What the bound handlers saw, in order.
std::vector<std::string> events;
std::optional<bool> close_answer = false;

void Record(const char* name) { events.push_back(name); }
void OnDefaultFolderCheckClick() {
  events.push_back("check " + std::to_string(ReadInt(GetUnit("MainWindow", "选择框EX1"), CheckBoxChecked)));
}
void OnDefaultFolderButtonClick() { Record("default folder"); }
void OnCloseButtonClick() { Record("close"); }
void OnTitleLabelMouseDown() { Record("title down"); }
std::optional<bool> OnQueryClose() {
  Record("query close");
  return close_answer;
}

WindowUnit& Window(const char* name) { return static_cast<WindowUnit&>(GetUnit(name)); }

// Premultiplied 0xAARRGGBB pixels of a rectangle of the composed window.
std::vector<std::uint32_t> Pixels(const char* window, int left, int top, int width, int height) {
  WindowUnit& unit = Window(window);
  unit.ComposeNow();
  const SIZE size = unit.SurfaceSize();
  const auto* rows = reinterpret_cast<const std::uint32_t*>(unit.SurfacePixels());
  std::vector<std::uint32_t> pixels;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) pixels.push_back(rows[static_cast<size_t>(y) * size.cx + x]);
  return pixels;
}
std::uint32_t Pixel(const char* window, int x, int y) { return Pixels(window, x, y, 1, 1)[0]; }

void Click(const char* window, int x, int y, int release_x = -1, int release_y = -1) {
  HWND hwnd = GetWindowHandle(GetUnit(window));
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  if (release_x >= 0) SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release_x, release_y));
  SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(release_x < 0 ? x : release_x, release_y < 0 ? y : release_y));
}

void Pump() {
  for (int i = 0; i < 5; ++i) DelayWithEvents(1);
}

class MainWindowKit : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    SetFatalErrorHook(&ThrowOnFatal);
    RegisterWindowForm(&wizard::MainWindowForm());
    RegisterHandler("OnDefaultFolderCheckClick", &OnDefaultFolderCheckClick);
    RegisterHandler("OnDefaultFolderButtonClick", &OnDefaultFolderButtonClick);
    RegisterHandler("OnCloseButtonClick", &OnCloseButtonClick);
    RegisterHandler("OnTitleLabelMouseDown", &OnTitleLabelMouseDown);
    RegisterQueryHandler("OnMainWindowQueryClose", &OnQueryClose);
    ASSERT_TRUE(LoadWindow("MainWindow", std::nullopt, false));
  }
  void TearDown() override {
    DestroyWindowUnit("MainWindow");
    RunMessageLoop();
  }
  Unit& Control(const char* name) { return GetUnit("MainWindow", name); }
  // The page control as the loading animation leaves it, on one page.
  void ShowPage(int page) {
    Write(Control("选择夹EX1"), TabVisible, true);
    Write(Control("选择夹EX1"), TabCurrentPage, page);
  }
};

// Window coordinates of a point on the page control (at 221, 26 in the form).
constexpr int PageX(int x) { return 221 + x; }
constexpr int PageY(int y) { return 26 + y; }

TEST_F(MainWindowKit, TheFirstCompositionDrawsTheFrameAndTheTitleButtons) {
  // What loading composed, before anything else is written: the frame picture's white
  // page area and outline, and the close button's glyph.
  WindowUnit& window = Window("MainWindow");
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(window.SurfacePixels());
  EXPECT_EQ(pixels[600 * 857 + 600], 0xFFFFFFFFu);
  bool glyph = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 815; x < 847; ++x) glyph = glyph || (pixels[y * 857 + x] >> 24) > 128;
  EXPECT_TRUE(glyph);
}

TEST_F(MainWindowKit, StackingOrderDecidesWhichOverlappingControlTakesTheClick) {
  // 选择框EX1 (462, 136) lies on 按钮EX2 (35, 134, 447 x 72), which lies on 标签EX13.
  ShowPage(1);
  Click("MainWindow", PageX(472), PageY(146));  // page 2 is not current: nothing there
  EXPECT_TRUE(events.empty());
  ShowPage(2);
  Click("MainWindow", PageX(472), PageY(146));
  Click("MainWindow", PageX(130), PageY(140));  // over 标签EX13, under the button
  // The check box toggled before its event, so the handler read the new state.
  EXPECT_EQ(events, (std::vector<std::string>{"check 0", "default folder"}));
}

TEST_F(MainWindowKit, DisabledButtonRaisesNoClickAndAPressMustEndOverTheButton) {
  Unit& close = Control("关闭");  // 815, 0, 32 x 24
  Write(close, ButtonDisabled, true);
  Click("MainWindow", 831, 12);
  EXPECT_TRUE(events.empty());
  Write(close, ButtonDisabled, false);
  Click("MainWindow", 831, 12, 600, 300);  // released elsewhere
  EXPECT_TRUE(events.empty());
  Click("MainWindow", 831, 12);
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));
  // Each state draws its own picture; a disabled button does not light up under the
  // pointer.
  HWND hwnd = GetWindowHandle(GetUnit("MainWindow"));
  SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));
  const auto normal = Pixels("MainWindow", 815, 0, 32, 24);
  SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(831, 12));
  const auto hover = Pixels("MainWindow", 815, 0, 32, 24);
  EXPECT_NE(hover, normal);
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(831, 12));
  const auto pressed = Pixels("MainWindow", 815, 0, 32, 24);
  SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(831, 12));
  EXPECT_NE(pressed, hover);
  EXPECT_NE(pressed, normal);
  Write(close, ButtonDisabled, true);
  const auto disabled = Pixels("MainWindow", 815, 0, 32, 24);
  EXPECT_NE(disabled, normal);
  EXPECT_NE(disabled, hover);
  SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));
  SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(831, 12));
  EXPECT_EQ(Pixels("MainWindow", 815, 0, 32, 24), disabled);
}

TEST_F(MainWindowKit, LabelAtOpacityZeroIsNotDrawnEvenWhenShown) {
  Unit& step = Control("标签EX3");  // 0, 179, 217 x 48, opacity 0 in the form
  const auto before = Pixels("MainWindow", 0, 179, 217, 48);
  Write(step, LabelVisible, true);
  EXPECT_EQ(Pixels("MainWindow", 0, 179, 217, 48), before);
  Write(step, LabelOpacity, 200);
  EXPECT_NE(Pixels("MainWindow", 0, 179, 217, 48), before);
  Write(step, LabelOpacity, 0);
  EXPECT_EQ(Pixels("MainWindow", 0, 179, 217, 48), before);
}

TEST_F(MainWindowKit, LabelAtOpacityZeroStillRaisesLeftButtonDown) {
  Unit& title = Control("软件标题");  // 40, 7, 176 x 24, not shown in the form
  Click("MainWindow", 100, 15);
  EXPECT_TRUE(events.empty());
  Write(title, LabelVisible, true);
  Write(title, LabelOpacity, 0);
  Click("MainWindow", 100, 15);
  EXPECT_EQ(events, (std::vector<std::string>{"title down"}));
}

TEST_F(MainWindowKit, ControlOnAHiddenPageKeepsWrittenTextAndShowsItOnItsPage) {
  ShowPage(1);
  Unit& status = Control("标签EX21");  // page 3 at 18, 126, 584 x 24
  const auto page_one = Pixels("MainWindow", PageX(18), PageY(126), 584, 24);
  Write(status, LabelText, "解压文件到：C:\\Program Files");
  EXPECT_EQ(Pixels("MainWindow", PageX(18), PageY(126), 584, 24), page_one);
  EXPECT_EQ(ReadText(status, LabelText), "解压文件到：C:\\Program Files");
  ShowPage(3);
  const auto written = Pixels("MainWindow", PageX(18), PageY(126), 584, 24);
  EXPECT_NE(written, page_one);
  Write(status, LabelText, "1");
  EXPECT_NE(Pixels("MainWindow", PageX(18), PageY(126), 584, 24), written);
}

TEST_F(MainWindowKit, WritesOutOfRangeAreHeld) {
  struct Case {
    const char* control;
    Property property;
    std::int32_t written, read;
  } cases[] = {
      {"标签EX1", UnitLeft, 40000, 32627},       {"标签EX1", UnitTop, -40000, -32627},
      {"选择夹EX1", UnitTop, 32628, 32627},      {"关闭", UnitLeft, -32628, -32627},
      {"标签EX2", LabelOpacity, 999, 255},       {"标签EX2", LabelOpacity, -3, 0},
      {"图片框EX1", PictureOpacity, 256, 255},   {"选择夹EX1", TabCurrentPage, 0, 1},
      {"选择夹EX1", TabCurrentPage, 7, 4},       {"选择框EX3", CheckBoxChecked, 5, 1},
      {"进度条EX1", ProgressPosition, 150, 150},  // kept as written; only drawing holds it
  };
  for (const Case& c : cases) {
    Write(Control(c.control), c.property, c.written);
    EXPECT_EQ(ReadInt(Control(c.control), c.property), c.read) << c.control << " " << c.property.number;
  }
  EXPECT_THROW(Write(Control("标签EX1"), LabelText, std::int32_t{3}), FatalRaised);
}

TEST_F(MainWindowKit, ProgressBarFillsPositionOfMaximumAndMaximumZeroDrawsEmpty) {
  ShowPage(3);
  Unit& bar = Control("进度条EX3");  // 18, 158, 584 x 24; position 0 of 100
  auto shown = [] { return Pixels("MainWindow", PageX(18), PageY(158), 584, 24); };
  const auto empty = shown();
  Write(bar, ProgressPosition, 100);
  const auto full = shown();
  EXPECT_NE(full, empty);
  Write(bar, ProgressPosition, 50);
  const auto half = shown();
  EXPECT_NE(half, empty);
  EXPECT_NE(half, full);
  EXPECT_EQ(Pixel("MainWindow", PageX(18 + 100), PageY(170)), Pixel("MainWindow", PageX(18 + 200), PageY(170)));
  Write(bar, ProgressMaximum, 0);
  EXPECT_EQ(shown(), empty);
  Write(bar, ProgressMaximum, 100);
  Write(bar, ProgressPosition, 400);
  EXPECT_EQ(shown(), full);
}

TEST_F(MainWindowKit, EscapeAsksTheWindowToCloseAndTheTermsBoxShowsTheTerms) {
  ShowPage(1);
  Unit& terms = Control("编辑框EX1");
  EXPECT_GT(ReadText(terms, EditText).size(), 1000u);
  Click("MainWindow", PageX(100), PageY(200));  // focus the terms box: it does not take Esc
  HWND hwnd = GetWindowHandle(GetUnit("MainWindow"));
  SendMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"query close"}));
  EXPECT_TRUE(IsWindow(hwnd));
}

// Saves the composed window as a PNG beside the tests, to look at.
void SavePicture(const char* window, const wchar_t* file) {
  WindowUnit& unit = Window(window);
  unit.ComposeNow();
  const SIZE size = unit.SurfaceSize();
  Gdiplus::Bitmap picture(size.cx, size.cy, size.cx * 4, PixelFormat32bppPARGB,
                          const_cast<BYTE*>(unit.SurfacePixels()));
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  picture.Save(file, &png, nullptr);
}

// The whole surface composed through the run time's own loops and again through GDI+
// alone: the same picture, each channel within `tolerance`.
void ExpectSameAsThroughGdiplus(const char* window_name, const char* what, int tolerance) {
  WindowUnit& window = Window(window_name);
  const SIZE size = window.SurfaceSize();
  auto compose = [&](WindowComposition composition) {
    window.SetComposition(composition);
    window.InvalidateArea({0, 0, size.cx, size.cy});
    window.ComposeNow();
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(window.SurfacePixels());
    return std::vector<std::uint32_t>(pixels, pixels + static_cast<size_t>(size.cx) * size.cy);
  };
  const std::vector<std::uint32_t> gdiplus = compose(WindowComposition::Gdiplus);
  const std::vector<std::uint32_t> direct = compose(WindowComposition::Direct);
  int worst = 0, differing = 0;
  size_t worst_at = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int difference = std::abs(static_cast<int>((direct[i] >> shift) & 0xFF) -
                                      static_cast<int>((gdiplus[i] >> shift) & 0xFF));
      if (difference > worst) worst = difference, worst_at = i;
      if (difference > tolerance) ++differing;
    }
  }
  EXPECT_LE(worst, tolerance) << what << ": " << differing << " channels differ by more than " << tolerance
                              << "; the worst at " << worst_at % size.cx << ", " << worst_at / size.cx << std::hex
                              << ": 0x" << direct[worst_at] << " against 0x" << gdiplus[worst_at];
}

// GDI+ under Wine blends over a translucent target through unpremultiplied values,
// truncating three times; where translucent layers stack (the sidebar at opacity 200
// over the frame's clear column, the title strip) its result drifts up to one more
// level from exact premultiplied arithmetic, which the run time's loops keep to.
constexpr int kStackedLayerTolerance = 2;

TEST_F(MainWindowKit, DirectCompositionShowsWhatGdiplusComposesOnEveryPageAndMidSlide) {
  // The window as the loading animation leaves it, the sidebar faded as while active.
  for (const char* name : {"软件标题", "标签EX1", "标签EX2", "标签EX3", "标签EX4", "标签EX5"}) {
    Write(Control(name), LabelVisible, true);
    Write(Control(name), LabelOpacity, 200);
  }
  for (const char* name : {"图片框EX1", "模糊层", "模糊层1"}) Write(Control(name), PictureVisible, true);
  Write(Control("图片框EX1"), PictureOpacity, 200);
  Write(Control("透明标签1"), UnitVisible, true);
  Write(Control("透明标签1"), TransLabelText, "42");
  Write(Control("选择夹EX1"), UnitTop, 27);
  for (int page = 1; page <= 4; ++page) {
    ShowPage(page);
    ExpectSameAsThroughGdiplus("MainWindow", ("page " + std::to_string(page)).c_str(), kStackedLayerTolerance);
  }
  // Halfway up a slide from page 1, a step label halfway faded in, the strip below the
  // title showing in the title strip, the back button shown and the close button off.
  ShowPage(1);
  Write(Control("选择夹EX1"), UnitTop, 27 - 35 * 10);
  Write(Control("标签EX3"), LabelOpacity, 100);
  Write(Control("返回"), ButtonVisible, true);
  Write(Control("关闭"), ButtonDisabled, true);
  Window("MainWindow").ComposeNow();
  Write(Control("模糊层"), PictureImage, CaptureWindowBitmap(GetWindowHandle(Control("图像获取"))));
  ExpectSameAsThroughGdiplus("MainWindow", "mid-slide", kStackedLayerTolerance);
}

TEST_F(MainWindowKit, EveryLabelOfEveryPageDrawsItsText) {
  // The window as the loading animation leaves it.
  for (const char* name : {"软件标题", "标签EX1", "标签EX2", "标签EX3", "标签EX4", "标签EX5"})
    Write(Control(name), LabelVisible, true);
  const std::pair<const char*, int> tops[] = {{"标签EX1", 51}, {"标签EX2", 100}, {"标签EX3", 139}, {"标签EX4", 178},
                                              {"标签EX5", 217}};
  for (const auto& [name, top] : tops) {
    Write(Control(name), UnitTop, top);
    if (top > 51) Write(Control(name), LabelOpacity, 200);
  }
  for (const char* name : {"图片框EX1", "模糊层", "模糊层1"}) Write(Control(name), PictureVisible, true);
  Write(Control("图片框EX1"), PictureOpacity, 200);
  Write(Control("软件标题"), UnitLeft, 13);
  Write(Control("选择夹EX1"), UnitTop, 27);
  const auto& form = wizard::MainWindowForm();
  for (int page = 1; page <= 4; ++page) {
    ShowPage(page);
    Write(Control("返回"), ButtonVisible, page == 2);
    Write(Control("软件标题"), UnitLeft, page == 2 ? 40 : 13);
    const std::wstring file = L"kit-page-" + std::to_wstring(page) + L".png";
    SavePicture("MainWindow", file.c_str());
    for (const auto& control : form.controls) {
      if (control.kind != UnitKind::LabelEx || control.page != page || !control.shown) continue;
      Unit& label = Control(control.name);
      const RECT place = label.WindowBounds();
      auto shown = [&place] {
        return Pixels("MainWindow", place.left, place.top, place.right - place.left, place.bottom - place.top);
      };
      const auto with_text = shown();
      const Text text = ReadText(label, LabelText);
      Write(label, LabelText, "");
      EXPECT_NE(shown(), with_text) << control.name << " on page " << page;
      Write(label, LabelText, text);
    }
  }
}

// --- a probe window of kit kinds --------------------------------------------------------

const runtime::FontSetting kPlainFont{"微软雅黑", 12, 0, 254, 4};
const runtime::FontSetting kGlowFont{"微软雅黑", 16, 0, 254, 6};
constexpr char kNotes[] = "first line\r\nsecond line\r\n\r\n第四行\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\nlast";

const WindowForm& ProbeForm() {
  static const WindowForm form = [] {
    WindowForm f{"KitProbe"};
    f.width = 240;
    f.height = 160;
    f.background = 0x00000000;  // black: what a control leaves uncovered
    f.events = {{EventKind::CanBeClosed, "OnMainWindowQueryClose"}};
    ControlForm stretch{UnitKind::PictureEx, "Stretch"};
    stretch.width = 40, stretch.height = 20, stretch.display_mode = 1;
    ControlForm fit{UnitKind::PictureEx, "Fit"};
    fit.left = 50, fit.width = 40, fit.height = 40, fit.display_mode = 2;
    ControlForm notes{UnitKind::EditEx, "Notes"};
    notes.left = 10, notes.top = 60, notes.width = 200, notes.height = 80;
    notes.multi_line = true, notes.font = &kPlainFont, notes.text = kNotes, notes.text_colour = 0x00FFFFFF;
    ControlForm glow{UnitKind::LabelEx, "Glow"};
    glow.left = 100, glow.width = 130, glow.height = 50;
    glow.text = "工具箱", glow.font = &kGlowFont, glow.text_colour = 0x000000FF, glow.alignment = 4;
    f.controls = {stretch, fit, notes, glow};
    f.stacking_order = {"Glow", "Notes", "Fit", "Stretch"};
    return f;
  }();
  return form;
}

// A bottom-up 24-bit BMP of width x height in one colour 0x00RRGGBB.
Bytes SolidBmp(int width, int height, std::uint32_t rgb) {
  const int row = (width * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * height);
  Bytes file(size, 0);
  auto put32 = [&file](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, size), put32(10, 54), put32(14, 40), put32(18, width), put32(22, height);
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &file[54 + static_cast<size_t>(y) * row + x * 3];
      p[0] = rgb & 0xFF, p[1] = rgb >> 8 & 0xFF, p[2] = rgb >> 16 & 0xFF;
    }
  return file;
}

std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void PressWithControl(HWND hwnd, WPARAM key) {
  BYTE keys[256]{};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(hwnd, WM_KEYDOWN, key, 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

class ProbeKit : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    SetFatalErrorHook(&ThrowOnFatal);
    RegisterWindowForm(&ProbeForm());
    RegisterQueryHandler("OnMainWindowQueryClose", &OnQueryClose);
    ASSERT_TRUE(LoadWindow("KitProbe", std::nullopt, false));
    hwnd_ = GetWindowHandle(GetUnit("KitProbe"));
  }
  void TearDown() override {
    DestroyWindowUnit("KitProbe");
    RunMessageLoop();
  }
  void Wheel(int x, int y, int delta) {
    POINT screen{x, y};
    ClientToScreen(hwnd_, &screen);
    SendMessageA(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
  }
  HWND hwnd_ = nullptr;
};

constexpr std::uint32_t kBlack = 0xFF000000;

TEST_F(ProbeKit, PicturesFromBmpAndPngBytesStretchedOrFittedAtAnOpacity) {
  Unit& stretch = GetUnit("KitProbe", "Stretch");
  Unit& fit = GetUnit("KitProbe", "Fit");
  const Bytes red = SolidBmp(4, 2, 0xFF0000);
  Write(stretch, PictureImage, red);
  Write(fit, PictureImage, red);
  EXPECT_EQ(ReadBytes(stretch, PictureImage), red);
  EXPECT_EQ(Pixel("KitProbe", 1, 1), 0xFFFF0000u);    // mode 1 fills the box
  EXPECT_EQ(Pixel("KitProbe", 38, 18), 0xFFFF0000u);
  EXPECT_EQ(Pixel("KitProbe", 70, 5), kBlack);         // mode 2: 40 x 20, centred in 40 x 40
  EXPECT_EQ(Pixel("KitProbe", 70, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel("KitProbe", 70, 35), kBlack);
  // A picture of the box's own size, as the blurred strip is: its rows stay in order
  // (a BMP stores its bottom row first) and its colours as they are.
  Bytes rows = SolidBmp(40, 20, 0xFF0000);
  for (int x = 0; x < 40; ++x) rows[54 + x * 3] = 0xFF, rows[54 + x * 3 + 1] = 0x80, rows[54 + x * 3 + 2] = 0x01;
  Write(stretch, PictureImage, rows);
  EXPECT_EQ(Pixel("KitProbe", 5, 19), 0xFF0180FFu);
  EXPECT_EQ(Pixel("KitProbe", 5, 18), 0xFFFF0000u);
  EXPECT_EQ(Pixel("KitProbe", 5, 0), 0xFFFF0000u);
  Write(stretch, PictureOpacity, 128);
  const std::uint32_t faded = Pixel("KitProbe", 20, 10);  // half red over black
  EXPECT_NEAR(static_cast<int>(faded >> 16 & 0xFF), 128, 2);
  EXPECT_EQ(faded & 0xFFFF, 0u);
  // PNG bytes, with their alpha: the maker's logo is white on clear.
  const Bytes logo = LoadResourceBytes("LOGO_PNG");
  ASSERT_FALSE(logo.empty());
  Write(fit, PictureImage, logo);
  bool white = false;
  for (std::uint32_t p : Pixels("KitProbe", 50, 0, 40, 40)) white = white || p == 0xFFFFFFFFu;
  EXPECT_TRUE(white);
  // One layer over the opaque background, faded or not: within one level of GDI+.
  for (int opacity : {255, 200, 77, 1}) {
    Write(stretch, PictureOpacity, opacity);
    Write(fit, PictureOpacity, 255 - opacity);
    ExpectSameAsThroughGdiplus("KitProbe", ("opacity " + std::to_string(opacity)).c_str(), 1);
  }
  // Bytes that are no picture leave the box empty and read back as written.
  const Bytes junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  Write(fit, PictureImage, junk);
  EXPECT_EQ(ReadBytes(fit, PictureImage), junk);
  for (std::uint32_t p : Pixels("KitProbe", 50, 0, 40, 40)) EXPECT_EQ(p, kBlack);
}

TEST_F(ProbeKit, GlowOfRenderModeSixLiesAroundTheGlyphs) {
  // Red glyphs with a white glow on black: the glow's extent surrounds the glyphs'.
  struct Extent {
    int left = 1000, top = 1000, right = -1, bottom = -1;
    void Add(int x, int y) {
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  } ink, glow;
  const auto pixels = Pixels("KitProbe", 100, 0, 130, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 130; ++x) {
      const std::uint32_t p = pixels[static_cast<size_t>(y) * 130 + x];
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
      if (r > 200 && g < 80) ink.Add(x, y);
      if (g > 20) glow.Add(x, y);
    }
  ASSERT_GE(ink.right, 0) << "no glyphs";
  ASSERT_GE(glow.right, 0) << "no glow";
  EXPECT_LE(glow.left, ink.left - 2);
  EXPECT_GE(glow.right, ink.right + 2);
  EXPECT_LE(glow.top, ink.top - 2);
  EXPECT_GE(glow.bottom, ink.bottom + 2);
  EXPECT_NEAR(glow.top + glow.bottom, ink.top + ink.bottom, 3);
  EXPECT_NEAR(glow.left + glow.right, ink.left + ink.right, 3);
  // Centred in the box (alignment 4).
  EXPECT_NEAR(ink.top + ink.bottom, 50, 6);
  EXPECT_NEAR(ink.left + ink.right, 130, 6);
}

TEST_F(ProbeKit, EditBoxScrollsByWheelAndSelectsAndCopiesText) {
  const auto top = Pixels("KitProbe", 10, 60, 200, 80);
  Wheel(100, 100, -WHEEL_DELTA);
  const auto scrolled = Pixels("KitProbe", 10, 60, 200, 80);
  EXPECT_NE(scrolled, top);
  Wheel(100, 100, 10 * WHEEL_DELTA);  // past the top stays at the top
  EXPECT_EQ(Pixels("KitProbe", 10, 60, 200, 80), top);

  // Drag from the start of the first line past its end, then Ctrl+C.
  Click("KitProbe", 16, 70, 195, 70);
  PressWithControl(hwnd_, 'C');
  EXPECT_EQ(ClipboardText(), u"first line");
  PressWithControl(hwnd_, 'A');
  PressWithControl(hwnd_, 'C');
  EXPECT_EQ(ClipboardText(), u"first line\r\nsecond line\r\n\r\n第四行\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\nlast");
}

TEST_F(ProbeKit, EditBoxScrollBarPagesAndKeysScroll) {
  Click("KitProbe", 50, 70);  // the keys go to the box with the focus
  const auto top = Pixels("KitProbe", 10, 60, 200, 80);
  Click("KitProbe", 203, 130);  // the track below the thumb: one page down
  const auto paged = Pixels("KitProbe", 10, 60, 200, 80);
  EXPECT_NE(paged, top);
  SendMessageA(hwnd_, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Pixels("KitProbe", 10, 60, 200, 80), top);
  SendMessageA(hwnd_, WM_KEYDOWN, VK_END, 0);
  const auto end = Pixels("KitProbe", 10, 60, 200, 80);
  SendMessageA(hwnd_, WM_KEYDOWN, VK_NEXT, 0);  // nothing further down
  EXPECT_EQ(Pixels("KitProbe", 10, 60, 200, 80), end);
  // Dragging the thumb from the top of its track to far below ends at the end too.
  SendMessageA(hwnd_, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(203, 76));
  SendMessageA(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(203, 400));
  EXPECT_NE(Pixels("KitProbe", 10, 60, 200, 80), end);  // the thumb looks held while dragged
  SendMessageA(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(203, 400));
  EXPECT_EQ(Pixels("KitProbe", 10, 60, 200, 80), end);
}

TEST(KitFonts, FacesTheMachineLacksFallBackToFacesWithChineseGlyphs) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  // Family names as GDI+ gives them, in English or in Chinese.
  const std::vector<std::wstring> with_glyphs = {L"WenQuanYi Micro Hei", L"文泉驿微米黑", L"Noto Sans CJK SC",
                                                 L"Microsoft YaHei", L"微软雅黑", L"SimSun", L"宋体"};
  for (const char* face : {"微软雅黑", "&#UnicodeEX;&#23435;&#20307;", "微软雅黑 Light"}) {
    WCHAR name[LF_FACESIZE]{};
    kit::FontFamilyFor(face).GetFamilyName(name);
    const std::wstring found = name;
    EXPECT_NE(std::find(with_glyphs.begin(), with_glyphs.end(), found), with_glyphs.end())
        << face << " found " << ::testing::PrintToString(std::u16string(found.begin(), found.end()));
  }
}

}  // namespace
