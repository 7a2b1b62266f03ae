// Page 3: the install run and its progress display.
#pragma once

#include <windows.h>

#include "platform/archiver/sevenzip_api.h"

namespace wizard {

// The archiver's progress callback, called on its worker thread.
BOOL CALLBACK ExtractionCallbackEntry(HWND window, UINT message, UINT state,
                                      archiver::ExtractionRecord* record);

// Where the window's one install run stands: a new MainWindow has none yet.
void ResetInstallRun();
// The run has begun (it may have ended): the install folder is fixed from then on.
bool InstallRunStarted();
// From the click that starts the run until its end shows: nothing may close the
// window, not even while the slide to page 3 has not yet reached it.
bool InstallRunUnderWay();
// The run has ended without installing everything; page 3 then lets the user leave.
bool InstallRunFailed();

// Turns one archiver notification into the page-3 display; always 1, so the
// archiver never cancels. Runs on the GUI thread. A notification at 100 % shows the
// percentage only: whether the run succeeded is known when the archiver returns.
int OnExtractionProgress(HWND window, UINT message, UINT state, const void* record);

}  // namespace wizard
