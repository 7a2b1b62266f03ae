// MainWindow's own events as Windows delivers them: the sidebar picture's opacity on
// activation, minimising, and dragging the borderless window by its title strip.
#include <atomic>

#include "tests/wine/support/import_hook.h"
#include "tests/wine/wizard/main_window_fixture.h"

namespace {

using namespace runtime;
using wizard_test::Control;

class WindowEvents : public wizard_test::MainWindowTest {};

// A plain top-level window of the test's own, to take the activation away.
class OtherWindow {
 public:
  OtherWindow() {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "WizardTestOtherWindow";
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, "WizardTestOtherWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~OtherWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

TEST_F(WindowEvents, SidebarPictureIsDrawnAt200WhileActiveAnd255WhileNot) {
  OtherWindow other;
  ASSERT_NE(other.get(), nullptr);
  const struct {
    const char* what;
    bool main_active;
    int opacity;
  } steps[] = {{"another window activated", false, 255},
               {"MainWindow activated", true, 200},
               {"another window activated again", false, 255},
               {"MainWindow activated again", true, 200}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    SetActiveWindow(step.main_active ? MainWindowHandle() : other.get());
    ASSERT_EQ(GetActiveWindow() == MainWindowHandle(), step.main_active);
    EXPECT_EQ(ReadInt(Control("图片框EX1"), PictureOpacity), step.opacity);
  }
}

// The sidebar's opacity where the loading animation's first delay begins: the handler
// has set up the window (the page area at 97) and no other message has come in yet.
int* opacity_at_first_delay = nullptr;

DWORD WINAPI NoteTheSidebarAtTheFirstDelay() {
  static bool looking = false;
  const DWORD now = SYSTEM_FUNCTION("kernel32.dll", GetTickCount)();
  if (opacity_at_first_delay && *opacity_at_first_delay < 0 && !looking) {
    looking = true;
    if (ReadInt(Control("选择夹EX1"), UnitTop) == 97) {
      *opacity_at_first_delay = ReadInt(Control("图片框EX1"), PictureOpacity);
    }
    looking = false;
  }
  return now;
}

TEST_F(WindowEvents, TheLoadingAnimationSets200WhateverTheActivation) {
  OtherWindow other;
  SetActiveWindow(other.get());
  ASSERT_EQ(ReadInt(Control("图片框EX1"), PictureOpacity), 255);
  // Looked at before the animation lets messages in: the display is shared with other
  // programs, whose windows may move the activation during the second it takes, and
  // then the activation handlers rightly have the last word.
  int seen = -1;
  {
    ImportHook tick_count("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&NoteTheSidebarAtTheFirstDelay));
    opacity_at_first_delay = &seen;
    Tick("程序加载");
    opacity_at_first_delay = nullptr;
  }
  EXPECT_EQ(seen, 200);
}

TEST_F(WindowEvents, TheMinimiseButtonMinimisesTheWindow) {
  ASSERT_FALSE(IsIconic(MainWindowHandle()));
  Click("最小化");
  EXPECT_TRUE(IsIconic(MainWindowHandle()));
  EXPECT_TRUE(IsWindowVisible(MainWindowHandle()));
}

// The drag: the mouse goes down on the control, Windows' move loop follows the mouse
// until the button comes up, and the window has moved by as much as the mouse.
struct Drag {
  HWND window;
  DWORD gui_thread;
  POINT to;  // screen
  std::atomic<bool> loop_seen{false};
};

DWORD WINAPI FinishDrag(LPVOID context) {
  auto* drag = static_cast<Drag*>(context);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  for (int i = 0; i < 4000; ++i) {  // up to 20 s
    if (GetGUIThreadInfo(drag->gui_thread, &info) && (info.flags & GUI_INMOVESIZE)) {
      drag->loop_seen = true;
      break;
    }
    Sleep(5);
  }
  SetCursorPos(drag->to.x, drag->to.y);
  POINT client = drag->to;
  ScreenToClient(drag->window, &client);
  PostMessageA(drag->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  PostMessageA(drag->window, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  return 0;
}

TEST_F(WindowEvents, TheTitleLabelAndTheTitleStripDragTheWindow) {
  Write(Control("软件标题"), LabelVisible, true);
  Write(Control("模糊层1"), PictureVisible, true);
  for (const char* handle : {"软件标题", "模糊层1"}) {
    SCOPED_TRACE(handle);
    RECT before{}, control{};
    GetWindowRect(MainWindowHandle(), &before);
    GetWindowRect(GetWindowHandle(Control(handle)), &control);
    POINT from{control.left + 5, (control.top + control.bottom) / 2};
    SetCursorPos(from.x, from.y);
    Drag drag{MainWindowHandle(), GetCurrentThreadId(), {from.x + 40, from.y + 30}};
    HANDLE helper = CreateThread(nullptr, 0, &FinishDrag, &drag, 0, nullptr);
    POINT client = from;
    ScreenToClient(MainWindowHandle(), &client);
    PostMessageA(MainWindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    while (MsgWaitForMultipleObjects(1, &helper, FALSE, 20000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    CloseHandle(helper);
    DelayWithEvents(1);
    EXPECT_TRUE(drag.loop_seen) << "no move loop started";
    RECT after{};
    GetWindowRect(MainWindowHandle(), &after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
  }
}

}  // namespace
