// File-system helpers of the archiver library.
#include "platform/archiver/file_system_win.h"

#include <algorithm>

namespace archiver {
namespace {

bool CreateFolder(const std::wstring& long_path) {
  if (CreateDirectoryW(long_path.c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && IsDirectory(long_path);
}

}  // namespace

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string WideToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string ansi(length, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &ansi[0], length,
                      nullptr, nullptr);
  return ansi;
}


std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  std::string ansi = WideToAnsi(message);
  return ansi.empty() ? "system error " + std::to_string(code) : ansi;
}

// "\\?\" form of a full path: no length limit, and names are taken as they are
// (no device names, no stripping of trailing dots), so any stored name can be made.
std::wstring LongPath(const std::wstring& full) {
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
  if (length == 0 || length >= needed) return std::wstring();
  full.resize(length);
  // "\\?\" paths are taken literally, so separators doubled by the caller (a folder
  // ending in "\\" followed by "\\name") are collapsed here; a network path keeps its
  // leading pair.
  std::wstring collapsed;
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (i >= 2 && full[i] == L'\\' && collapsed.back() == L'\\') continue;
    collapsed += full[i];
  }
  while (collapsed.size() > 3 && collapsed.back() == L'\\') collapsed.pop_back();
  return collapsed;
}

bool IsDirectory(const std::wstring& long_path) {
  const DWORD attributes = GetFileAttributesW(long_path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates every folder of a full path that is missing.
bool CreateFolderChain(const std::wstring& full) {
  // Skip the root: "C:\" or "\\server\share\".
  std::size_t position = 0;
  if (full.rfind(L"\\\\", 0) == 0) {
    position = full.find(L'\\', 2);
    if (position != std::wstring::npos) position = full.find(L'\\', position + 1);
  } else {
    position = full.find(L'\\');
  }
  while (position != std::wstring::npos) {
    position = full.find(L'\\', position + 1);
    const std::wstring prefix = full.substr(0, position);
    if (prefix.size() > 3 && !IsDirectory(LongPath(prefix)) && !CreateFolder(LongPath(prefix))) {
      return false;
    }
  }
  return IsDirectory(LongPath(full));
}

namespace {

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string LinkRefused(const std::wstring& path) {
  return WideToAnsi(path) + " is a link (junction or symbolic link): nothing is written through it";
}

}  // namespace

OutputTree::OutputTree(std::wstring root) : root_(std::move(root)) {
  // A drive root keeps its separator; every other path is joined with one.
  if (!root_.empty() && root_.back() == L'\\') root_.pop_back();
}

void OutputTree::Release() {
  for (auto folder = held_.rbegin(); folder != held_.rend(); ++folder) CloseHandle(folder->handle);
  held_.clear();
}

bool OutputTree::EnterFolder(const std::wstring& folder, std::string* error) {
  if (folder.size() <= root_.size() || folder.compare(0, root_.size(), root_) != 0 ||
      folder[root_.size()] != L'\\') {
    // The root itself: it is used as the caller named it.
    if (folder == root_ || folder == root_ + L"\\") return true;
    *error = "cannot create folder " + WideToAnsi(folder) + ": it lies outside the output folder";
    return false;
  }
  // Walk down from the root; folders already held for the last path are kept.
  std::size_t depth = 0;
  std::size_t position = root_.size();
  while (position != std::wstring::npos) {
    const std::size_t next = folder.find(L'\\', position + 1);
    const std::wstring path = folder.substr(0, next);
    position = next;
    if (depth < held_.size() && held_[depth].path == path) {
      ++depth;
      continue;
    }
    while (held_.size() > depth) {
      CloseHandle(held_.back().handle);
      held_.pop_back();
    }
    if (!OpenFolder(path, error)) return false;
    ++depth;
  }
  while (held_.size() > depth) {
    CloseHandle(held_.back().handle);
    held_.pop_back();
  }
  return true;
}

bool OutputTree::OpenFolder(const std::wstring& path, std::string* error) {
  const std::wstring long_path = LongPath(path);
  DWORD attributes = GetFileAttributesW(long_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!CreateDirectoryW(long_path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      *error = "cannot create folder " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
      return false;
    }
    attributes = GetFileAttributesW(long_path.c_str());
  }
  if (IsLink(attributes)) {
    *error = LinkRefused(path);
    return false;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = "cannot create folder " + WideToAnsi(path) + ": a file of that name is in the way";
    return false;
  }
  // Opened as itself, never followed; what is open is checked again, since the
  // name may have changed since it was looked at.
  const HANDLE handle = CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = "cannot open folder " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    *error = LinkRefused(path);
    return false;
  }
  held_.push_back({path, handle});
  return true;
}

HANDLE OutputTree::CreateFileAt(const std::wstring& path, std::string* error) {
  const std::wstring long_path = LongPath(path);
  const DWORD existing = GetFileAttributesW(long_path.c_str());
  if (IsLink(existing)) {
    *error = LinkRefused(path);
    return INVALID_HANDLE_VALUE;
  }
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (existing & FILE_ATTRIBUTE_DIRECTORY) {
      *error = "cannot create file " + WideToAnsi(path) + ": a folder of that name is in the way";
      return INVALID_HANDLE_VALUE;
    }
    // The old file goes first and the new one is made afresh, so that the write
    // lands in a file of our own, never in one that shares its data with another
    // name. Read-only, hidden and system files are replaced too.
    if (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
      SetFileAttributesW(long_path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    if (!DeleteFileW(long_path.c_str())) {
      *error = "cannot replace file " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
      return INVALID_HANDLE_VALUE;
    }
  }
  const HANDLE file = CreateFileW(long_path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot create file " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
  }
  return file;
}

bool DeleteOpenFile(HANDLE file, const std::wstring& path) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool marked = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  CloseHandle(file);
  return marked || DeleteFileW(LongPath(path).c_str()) != 0;
}

FileSource::FileSource(HANDLE file) : file_(file) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file_, &size)) size_ = static_cast<std::uint64_t>(size.QuadPart);
}

FileSource::~FileSource() { CloseHandle(file_); }

sevenzip::Result FileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file_, bytes, piece, &read, &at) || read == 0) return sevenzip::Result::ErrorRead;
    bytes += read;
    offset += read;
    size -= read;
  }
  return sevenzip::Result::Ok;
}

}  // namespace archiver
