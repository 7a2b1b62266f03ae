// Leaving the installer from page 1, as a person does, in a process of its own: the
// whole start routine, the message loop, the end and the exit routine. Esc and the
// system's close command leave the payload in the temporary folder; the title strip's
// close button removes it. Every road ends with code 0 after the clean-up has run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/commands.h"
#include "tests/wine/support/probe_files.h"

namespace {

struct Search {
  DWORD process;
  HWND found = nullptr;
};

BOOL CALLBACK FindShownRunTimeWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (process == search->process && IsWindowVisible(window) && lstrcmpA(name, "TormeskRunTimeWindow") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The stand-in window of one of MainWindow's controls: it follows the control.
RECT ControlRect(HWND main, const char* control) {
  RECT rect{};
  HWND stand_in = FindWindowExA(main, nullptr, "TormeskRunTimeUnit", control);
  GetWindowRect(stand_in, &rect);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Waits for MainWindow of the process with page 1 in place: the page area ends its
// slide-in at top 27.
HWND WaitForPageOne(const PROCESS_INFORMATION& process) {
  for (int i = 0; i < 1200; ++i) {  // up to 60 s on a slow machine
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    Search search{process.dwProcessId};
    EnumWindows(&FindShownRunTimeWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found && ControlRect(search.found, "选择夹EX1").top == 27) return search.found;
  }
  return nullptr;
}

void PressEsc(HWND main) { PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0); }
void SystemClose(HWND main) { PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); }
void ClickCloseButton(HWND main) {
  const RECT button = ControlRect(main, "关闭");
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  PostMessageA(main, WM_MOUSEMOVE, 0, at);
  PostMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(main, WM_LBUTTONUP, 0, at);
}

struct Road {
  const char* name;
  void (*leave)(HWND main);
  bool payload_stays;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class ExitRoad : public testing::TestWithParam<Road> {};

TEST_P(ExitRoad, FromPageOneEndsWithZeroAfterTheCleanUp) {
  const Road road = GetParam();
  // A temporary folder of the run's own, so that no other test's payload is seen.
  const Text temp = runtime::GetSpecialFolder(11) + "exit-road-" + road.name + "-" +
                    std::to_string(GetCurrentProcessId());
  runtime::DeleteDirectoryTree(temp);
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
  const Text marker = temp + "\\cleaned.txt";
  const Text line = "\"" + BesideMe("installer_probe.exe") + "\" \"" + marker + "\"";
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  char old_tmp[MAX_PATH] = {}, old_temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", old_tmp, MAX_PATH);
  GetEnvironmentVariableA("TEMP", old_temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", temp.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA("TMP", old_tmp);
  SetEnvironmentVariableA("TEMP", old_temp);
  ASSERT_TRUE(started) << GetLastError();

  HWND main = WaitForPageOne(process);
  if (main) road.leave(main);
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 1);
  DWORD code = 0xDEAD;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_NE(main, nullptr) << "page 1 never showed";
  ASSERT_TRUE(ended) << "the installer did not end";

  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadFileText(marker), "cleaned");
  const Text payload = temp + "\\korvenith.zip";
  const DWORD attributes = GetFileAttributesA(payload.c_str());
  if (road.payload_stays) {
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the payload is gone";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  } else {
    EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES) << "the payload is still there";
  }
  runtime::DeleteDirectoryTree(temp);
}

INSTANTIATE_TEST_SUITE_P(Leave, ExitRoad,
                         testing::Values(Road{"Esc", &PressEsc, true}, Road{"SystemClose", &SystemClose, true},
                                         Road{"CloseButton", &ClickCloseButton, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
