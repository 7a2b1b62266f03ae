// Shows, with no code of the installer, the limits of 32-bit Wine under qemu-user that
// keep some test programs out of the emulated runs (tests/wine/i686-exclusions.cmake).
// On the processor every road prints "ok" and ends with 0.
//
//     limits_probe threads   threads that end, then signals from the wineserver
//     limits_probe child     starts itself as a child process
//     limits_probe badwrite  asks whether its own code is writable
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

DWORD WINAPI Worker(void*) { return 0; }

// Suspends the thread given and reads its registers, as a debugger or a sampling
// profiler does: each is a signal from the wineserver to that thread.
DWORD WINAPI Suspender(void* target) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  for (int i = 0; i < 10; ++i) {
    SuspendThread(target);
    GetThreadContext(target, &context);
    ResumeThread(target);
  }
  return 0;
}

// qemu-user keeps one descriptor table for all guest threads: once a thread has ended,
// a signal the wineserver sends (SIGUSR1, for a suspension or an asynchronous call)
// can reload the dead thread's segment, and the next read of the thread block faults.
int Threads() {
  for (int round = 0; round < 200; ++round) {
    HANDLE ended = CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr);
    if (!ended) return std::printf("CreateThread failed: %lu\n", GetLastError()), 1;
    WaitForSingleObject(ended, INFINITE);
    CloseHandle(ended);
    HANDLE main_thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    HANDLE suspender = CreateThread(nullptr, 0, Suspender, main_thread, 0, nullptr);
    if (!suspender) return std::printf("CreateThread failed: %lu\n", GetLastError()), 1;
    // The main thread keeps reading its own thread block while it is suspended and
    // resumed: the read that faults under qemu-user.
    while (WaitForSingleObject(suspender, 0) == WAIT_TIMEOUT) GetCurrentThreadId();
    CloseHandle(suspender);
    CloseHandle(main_thread);
  }
  std::printf("ok: 400 threads ended, the main thread suspended 2000 times\n");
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
  if (std::strcmp(road, "threads") == 0) return Threads();
  if (std::strcmp(road, "child") == 0) return Child(argv[0]);
  if (std::strcmp(road, "badwrite") == 0) return BadWrite();
  if (std::strcmp(road, "none") == 0) return 0;
  std::printf("usage: limits_probe threads|child|badwrite\n");
  return 2;
}
