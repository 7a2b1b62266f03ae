// Removing what stands at a name, opened as itself, without changing any file it
// shares its data with. A name may be one of several hard links of a file elsewhere;
// that file's attributes belong to every one of its names, so clearing a read-only
// flag to delete one name would clear it on the other file too, with the rights of
// whoever deletes. Shared by the installer and the archiver library.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace removal {

// Windows 10 1809 deletes a name as it is, read-only or not, and frees the name at
// once; the values come from headers for later versions than this program targets.
constexpr FILE_INFO_BY_HANDLE_CLASS kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;

inline bool MarkForDeletion(HANDLE entry) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The NT form of a full path ("C:\a", "\\?\C:\a", "\\server\share\a"), separators
// doubled by a caller collapsed: a rename by handle takes no other.
inline std::wstring NtPath(const std::wstring& path) {
  std::wstring full = path;
  if (full.rfind(L"\\\\?\\", 0) == 0) {
    full = full.substr(4);
  } else if (full.rfind(L"\\\\", 0) == 0) {
    full = L"UNC\\" + full.substr(2);
  }
  std::wstring collapsed = L"\\??\\";
  for (wchar_t c : full) {
    if (c == L'\\' && collapsed.back() == L'\\') continue;
    collapsed += c;
  }
  return collapsed;
}

// Gives the entry another, unused name beside its own: the name is free, and the file
// it belongs to keeps its data and attributes.
inline bool RenameAside(HANDLE entry, const std::wstring& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring aside = NtPath(path) + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount() + attempt) + L".removed";
    const std::size_t name_bytes = aside.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::copy(aside.begin(), aside.end(), rename->FileName);
    if (SetFileInformationByHandle(entry, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

// Removes the entry behind `entry`, opened as itself (a link is never followed) with
// DELETE, FILE_READ_ATTRIBUTES and FILE_WRITE_ATTRIBUTES access, from its name
// `path`. The name goes when the handle is closed. Nothing is changed of a file that
// has other names: a read-only name of such a file, where the system cannot delete it
// as it is, is renamed aside instead. False when the name could not be freed.
inline bool RemoveEntry(HANDLE entry, const std::wstring& path) {
  DWORD flags = kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly;
  if (SetFileInformationByHandle(entry, kDispositionInfoEx, &flags, sizeof flags)) return true;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(entry, &information)) return false;
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return MarkForDeletion(entry);
  if (information.nNumberOfLinks > 1) return RenameAside(entry, path);
  // The name is the file's only one: its flag changes nothing anyone else sees.
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = information.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic)) return false;
  return MarkForDeletion(entry);
}

// The ANSI path (code page of the process) as the wide text that a rename by handle takes.
inline std::wstring WidePath(const std::string& path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(length > 0 ? length : 0, L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], length);
  return wide;
}

// Frees the name `path` for a file to be created new there: whatever stands at it goes
// as itself (a link, never what it leads to; a hard link's other names keep their file
// untouched). A real folder is nobody's to clear and stays. True when nothing stands
// at the name any more; false otherwise, GetLastError() saying why
// (ERROR_SHARING_VIOLATION: someone holds the file open against deletion;
// ERROR_ALREADY_EXISTS: a folder stands there).
inline bool ClearName(const std::string& path) {
  const HANDLE entry = CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  bool removed = false;
  if (!GetFileInformationByHandle(entry, &information)) {
    // keeps the call's own error
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
             !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SetLastError(ERROR_ALREADY_EXISTS);
  } else {
    removed = RemoveEntry(entry, WidePath(path));
  }
  const DWORD code = GetLastError();
  CloseHandle(entry);
  SetLastError(code);
  return removed;
}

}  // namespace removal
