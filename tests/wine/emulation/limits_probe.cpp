// Shows, with no code of the installer, the limits of 32-bit Wine under qemu-user that
// keep some test programs out of the emulated runs (tests/wine/i686-exclusions.cmake).
// On the processor every road prints "ok" and ends with 0.
//
//     limits_probe threads [n]  n rounds (100) of a worker thread that writes a file,
//                               notifies a window and ends, then a window shown
//     limits_probe child        starts itself as a child process
//     limits_probe badwrite     asks whether its own code is writable
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A worker that writes a file, hands notifications to a window of the main thread and
// ends, as an extraction does.
DWORD WINAPI Notifier(void* window) {
  // A deep frame, as a decoder's: the stack grows page by page through its guard
  // page, a fault that Wine's signal handler serves.
  volatile char deep[512 * 1024];
  for (std::size_t at = 0; at < sizeof deep; at += 4096) deep[at] = 1;
  wchar_t folder[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"lp", 0, path);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  for (int i = 0; i < 20; ++i) {
    DWORD written = 0;
    WriteFile(file, path, sizeof path, &written, nullptr);
    SendMessageW(static_cast<HWND>(window), WM_APP, i, 0);
  }
  CloseHandle(file);
  try {
    throw path[0];  // an error the worker catches itself
  } catch (wchar_t) {
  }
  return 0;
}

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static LONG notifications = 0;
  if (message == WM_APP) return ++notifications;
  return DefWindowProcW(window, message, wparam, lparam);
}

// Whether worker threads alone upset qemu-user: qemu keeps one descriptor table for
// all guest threads, and a signal that reaches a thread after another has ended could
// find a stale segment there. Threads that grow their stacks, write and notify a
// window, and end while the main thread waits for them pumping messages, each run
// followed by a window on the screen; under the limit the process dies of signal 11
// or stops making progress.
int Threads(int rounds) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = CountingProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"LimitsProbe";
  RegisterClassW(&window_class);
  for (int round = 0; round < rounds; ++round) {
    HWND window = CreateWindowW(L"LimitsProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return std::printf("CreateWindow failed: %lu\n", GetLastError()), 1;
    HANDLE worker = CreateThread(nullptr, 0, Notifier, window, 0, nullptr);
    if (!worker) return std::printf("CreateThread failed: %lu\n", GetLastError()), 1;
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    CloseHandle(worker);
    DestroyWindow(window);
    // After a thread of the process has ended: a window on the screen, which the X11
    // driver serves.
    HWND shown = CreateWindowExW(0, L"LimitsProbe", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!shown) return std::printf("round %d: CreateWindowEx failed: %lu\n", round, GetLastError()), 1;
    DestroyWindow(shown);
    // Where a run stops making progress shows in its output.
    std::printf("round %d done\n", round + 1);
    std::fflush(stdout);
  }
  std::printf("ok: %d threads handed 20 notifications each and ended, each followed by a window\n", rounds);
  return 0;
}

// Under qemu-user no 32-bit child process starts (Windows error 1359).
int Child(const char* self) {
  char command[MAX_PATH + 16];
  std::snprintf(command, sizeof command, "\"%s\" none", self);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("CreateProcess failed: %lu\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("ok: the child ended with %lu\n", code);
  return code == 0 ? 0 : 1;
}

// Page faults reach Wine with trap number -1 under qemu-user and become an "illegal
// instruction" that ends the process, where the processor lets IsBadWritePtr answer.
int BadWrite() {
  const BOOL bad = IsBadWritePtr(reinterpret_cast<void*>(&BadWrite), 1);
  std::printf("ok: IsBadWritePtr on code answered %d\n", bad);
  return bad ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* road = argc > 1 ? argv[1] : "";
  if (std::strcmp(road, "threads") == 0) return Threads(argc > 2 ? std::atoi(argv[2]) : 100);
  if (std::strcmp(road, "child") == 0) return Child(argv[0]);
  if (std::strcmp(road, "badwrite") == 0) return BadWrite();
  if (std::strcmp(road, "none") == 0) return 0;
  std::printf("usage: limits_probe threads|child|badwrite\n");
  return 2;
}
