// Clicks and closes while a slide or the install run goes on, delivered from inside
// the running handler as the run time delivers the user's: a timer of the test's own
// fires in the slide's delays and in the archiver's message loop, and at the first
// of them where the case's moment has come it raises the click or sends the close.
// No second slide or run may start inside another, no close may end the window from
// the install click to the run's end, and every road ends on one of the four pages
// as it is after a plain visit.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/wine/support/import_hook.h"
#include "tests/wine/wizard/wizard_test_support.h"
#include "wizard/install_run.h"

using namespace runtime;
using namespace wizard_test;

namespace {

constexpr const char* kProgram = "\\Tormesk-Plumetta工具箱.exe";
constexpr std::int32_t kOrange = 0x80FF;

int Page() { return ReadInt(Control("选择夹EX1"), TabCurrentPage); }
int Top() { return ReadInt(Control("选择夹EX1"), UnitTop); }
// The page area is on its way: it rests at 27 between slides.
bool Sliding() { return Top() < 27; }

// Whether the user can click `button` now: the back button while it shows, a page's
// button while its page shows.
bool Reachable(const std::string& button) {
  if (button == "返回") return ReadInt(Control("返回"), ButtonVisible) != 0;
  return Page() == (button == "按钮EX1" ? 1 : 2);  // 按钮EX4
}

// Raises `input` once, at the first dispatch of the thread's messages after the
// start where `moment` holds, for as long as it lives.
class Delivery {
 public:
  Delivery(std::function<bool()> moment, std::function<void()> input)
      : moment_(std::move(moment)), input_(std::move(input)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Deliver);
  }
  ~Delivery() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  bool Delivered() const { return delivered_; }

 private:
  static void CALLBACK Deliver(HWND, UINT, UINT_PTR, DWORD) {
    Delivery* delivery = current_;
    if (!delivery || delivery->delivered_ || !delivery->moment_()) return;
    delivery->delivered_ = true;  // before the input, whose handler dispatches again
    delivery->input_();
  }

  std::function<bool()> moment_;
  std::function<void()> input_;
  UINT_PTR timer_ = 0;
  bool delivered_ = false;
  static inline Delivery* current_ = nullptr;
};

// The program ended (the close button's road) where it must not: the test program
// ends with a failure rather than with the installer's 0.
void WINAPI EndedDuringTheRun(UINT) {
  std::fprintf(stderr, "the program was ended during the install run\n");
  std::fflush(stderr);
  SYSTEM_FUNCTION("kernel32.dll", ExitProcess)(3);
}

class ClicksDuringRun : public WizardWindow {
 protected:
  // A fresh window at `page` (1, or 2 through page 1's button) after the loading
  // animation, `folder` in the path box.
  void StartAt(int page, const Text& folder) {
    if (started_) ReloadMainWindow();
    started_ = true;
    Tick("程序加载");
    Write(Control("编辑框EX2"), EditText, folder);
    if (page == 2) Click("按钮EX1");
    ASSERT_EQ(Page(), page);
  }

  // The page at rest as a plain visit leaves it: its own step alone marked, the title
  // and the back button placed for it.
  static void ExpectPageAtRest(int page) {
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(Top(), 27);
    const char* steps[] = {"标签EX2", "标签EX3", "标签EX4", "标签EX5"};
    for (int step = 1; step <= 4; ++step) {
      EXPECT_EQ(ReadInt(Control(steps[step - 1]), LabelTextColour), step == page ? kOrange : 0) << steps[step - 1];
    }
    EXPECT_EQ(ReadInt(Control("返回"), ButtonVisible) != 0, page == 2);
    EXPECT_EQ(ReadInt(Control("软件标题"), UnitLeft), page == 2 ? 40 : 13);
  }

