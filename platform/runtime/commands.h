// The run time's command library: files, folders, embedded resources, window
// snapshot, processes, shell execute, shortcuts. Texts are ANSI (code page 936).
#pragma once

#include <windows.h>

#include "platform/common/types.h"

namespace runtime {

// Kind 3: the user's desktop folder; kind 11: the temporary folder. Ends in a
// backslash; empty on failure.
Text GetSpecialFolder(int kind);
// The installer's own folder, without a trailing backslash.
Text GetRunDirectory();
// The bytes of an embedded RCDATA resource named `name`; empty when there is none.
Bytes LoadResourceBytes(const char* name);

// BMP file bytes, 24 bits per pixel, of the window's whole rectangle as shown.
Bytes CaptureWindowBitmap(HWND window);

// Replaces what stands at the name (a file, or a link as itself, never what it leads
// to) by a new file (exclusive, normal attributes) holding the bytes. False for an
// empty path, a write error, or a name that cannot be freed: an existing hidden,
// system or read-only file and a folder stay untouched.
bool WriteBytesToFile(const Text& path, const Bytes& bytes);
// The same into a file that this call creates: false, and nothing touched, when
// something of that name exists already, a link included (GetLastError() then says
// ERROR_FILE_EXISTS). A write that fails leaves no file.
bool WriteBytesToNewFile(const Text& path, const Bytes& bytes);
bool RemoveFile(const Text& path);
// Something of that name exists (a file or a folder), as FindFirstFileA finds it.
bool FileExists(const Text& path);
bool SetFileAttributesText(const Text& path, DWORD attributes);
// Deletes a folder with everything inside it.
bool DeleteDirectoryTree(const Text& path);
// A fresh name in the temporary folder: tick count plus a per-process counter, in
// lower-case hexadecimal followed by ".tmp", unique against existing names. Empty when
// there is no temporary folder to be had.
Text MakeTemporaryFileName();

// Shortcut through the shell's IShellLinkA; 1 when saved, else 0.
int CreateShortcut(const Text& link_file, const Text& target, Optional<Text> description,
                   Optional<Text> arguments, Optional<Text> working_folder);
// CreateProcessA with the command line; 1 when the process was created.
int RunProgram(const Text& command_line, bool wait, int show_mode);
// ShellExecuteA with the verb of `operation` (1 edit, 2 explore, 3 find, 4 open, 5 print).
HINSTANCE ShellExecuteVerb(int operation, const Text& file, Optional<Text> parameters,
                           Optional<Text> folder, Optional<int> show);

}  // namespace runtime
