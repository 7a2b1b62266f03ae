// The run time's services: its start, loading and closing windows, property access
// by handlers, the message loop, delays that dispatch, and the exit list.
#include <algorithm>
#include <new>

#include "platform/runtime/commands.h"
#include "platform/runtime/internal.h"

namespace runtime {
namespace detail {

State& GetState() {
  static State state;
  return state;
}

bool OnGuiThread() {
  State& state = GetState();
  return !state.gui_ready || GetCurrentThreadId() == state.gui_thread;
}

namespace {

LRESULT CALLBACK OwnerProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunMessage) {
    const auto* function = reinterpret_cast<const std::function<void()>*>(lparam);
    HandlerScope scope;
    try {
      (*function)();
    } catch (const std::bad_alloc&) {
      FatalError("内存不足");
    } catch (const std::exception& error) {
      FatalError(Format("界面线程上的调用出错: %s", error.what()));
    }
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void RegisterClassOnce(const char* name, WNDPROC procedure, UINT style) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = style;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = name;
  if (!RegisterClassExA(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    FatalError(Format("窗口类 %s 无法注册 (错误 %lu)", name, GetLastError()));
  }
}

std::vector<void (*)()>& ExitList() {
  static std::vector<void (*)()> routines;
  return routines;
}

}  // namespace

void EnsureGuiReady() {
  State& state = GetState();
  if (state.gui_ready) return;
  state.gui_thread = GetCurrentThreadId();
  RegisterClassOnce(kWindowClass, &WindowUnit::WindowProcedure, 0);
  RegisterClassOnce(kUnitClass, &DefWindowProcA, 0);
  RegisterClassOnce(kOwnerClass, &OwnerProcedure, 0);
  // The run time starts GDI+ for itself, before any start of the program's, and
  // keeps that start: so the program starts GDI+ three times and the process four.
  // Its windows and the kit draw every control with GDI+, and that must not hang on
  // what the program does with its own tokens: a start of the program's that fails
  // or is shut down would leave the windows unable to draw, and windows loaded
  // without the program's start routine (as the kit's and the handlers' tests load
  // them) have no other start. GDI+ counts its starts, so one more changes nothing
  // for the program's tokens. This token is never shut down: the kit's cached
  // pictures and font families live until the process ends.
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&state.gdiplus_token, &input, nullptr);
  state.owner = CreateWindowExA(0, kOwnerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
  if (!state.owner) FatalError(Format("运行时的隐藏窗口无法创建 (错误 %lu)", GetLastError()));
  state.gui_ready = true;
}

WindowUnit* FindLoadedWindow(const std::string& name) {
  for (auto& window : GetState().windows) {
    if (window->Name() == name) return window.get();
  }
  return nullptr;
}

WindowUnit* FindWindowAnyState(const std::string& name) {
  if (WindowUnit* window = FindLoadedWindow(name)) return window;
  // A window closed inside a running handler (Alt+F4 during an animation's delay)
  // stays reachable, so the handler finishes on it instead of failing.
  for (auto& window : GetState().closed) {
    if (window->Name() == name) return window.get();
  }
  return nullptr;
}

WindowUnit* FindWindowByHandle(HWND hwnd) {
  for (auto& window : GetState().windows) {
    if (window->Handle() == hwnd) return window.get();
  }
  return nullptr;
}

void FreeClosedWindows() {
  State& state = GetState();
  if (state.handler_depth == 0) state.closed.clear();
}

void RunExitList() {
  static bool ran = false;
  if (ran) return;
  ran = true;
  // Routines registered while the list runs still run, after the others.
  for (size_t i = 0; i < ExitList().size(); ++i) ExitList()[i]();
}

}  // namespace detail

void CloseWindowUnitNow(WindowUnit* window) {
  detail::State& state = detail::GetState();
  auto found = std::find_if(state.windows.begin(), state.windows.end(),
                            [window](const std::unique_ptr<WindowUnit>& w) { return w.get() == window; });
  if (found == state.windows.end()) return;
  std::unique_ptr<WindowUnit> owned = std::move(*found);
  state.windows.erase(found);
  window->Close();
  state.closed.push_back(std::move(owned));
}

// --- start-up ---------------------------------------------------------------------

void StartRunTime() {
  detail::EnsureGuiReady();
  OleInitialize(nullptr);
  Text folder = GetRunDirectory();
  if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
  std::set_new_handler([] { FatalError("内存不足"); });
}

void RegisterExitRoutine(void (*routine)()) {
  auto& routines = detail::ExitList();
  if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

bool LoadWindow(const char* window, Optional<HWND> parent, bool modal) {
  detail::EnsureGuiReady();
  detail::State& state = detail::GetState();
  if (detail::FindLoadedWindow(window)) return true;
  const WindowForm* form = detail::FindWindowForm(window);
  if (!form) return false;
  auto owned = std::make_unique<WindowUnit>(*form);
  WindowUnit* unit = owned.get();
  state.windows.push_back(std::move(owned));
  HWND owner = parent.value_or(nullptr);
  if (owner) SetWindowLongPtrA(unit->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  unit->CreateControls();
  unit->StartTimers();
  unit->Raise(EventKind::Created);
  // The created event may have closed the window or asked for it to go.
  if (!detail::FindLoadedWindow(window) || unit->Closing()) return true;
  unit->ComposeNow();
  if (form->shown_when_loaded && !unit->PendingDestroy()) {
    unit->Set(UnitVisible.number, -1, std::int32_t{1});
  }
  if (modal) {
    if (owner) EnableWindow(owner, FALSE);
    MSG message;
    while (detail::FindLoadedWindow(window) && GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (owner) EnableWindow(owner, TRUE);
  }
  return true;
}

bool LoadStartupWindow(const char* window) {
  if (!LoadWindow(window, std::nullopt, false)) FatalError(detail::Format("启动窗口 \"%s\" 无法载入", window));
  return true;
}

void DestroyWindowUnit(const char* window) {
  WindowUnit* unit = detail::FindLoadedWindow(window);
  if (!unit || unit->PendingDestroy()) return;
  unit->MarkPendingDestroy();
  PostMessageA(unit->Handle(), detail::kDestroyMessage, 0, 0);
}

void RunMessageLoop() {
  detail::State& state = detail::GetState();
  MSG message;
  while (!state.windows.empty()) {
    BOOL result = GetMessageA(&message, nullptr, 0, 0);
    if (result <= 0) break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    detail::FreeClosedWindows();
  }
  detail::FreeClosedWindows();
}

namespace {
// Dispatches what is queued now; a quit message stays for the loop that owns it.
void DispatchPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
}  // namespace

void DelayWithEvents(std::int32_t ms) {
  if (ms <= 0) return;
  DWORD start = GetTickCount();
  for (;;) {
    DispatchPending();
    DispatchPending();
    // The elapsed count, not start + ms, so the wrap of the tick count after 49.7
    // days neither ends the delay at once nor holds it for weeks.
    if (GetTickCount() - start > static_cast<DWORD>(ms)) break;
  }
  DispatchPending();
  DispatchPending();
}

void RunOnGuiThread(const std::function<void()>& fn) {
  detail::State& state = detail::GetState();
  if (detail::OnGuiThread() || !state.owner) {
    fn();
    return;
  }
  SendMessageA(state.owner, detail::kRunMessage, 0, reinterpret_cast<LPARAM>(&fn));
}

[[noreturn]] void EndProgram(int exit_code) {
  detail::RunExitList();
  detail::ReleaseDlls();
  ExitProcess(static_cast<UINT>(exit_code));
}

// --- units and properties -----------------------------------------------------------

namespace {
// The tables of windows belong to the GUI thread: a lookup from another thread (the
// archiver's progress callback) is made there.
Unit& FindUnit(const char* window, const char* control) {
  Unit* found = nullptr;
  RunOnGuiThread([&] {
    WindowUnit* unit = detail::FindWindowAnyState(window);
    if (!unit) FatalError(detail::Format("窗口 \"%s\" 未载入", window));
    found = control ? unit->FindControl(control) : unit;
    if (!found) FatalError(detail::Format("窗口 \"%s\" 没有控件 \"%s\"", window, control));
  });
  return *found;
}
}  // namespace

Unit& GetUnit(const char* window) { return FindUnit(window, nullptr); }
Unit& GetUnit(const char* window, const char* control) { return FindUnit(window, control); }

namespace {
// Handlers run on the GUI thread; a call from another thread is handed over there.
Value ReadValue(Unit& unit, Property property) {
  Value value;
  RunOnGuiThread([&] { value = unit.Get(property.number, property.field); });
  return value;
}
void WriteValue(Unit& unit, Property property, const Value& value) {
  RunOnGuiThread([&] { unit.Set(property.number, property.field, value); });
}
}  // namespace

std::int32_t ReadInt(Unit& unit, Property property) {
  return detail::AsInt(ReadValue(unit, property), unit, property.number);
}
Text ReadText(Unit& unit, Property property) {
  return detail::AsText(ReadValue(unit, property), unit, property.number);
}
Bytes ReadBytes(Unit& unit, Property property) {
  return detail::AsBytes(ReadValue(unit, property), unit, property.number);
}
void Write(Unit& unit, Property property, std::int32_t value) { WriteValue(unit, property, value); }
void Write(Unit& unit, Property property, const Text& value) { WriteValue(unit, property, value); }
void Write(Unit& unit, Property property, const Bytes& value) { WriteValue(unit, property, value); }

int MeasureText(Unit& unit, const Text& text) {
  int width = -1;
  RunOnGuiThread([&] { width = unit.TextWidth(text); });
  return width;
}

HWND GetWindowHandle(Unit& unit) { return unit.Handle(); }

LRESULT SendUnitMessage(Unit& unit, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!unit.Handle()) return 0;
  return SendMessageA(unit.Handle(), message, wparam, lparam);
}

}  // namespace runtime