  static void ExpectInstalled(const Text& folder) {
    EXPECT_EQ(ReadText(Control("标签EX21"), LabelText), "完成安装");
    EXPECT_TRUE(ReadInt(Control("按钮EX5"), ButtonVisible));
    EXPECT_TRUE(ReadInt(Control("关闭"), ButtonDisabled));
    EXPECT_TRUE(IsFile(folder + kProgram));
  }

 private:
  bool started_ = false;
};

TEST_F(ClicksDuringRun, NoButtonStartsASlideOrARunWhileAnotherGoesOn) {
  const struct Case {
    const char* what;
    int from;            // the page the first click starts on
    const char* first;   // its button
    int shown;           // the page shown, the slide under way, when the second click comes
    const char* second;  // a button the user can reach then
    int page_after;
    bool installs;
  } cases[] = {
      {"install while page 2 slides away back to page 1", 2, "返回", 2, "按钮EX4", 1, false},
      {"page 1's button while page 1 slides in from page 2", 2, "返回", 1, "按钮EX1", 1, false},
      {"back while page 2 slides in", 1, "按钮EX1", 2, "返回", 2, false},
      {"install while page 2 slides in", 1, "按钮EX1", 2, "按钮EX4", 2, false},
      {"back while page 2 slides away to page 3", 2, "按钮EX4", 2, "返回", 3, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Text folder = Temp() + "clicks" + std::to_string(++number) + "\\korvenith";
    StartAt(c.from, folder);
    bool reachable = false;
    {
      const Delivery second([&] { return Sliding() && Page() == c.shown; },
                            [&] {
                              reachable = Reachable(c.second);
                              Click(c.second);
                            });
      Click(c.first);
      ASSERT_TRUE(second.Delivered());
    }
    EXPECT_TRUE(reachable);
    ExpectPageAtRest(c.page_after);
    EXPECT_EQ(wizard::InstallRunStarted(), c.installs);
    if (c.installs) {
      ExpectInstalled(folder);
    } else {
      EXPECT_FALSE(IsDirectory(folder));
      EXPECT_TRUE(IsFile(PayloadPath()));
    }
  }
}

// Page 1's button may start the slide to page 2 inside the loading animation, once it
// shows the page area; the install button on page 2 then does nothing until the
// animation has ended, and a click after it starts the run.
TEST_F(ClicksDuringRun, NoRunStartsInsideTheLoadingAnimation) {
  const Text folder = Temp() + "loading\\korvenith";
  Write(Control("编辑框EX2"), EditText, folder);
  bool install_reachable = false;
  {
    const Delivery clicks([] { return ReadInt(Control("选择夹EX1"), TabVisible) && Top() > 27 && Top() < 97; },
                          [&] {
                            Click("按钮EX1");
                            install_reachable = Reachable("按钮EX4");
                            Click("按钮EX4");
                          });
    Tick("程序加载");
    ASSERT_TRUE(clicks.Delivered());
  }
  EXPECT_TRUE(install_reachable);
  ExpectPageAtRest(2);
  EXPECT_FALSE(wizard::InstallRunStarted());
  EXPECT_FALSE(IsDirectory(folder));
  // The sidebar is in place, as the animation leaves it.
  const struct {
    const char* label;
    int top;
  } sidebar[] = {{"标签EX1", 51}, {"标签EX2", 100}, {"标签EX3", 139}, {"标签EX4", 178}, {"标签EX5", 217}};
  for (const auto& label : sidebar) EXPECT_EQ(ReadInt(Control(label.label), UnitTop), label.top) << label.label;
  Click("按钮EX4");
  ExpectPageAtRest(3);
  ExpectInstalled(folder);
}

// Every close road at each moment of one run; what a road posts (Esc a close
// request, Alt+F4 the system's close command) is taken before the next road, so that
// each is judged by itself.
TEST_F(ClicksDuringRun, NoCloseEndsTheWindowFromTheInstallClickToTheRunsEnd) {
  const struct Close {
    const char* what;
    void (*send)(HWND window);
    bool is_close_button;
  } closes[] = {
      {"Esc", [](HWND window) { SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0); }, false},
      {"Alt+F4", [](HWND window) { SendMessageA(window, WM_SYSKEYDOWN, VK_F4, 1 << 29); }, false},
      {"the system's close (the taskbar's)", [](HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); },
       false},
      {"the close button", [](HWND) { Click("关闭"); }, true},
  };
  const struct Moment {
    const char* what;
    bool (*holds)();
    bool close_button_enabled;  // a person can click it only then
  } moments[] = {
      {"page 2 sliding away", [] { return Sliding() && Page() == 2; }, true},
      {"page 3 sliding in", [] { return Sliding() && Page() == 3; }, false},
      {"the extraction", [] { return !Sliding() && Page() == 3 && wizard::InstallRunUnderWay(); }, false},
  };
  ImportHook exit_process("kernel32.dll", "ExitProcess", reinterpret_cast<void*>(&EndedDuringTheRun));
  int number = 0;
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    const Text folder = Temp() + "closes" + std::to_string(++number) + "\\korvenith";
    StartAt(2, folder);
    const HWND window = MainWindowHandle();
    std::string sent, closed_by;
    {
      const Delivery attempts(moment.holds, [&] {
        for (const Close& close : closes) {
          if (close.is_close_button && (!moment.close_button_enabled || ReadInt(Control("关闭"), ButtonDisabled))) {
            continue;
          }
          close.send(window);
          MSG message;
          for (UINT kind : {WM_SYSCOMMAND, WM_CLOSE}) {
            while (PeekMessageA(&message, window, kind, kind, PM_REMOVE)) DispatchMessageA(&message);
          }
          sent += std::string(close.what) + "; ";
          if (!IsWindow(window)) {
            closed_by = close.what;
            return;
          }
        }
      });
      Click("按钮EX4");
      ASSERT_TRUE(attempts.Delivered());
    }
    ASSERT_EQ(closed_by, "") << "sent: " << sent;
    EXPECT_EQ(sent.find("the close button") != std::string::npos, moment.close_button_enabled) << sent;
    ASSERT_TRUE(IsWindowVisible(window));
    ExpectPageAtRest(3);
    ExpectInstalled(folder);
    EXPECT_EQ(GetUnit("MainWindow").Raise(EventKind::CanBeClosed), std::optional<bool>(false));
  }
}

