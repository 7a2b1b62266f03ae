// The archive module: the installer's only contact with the archiver library 7z.dll,
// which travels inside the installer and is written beside it at start.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/archiver/sevenzip_api.h"
#include "platform/common/types.h"
#include "wizard/core/archive_command.h"

// Start hook: makes sure the 7z.dll beside the installer is our own library, writing
// it when it is missing or differs. Always 0.
int StartArchiveModule();

// Extracts through SevenZip() and judges the library's log and its result together:
// 0 success (both say so), 1 "error:" or a failed result, 2 "operation aborted" or an
// aborted result, 3 (wizard::ArchiveLibraryUnusable) when 7z.dll beside the installer
// is not our library and cannot be made so, or cannot be loaded or bound.
// The callback, when given, is registered for the time of the call and receives the
// progress notifications on the library's worker thread. `error_line`, when given,
// receives the log's line that names the failure (empty on success). `archive_file`,
// when given, is the archive's file, open for reading: the library reads that file,
// and only when `archive_path` still leads to it.
int ExtractArchive(HWND owner_window, const Text& archive_path, const Optional<Text>& password,
                   const Optional<std::vector<ArchiveFileEntry>>& file_list, bool recurse,
                   bool full_paths, const Text& output_folder,
                   Optional<bool> show_dialog = std::nullopt,
                   Optional<archiver::ExtractionCallback> callback = std::nullopt,
                   Optional<int> mode = std::nullopt, Text* error_line = nullptr,
                   HANDLE archive_file = nullptr);
