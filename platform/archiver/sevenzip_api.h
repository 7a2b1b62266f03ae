// The functions 7z.dll exports and the callback it calls, as Windows code sees them.
// The installer binds these by name at run time; the library defines them.
//
// What a caller can rely on besides the record's layout:
// - Every failure (an "error:" line in the log, a failed write, a CRC error, a
//   cancel) makes SevenZip return non-zero, and such a run never sends the progress
//   notification at the whole total: only a run that wrote everything reaches 100 %.
// - A failed write (a full disk) ends the run at once; the partial file is removed.
// - Nothing is written through a junction or symbolic link below the output folder,
//   and names Windows cannot handle (devices such as CON or COM1.txt, names ending
//   in a dot or a blank) are refused; the output folder itself is used as given.
// - The archive is opened sharing reading and writing: its caller may hold it open
//   for writing (sharing reading only) so that nobody replaces it during the run.
// - A caller that holds the archive's file and has checked it hands it over with
//   SevenZipSetArchiveFile: the operations then read that very file, and fail
//   before writing anything when the command line's name leads to another file
//   (same volume and file number), whatever links or names changed on the way.
// - Every failure also shows in the log: an error line longer than the caller's
//   buffer is cut to fit, never left out.
// - Headers are bounded before anything is allocated for them, so that a small
//   hostile archive cannot take the 32-bit process's 2 GB: 64 MiB of header bytes,
//   256 MiB for what they describe (folders, coders, bind pairs, pack streams,
//   streams, entries, names), a million entries, and 512 MiB for the dictionaries
//   and tables of all the coders of one folder together (sevenzip::Limits). An
//   archive beyond them gets an "error:" line and nothing is written.
#pragma once

#include <windows.h>

#include "platform/archiver/extraction_record.h"

namespace archiver {

// Called from the library's worker thread with the registered window, the message
// number of "wm_arcextract", an ExtractionState and the record (null for ExtractEnd).
// Returning FALSE cancels the operation.
using ExtractionCallback = BOOL(CALLBACK*)(HWND window, UINT message, UINT state,
                                           ExtractionRecord* record);

using SevenZipFunction = int(WINAPI*)(HWND window, LPCSTR command_line, LPSTR output,
                                      DWORD output_size);
using SevenZipSetOwnerWindowExFunction = BOOL(WINAPI*)(HWND window, ExtractionCallback callback);
using SevenZipKillOwnerWindowExFunction = BOOL(WINAPI*)(HWND window);
using SevenZipSetArchiveFileFunction = BOOL(WINAPI*)(HANDLE file);

// SevenZip's return values: 0 only when everything asked was done.
enum SevenZipReturn : int {
  SevenZipSucceeded = 0,
  SevenZipFailed = 1,        // the archive or some entries failed; see the log
  SevenZipBadCommand = 2,    // the command line was not understood
  SevenZipAborted = 3,       // the callback or the user cancelled
  SevenZipBusy = 4,          // another operation of this library is running
};

}  // namespace archiver