// After its end, the run cannot start again, whatever the path box says by then; and
// a failure never stands next to a button to go on, whatever showed it before.
TEST_F(ClicksDuringRun, ASecondRunAfterAFinishedOneCannotStart) {
  const struct Case {
    const char* what;
    bool planted;  // a file stands where the install folder goes: the run fails
  } cases[] = {{"after a run that installed", false}, {"after a run that failed", true}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Text folder = Temp() + "again" + std::to_string(++number) + "\\korvenith";
    StartAt(2, folder);
    if (c.planted) {
      CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
      WriteText(folder, "in the way");
      Write(Control("按钮EX5"), ButtonVisible, true);
    }
    Click("按钮EX4");
    ASSERT_EQ(Page(), 3);
    EXPECT_EQ(ReadInt(Control("按钮EX5"), ButtonVisible) != 0, !c.planted);
    const Text heading = ReadText(Control("标签EX20"), LabelText);
    const Text status = ReadText(Control("标签EX21"), LabelText);

    const Text other = Temp() + "again-other" + std::to_string(number) + "\\korvenith";
    Write(Control("编辑框EX2"), EditText, other);
    Click("按钮EX4");
    EXPECT_FALSE(IsDirectory(other));
    ExpectPageAtRest(3);
    EXPECT_EQ(ReadText(Control("标签EX20"), LabelText), heading);
    EXPECT_EQ(ReadText(Control("标签EX21"), LabelText), status);
    EXPECT_EQ(ReadInt(Control("按钮EX5"), ButtonVisible) != 0, !c.planted);
  }
}

}  // namespace
