// One extraction as SevenZip() runs it on its worker thread: the archive opened from
// disk, the chosen entries written under the output folder with the wide-character
// API, the progress notifications, and the log.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/archiver/command_line.h"
#include "platform/archiver/extraction_log.h"
#include "platform/archiver/sevenzip_api.h"

namespace archiver {

class ProgressWindow;

struct ExtractionJob {
  ArchiverCommand command;
  // Notifications go to the callback only when the command line hides the
  // library's own window; otherwise the progress window shows them.
  HWND window = nullptr;
  ExtractionCallback callback = nullptr;
  UINT message = 0;
  // The archive file the caller handed over (SevenZipSetArchiveFile), or null: the
  // command line's archive must then be this file.
  HANDLE archive_file = nullptr;
  ProgressWindow* progress_window = nullptr;
  std::atomic<bool> cancel{false};  // set by the progress window's close box

  ExtractionLog log;
  SevenZipReturn result = SevenZipSucceeded;
};

// Runs the whole job; never throws.
void RunExtraction(ExtractionJob& job);

}  // namespace archiver
