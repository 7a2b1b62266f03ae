// The command library's file, folder and resource commands.
#include "platform/runtime/commands.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>

#include "platform/common/remove_entry_win.h"
#include "platform/runtime/internal.h"

namespace runtime {
namespace {

Text WithBackslash(Text folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

Text TemporaryFolder() {
  char buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return Text();
  return WithBackslash(Text(buffer, length));
}

}  // namespace

Text GetSpecialFolder(int kind) {
  if (kind == 11) return TemporaryFolder();
  if (kind == 3) {
    char buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_DESKTOPDIRECTORY, FALSE) || !buffer[0]) return Text();
    return WithBackslash(buffer);
  }
  return Text();
}

Text GetRunDirectory() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Text();
    if (length < buffer.size()) {
      Text path(buffer.data(), length);
      size_t slash = path.find_last_of('\\');
      return slash == Text::npos ? Text() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

Bytes LoadResourceBytes(const char* name) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return {};
  return Bytes(data, data + size);
}

bool WriteBytesToFile(const Text& path, const Bytes& bytes) {
  if (path.empty()) return false;
  // Opening an existing hidden, system or read-only file for overwriting with normal
  // attributes fails on Windows; the check makes that so on every file system.
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }
  // The program may run elevated, and the folders it writes outside its install folder
  // are a user's: a file opened there for writing may be another name (a hard link) or
  // a link to any file of the system. So what stands at the name goes, as itself, and
  // the file is created anew.
  return removal::ClearName(path) && WriteBytesToNewFile(path, bytes);
}

bool WriteBytesToNewFile(const Text& path, const Bytes& bytes) {
  if (path.empty()) {
    SetLastError(ERROR_INVALID_NAME);  // no name was taken: nothing to try again
    return false;
  }
  // A link at the name counts as something there, never as the way to its target.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      ok = false;
      break;
    }
    done += written;
  }
  // A file cut short by a full disk is worse than none: callers judge by the result.
  // It goes through its own handle, so nothing else that has taken the name meanwhile.
  if (!ok) removal::MarkForDeletion(file);
  if (!CloseHandle(file)) ok = false;
  return ok;
}

bool RemoveFile(const Text& path) { return !path.empty() && DeleteFileA(path.c_str()) != FALSE; }

bool FileExists(const Text& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool SetFileAttributesText(const Text& path, DWORD attributes) {
  return !path.empty() && SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

bool DeleteDirectoryTree(const Text& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A junction or symbolic link inside is removed as a link: what it points to is
  // not part of this tree.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((WithBackslash(path) + "*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        Text name = data.cFileName;
        if (name == "." || name == "..") continue;
        Text child = WithBackslash(path) + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          DeleteDirectoryTree(child);
        } else {
          if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(child.c_str());
        }
      } while (FindNextFileA(search, &data));
      FindClose(search);
    }
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return RemoveDirectoryA(path.c_str()) != FALSE;
}

Text MakeTemporaryFileName() {
  static std::atomic<unsigned> counter{0};
  Text folder = TemporaryFolder();
  // Without its folder the name would be relative, and the file would land wherever
  // the current folder is.
  if (folder.empty()) return Text();
  unsigned number = GetTickCount() + counter.fetch_add(1);
  for (;;) {
    char name[16];
    std::snprintf(name, sizeof name, "%x.tmp", number);
    Text path = folder + name;
    if (!FileExists(path)) return path;
    ++number;
  }
}

}  // namespace runtime
