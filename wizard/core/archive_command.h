// The portable half of the archive module: the file list entry, the command line for
// the archiver library's SevenZip(), and the reading of its text log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/common/types.h"

// One entry of the file list handed to ExtractArchive. Only Name is read; the other
// fields travel along unset.
struct ArchiveFileEntry {
  Text Name;  // a file name or a wildcard mask inside the archive
  std::int32_t Reserved1 = 0;
  std::int32_t Reserved2 = 0;
  Text ReservedText1;
  Text ReservedText2;
  Text ReservedText3;
  Text ReservedText4;
  Text ReservedText5;
};

namespace wizard {

// ExtractArchive's results.
enum ArchiveResult : int {
  ArchiveSucceeded = 0,
  ArchiveFailed = 1,        // the log holds "error:"
  ArchiveAborted = 2,       // the log holds "operation aborted"
  ArchiveLibraryUnusable = 3,  // 7z.dll could not be trusted, loaded or bound
};

// Size of the log buffer handed to SevenZip().
constexpr std::size_t kArchiverLogSize = 0x8000;

// The command line of one extraction, part by part. Without a callback the library's
// own dialog is shown whatever `show_dialog` says; an empty file list stands for
// "*.*"; modes 1 to 5 add -y, -n, -a, -s, -q.
Text BuildArchiveCommandLine(const Text& archive_path, const Optional<Text>& password,
                             const Optional<std::vector<ArchiveFileEntry>>& file_list,
                             bool recurse, bool full_paths, const Text& output_folder,
                             Optional<bool> show_dialog, bool has_callback,
                             Optional<int> mode);

// The log as compared: the bytes up to the first zero (or all), letters A-Z lowered,
// both bytes of each code page 936 double-byte character kept as they are.
Text LowerArchiverLog(const char* buffer, std::size_t size);

// 2 for "operation aborted", else 1 for "error:", else 0; `log` already lowered.
int ClassifyArchiverLog(const Text& log);

// SevenZip()'s return value for a cancelled run (the library's own code; checked
// against the library's header where both are seen).
constexpr int kArchiverReturnedAborted = 3;

// The run's result from the log's class (ClassifyArchiverLog) and SevenZip()'s own
// return value: success only when both say so, an abort when either says so.
int CombineArchiverResult(int log_class, int returned);

// The line that tells a failed run's cause, as the log wrote it: the first line that
// holds "error:" in any letter case, else the first that holds "operation aborted",
// without its line break; empty when there is none.
Text FirstArchiverErrorLine(const char* buffer, std::size_t size);

// Whether a text fits the line it is to be shown on, as measured there.
using FitsLine = std::function<bool(const Text&)>;

// A failed run's cause as one line shows it, `fits` telling what that line holds: the
// error line without the log's "error:" tag, the install folder written as its drive
// and last name ("C:\…\korvenith") where the line names it, and, if still too wide,
// cut with "…" at the end, never inside a double-byte character.
Text CauseForStatusLine(const Text& error_line, const Text& install_folder, const FitsLine& fits);

}  // namespace wizard
