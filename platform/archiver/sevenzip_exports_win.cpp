// The three exports of 7z.dll: the registration of the progress callback and the
// command-line entry point, which runs the work on a thread of its own and keeps the
// calling thread's windows alive until it ends.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/archiver/extraction_win.h"
#include "platform/archiver/file_system_win.h"
#include "platform/archiver/progress_window_win.h"
#include "platform/archiver/sevenzip_api.h"

using archiver::ExtractionCallback;

namespace {

// The registration, and whether an operation runs; both under one lock so that a
// registration never changes in the middle of an operation.
SRWLOCK g_lock = SRWLOCK_INIT;
bool g_busy = false;
bool g_registered = false;
HWND g_window = nullptr;
ExtractionCallback g_callback = nullptr;
HANDLE g_archive_file = nullptr;  // our own duplicate of the caller's handle

class BusyScope {
 public:
  BusyScope() {
    AcquireSRWLockExclusive(&g_lock);
    acquired_ = !g_busy;
    if (acquired_) {
      g_busy = true;
      window_ = g_registered ? g_window : nullptr;
      callback_ = g_registered ? g_callback : nullptr;
      archive_file_ = g_archive_file;
    }
    ReleaseSRWLockExclusive(&g_lock);
  }
  ~BusyScope() {
    if (!acquired_) return;
    AcquireSRWLockExclusive(&g_lock);
    g_busy = false;
    ReleaseSRWLockExclusive(&g_lock);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  bool Acquired() const { return acquired_; }
  HWND Window() const { return window_; }
  ExtractionCallback Callback() const { return callback_; }
  // Stays open while the operation runs: no one can change the registration then.
  HANDLE ArchiveFile() const { return archive_file_; }

 private:
  bool acquired_ = false;
  HWND window_ = nullptr;
  ExtractionCallback callback_ = nullptr;
  HANDLE archive_file_ = nullptr;
};

DWORD WINAPI WorkerMain(void* parameter) {
  archiver::RunExtraction(*static_cast<archiver::ExtractionJob*>(parameter));
  return 0;
}

// Dispatches the calling thread's messages (and the messages the worker's callback
// sends to its windows) until `handle` is signalled. A WM_QUIT met meanwhile is
// posted again afterwards, so the caller's own loop still sees it.
void PumpMessagesUntil(HANDLE handle) {
  bool quit = false;
  WPARAM exit_code = 0;
  for (;;) {
    const DWORD wait = MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
    if (wait == WAIT_OBJECT_0) break;
    if (wait == WAIT_FAILED) {
      WaitForSingleObject(handle, INFINITE);
      break;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        exit_code = message.wParam;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (quit) PostQuitMessage(static_cast<int>(exit_code));
}

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void WriteLog(const archiver::ExtractionLog& log, LPSTR output, DWORD output_size) {
  if (output != nullptr && output_size > 0) log.Render(output, output_size, IsAnsiLeadByte);
}

// Kept out of line, so that the export's own code is short and its return is found
// at once by what reads its calling convention from the binary.
__attribute__((noinline)) int RunCommand(HWND window, LPCSTR command_line, LPSTR output, DWORD output_size) {
  BusyScope busy;
  if (!busy.Acquired()) {
    archiver::ExtractionLog log;
    log.Error("another operation of 7z.dll is running");
    WriteLog(log, output, output_size);
    return archiver::SevenZipBusy;
  }
  auto job = std::make_unique<archiver::ExtractionJob>();
  std::string error;
  if (!archiver::ParseArchiverCommand(command_line ? command_line : "", job->command, error)) {
    job->log.Error(error);
    WriteLog(job->log, output, output_size);
    return archiver::SevenZipBadCommand;
  }
  job->window = busy.Window();
  job->callback = busy.Callback();
  job->archive_file = busy.ArchiveFile();
  job->message = RegisterWindowMessageA(archiver::kExtractionMessageName);

  // The caller's window is disabled for the run, as under a modal dialog; with no
  // window given nothing of the caller's is touched.
  const bool disable_owner = window != nullptr && IsWindow(window) && IsWindowEnabled(window);
  if (disable_owner) EnableWindow(window, FALSE);
  std::unique_ptr<archiver::ProgressWindow> progress;
  if (!job->command.hide) {
    progress = std::make_unique<archiver::ProgressWindow>(
        window, archiver::AnsiToWide(job->command.archive), &job->cancel);
    job->progress_window = progress.get();
  }

  const HANDLE worker = CreateThread(nullptr, 0, WorkerMain, job.get(), 0, nullptr);
  if (worker == nullptr) {
    job->log.Error("cannot start the worker thread");
    job->result = archiver::SevenZipFailed;
  } else {
    PumpMessagesUntil(worker);
    CloseHandle(worker);
  }

  progress.reset();
  if (disable_owner) EnableWindow(window, TRUE);
  WriteLog(job->log, output, output_size);
  return job->result;
}

}  // namespace

extern "C" {

int WINAPI SevenZip(HWND window, LPCSTR command_line, LPSTR output,
                                          DWORD output_size) {
  try {
    return RunCommand(window, command_line, output, output_size);
  } catch (...) {
    // Only memory can run out before the worker starts; the worker catches its own.
    archiver::ExtractionLog log;
    log.Error("out of memory");
    WriteLog(log, output, output_size);
    return archiver::SevenZipFailed;
  }
}

// Refused while an operation runs, when both arguments are 0, and when a window
// other than 0 is already registered.
BOOL WINAPI SevenZipSetOwnerWindowEx(HWND window, ExtractionCallback callback) {
  AcquireSRWLockExclusive(&g_lock);
  const bool refused = g_busy || (window == nullptr && callback == nullptr) ||
                       (g_registered && g_window != nullptr);
  if (!refused) {
    g_registered = true;
    g_window = window;
    g_callback = callback;
  }
  ReleaseSRWLockExclusive(&g_lock);
  return refused ? FALSE : TRUE;
}

// Drops the registration of `window`, or whichever there is for window 0; refused
// while an operation runs.
BOOL WINAPI SevenZipKillOwnerWindowEx(HWND window) {
  AcquireSRWLockExclusive(&g_lock);
  const bool dropped = !g_busy && g_registered && (window == nullptr || window == g_window);
  if (dropped) {
    g_registered = false;
    g_window = nullptr;
    g_callback = nullptr;
  }
  ReleaseSRWLockExclusive(&g_lock);
  return dropped ? TRUE : FALSE;
}

// Hands over the archive's file, open for reading, for the operations that follow,
// until the next call: they read that file, and only when the archive their command
// line names is that same file. The library keeps a handle of its own, so the caller
// may close its own. 0 (or INVALID_HANDLE_VALUE) drops it. Refused while an
// operation runs and when the handle cannot be taken over.
BOOL WINAPI SevenZipSetArchiveFile(HANDLE file) {
  HANDLE own = nullptr;
  if (file != nullptr && file != INVALID_HANDLE_VALUE &&
      !DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return FALSE;
  }
  AcquireSRWLockExclusive(&g_lock);
  const bool refused = g_busy;
  if (!refused) std::swap(g_archive_file, own);
  ReleaseSRWLockExclusive(&g_lock);
  if (own != nullptr) CloseHandle(own);  // the one let go, or the one refused
  return refused ? FALSE : TRUE;
}

}  // extern "C"
