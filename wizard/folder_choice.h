// Page 2: the choice of the install folder and the drive-space display.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

#include "platform/common/types.h"

namespace wizard {

// The shell's folder browser as BrowseForFolder calls it. The product keeps
// SHBrowseForFolderA; tests put a stand-in here to pick, cancel, or click on
// MainWindow while "the browser" is open, as a user can with the real one.
using FolderBrowserFunction = PIDLIST_ABSOLUTE(WINAPI*)(LPBROWSEINFOA info);
extern FolderBrowserFunction FolderBrowser;

// The shell's folder browser. A picked folder ends in exactly one backslash; a
// cancel, or an item the installer cannot use, gives "\" alone.
Text BrowseForFolder(Optional<HWND> owner, Optional<Text> prompt, Optional<bool> include_files,
                     Optional<Text> root_folder);
Bytes PathToWideBytes(const Text& text);

// KiB free for the calling user on the drive the path starts with (the current
// directory's drive when it starts with no letter); -1 on failure.
std::int64_t GetDiskFreeKb(const Text& path);
Text FormatFreeSpace(const Text& path);
std::int32_t GetFreeSpaceMb(const Text& path);
std::int32_t GetUsedSpaceGb(const Text& path);
std::int32_t GetTotalSpaceGb(const Text& path);

}  // namespace wizard
