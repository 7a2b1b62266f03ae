// File-system helpers of the archiver library.
#include "platform/archiver/file_system_win.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>

#include "platform/common/remove_entry_win.h"

namespace archiver {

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

// Creates every folder of a full path that is missing. The error names the folder
// and says why at once, before another call can change the system's error code.
bool CreateFolderChain(const std::wstring& full, std::string* error) {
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
    if (prefix.size() <= 3) continue;
    const std::wstring long_prefix = LongPath(prefix);
    const DWORD attributes = GetFileAttributesW(long_prefix.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      *error = WideToAnsi(prefix) + ": a file of that name is in the way";
      return false;
    }
    if (!CreateDirectoryW(long_prefix.c_str(), nullptr)) {
      const DWORD code = GetLastError();
      // Made meanwhile by someone else is as good, if it is a folder.
      if (code == ERROR_ALREADY_EXISTS && IsDirectory(long_prefix)) continue;
      *error = WideToAnsi(prefix) + ": " + SystemMessage(code);
      return false;
    }
  }
  if (IsDirectory(LongPath(full))) return true;
  *error = WideToAnsi(full) + ": it is not a folder";
  return false;
}

namespace {

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string LinkRefused(const std::wstring& path) {
  return WideToAnsi(path) + " is a link (junction or symbolic link): nothing is written through it";
}

// Listing access takes part in Windows' share checks (attribute access alone does
// not), so a holder that does not share deletion keeps the folder from being
// renamed, moved or deleted. Traversal lets names be opened inside it.
constexpr ACCESS_MASK kHeldFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kHeldFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

using NtCreateFileFunction = LONG(NTAPI*)(HANDLE* handle, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes,
                                          IO_STATUS_BLOCK* status, LARGE_INTEGER* allocation, ULONG file_attributes,
                                          ULONG share, ULONG disposition, ULONG options, void* ea, ULONG ea_length);
using RtlNtStatusToDosErrorFunction = ULONG(NTAPI*)(LONG status);
using NtQueryDirectoryFileFunction = LONG(NTAPI*)(HANDLE folder, HANDLE event, void* apc, void* apc_context,
                                                  IO_STATUS_BLOCK* status, void* information, ULONG length,
                                                  int information_class, BOOLEAN single_entry, UNICODE_STRING* mask,
                                                  BOOLEAN restart);
struct DirectoryInformation {  // FILE_DIRECTORY_INFORMATION, its name left out
  ULONG next_entry;
  ULONG index;
  LARGE_INTEGER creation, access, write, change, end_of_file, allocation;
  ULONG attributes;
  ULONG name_length;
};
constexpr int kFileDirectoryInformation = 1;

template <typename Function>
Function NtdllFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// `name` inside the folder `folder` holds, for the native calls.
class NameInFolder {
 public:
  NameInFolder(HANDLE folder, const std::wstring& name)
      : fits_(!name.empty() && name.size() * sizeof(wchar_t) <= 0xFFFE) {
    unicode_.Buffer = const_cast<wchar_t*>(name.data());
    unicode_.Length = unicode_.MaximumLength = static_cast<USHORT>(fits_ ? name.size() * sizeof(wchar_t) : 0);
    InitializeObjectAttributes(&attributes_, &unicode_, OBJ_CASE_INSENSITIVE, folder, nullptr);
  }
  bool Fits() const { return fits_; }
  OBJECT_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  bool fits_;
  UNICODE_STRING unicode_{};
  OBJECT_ATTRIBUTES attributes_{};
};

// Opens or creates `name` (one name, no separators) inside the folder that `folder`
// holds, as itself: the lookup starts at that folder object, so no name above it is
// read, and a link found at `name` is opened, never followed. On failure the
// system's error code is set and INVALID_HANDLE_VALUE returned.
HANDLE OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                    ULONG options) {
  static const auto create = NtdllFunction<NtCreateFileFunction>("NtCreateFile");
  static const auto to_error = NtdllFunction<RtlNtStatusToDosErrorFunction>("RtlNtStatusToDosError");
  if (!create || !to_error) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  }
  NameInFolder named(folder, name);
  if (!named.Fits()) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  OBJECT_ATTRIBUTES& attributes = *named.Attributes();
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const LONG status = create(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                             disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT,
                             nullptr, 0);
  if (status < 0) {
    SetLastError(to_error(status));
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

std::wstring LastName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Whether what was opened as `name` inside `folder` (its handle gave
// `handle_attributes`) is a link rather than the file or folder itself. Windows
// opens a link as itself, so its handle says so; Wine follows a link of the file
// system beneath at every open, and only the name, looked at inside the same held
// folder, shows it.
bool IsLinkInFolder(HANDLE folder, const std::wstring& name, DWORD handle_attributes) {
  if (IsLink(handle_attributes)) return true;
  static const auto query = NtdllFunction<NtQueryDirectoryFileFunction>("NtQueryDirectoryFile");
  NameInFolder named(folder, name);
  if (!query || !named.Fits()) return false;
  std::vector<unsigned char> listing(sizeof(DirectoryInformation) + 0x10000);
  IO_STATUS_BLOCK io{};
  if (query(folder, nullptr, nullptr, nullptr, &io, listing.data(), static_cast<ULONG>(listing.size()),
            kFileDirectoryInformation, TRUE, named.Attributes()->ObjectName, TRUE) < 0) {
    return false;
  }
  DirectoryInformation entry{};
  std::memcpy(&entry, listing.data(), sizeof entry);
  return IsLink(entry.attributes);
}

}  // namespace

OutputTree::OutputTree(std::wstring root) : root_(std::move(root)) {
  // A drive root keeps its separator; every other path is joined with one.
  if (!root_.empty() && root_.back() == L'\\') root_.pop_back();
}

void OutputTree::ReleaseBelow(std::size_t depth) {
  while (held_.size() > depth) {
    CloseHandle(held_.back().handle);
    held_.pop_back();
  }
}

void OutputTree::Release() {
  ReleaseBelow(0);
  if (root_handle_ != INVALID_HANDLE_VALUE) CloseHandle(root_handle_);
  root_handle_ = INVALID_HANDLE_VALUE;
}

// The output folder, where its name leads now, held for the rest of the run.
bool OutputTree::HoldRoot(std::string* error) {
  if (root_handle_ != INVALID_HANDLE_VALUE) return true;
  root_handle_ = CreateFileW(LongPath(root_ + L"\\").c_str(), kHeldFolderAccess, kHeldFolderSharing, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (root_handle_ != INVALID_HANDLE_VALUE) return true;
  *error = "cannot open folder " + WideToAnsi(root_) + ": " + SystemMessage(GetLastError());
  return false;
}

bool OutputTree::EnterFolder(const std::wstring& folder, std::string* error) {
  if (!HoldRoot(error)) return false;
  if (folder == root_ || folder == root_ + L"\\") {
    ReleaseBelow(0);
    return true;
  }
  if (folder.size() <= root_.size() || folder.compare(0, root_.size(), root_) != 0 || folder[root_.size()] != L'\\') {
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
    ReleaseBelow(depth);
    if (!OpenFolder(path, error)) return false;
    ++depth;
  }
  ReleaseBelow(depth);
  return true;
}

// `path` is one level below the folder held last (or the root).
bool OutputTree::OpenFolder(const std::wstring& path, std::string* error) {
  const HANDLE parent = held_.empty() ? root_handle_ : held_.back().handle;
  const HANDLE handle = OpenInFolder(parent, LastName(path), kHeldFolderAccess, kHeldFolderSharing, FILE_OPEN_IF,
                                     FILE_DIRECTORY_FILE);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    *error = "cannot create folder " + WideToAnsi(path) + ": " +
             (code == ERROR_DIRECTORY ? std::string("a file of that name is in the way") : SystemMessage(code));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information) ||
      IsLinkInFolder(parent, LastName(path), information.dwFileAttributes) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    *error = LinkRefused(path);
    return false;
  }
  held_.push_back({path, handle});
  return true;
}

HANDLE OutputTree::CreateFileAt(const std::wstring& path, std::string* error) {
  const std::wstring folder = held_.empty() ? root_ : held_.back().path;
  if (root_handle_ == INVALID_HANDLE_VALUE || path.size() <= folder.size() + 1 ||
      path.compare(0, folder.size() + 1, folder + L"\\") != 0 ||
      LastName(path).size() != path.size() - folder.size() - 1) {
    *error = "cannot create file " + WideToAnsi(path) + ": its folder is not open";
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE parent = held_.empty() ? root_handle_ : held_.back().handle;
  const std::wstring name = LastName(path);
  // What stands there goes first, as itself, and the new file is made afresh, so the
  // write lands in a file of our own, never in one that shares its data with another
  // name. Read-only, hidden and system files are replaced too.
  const HANDLE existing = OpenInFolder(parent, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, 0);
  if (existing != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION information{};
    std::string refusal;
    if (!GetFileInformationByHandle(existing, &information)) {
      refusal = "cannot replace file " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
    } else if (IsLinkInFolder(parent, name, information.dwFileAttributes)) {
      refusal = LinkRefused(path);
    } else if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      refusal = "cannot create file " + WideToAnsi(path) + ": a folder of that name is in the way";
    } else if (!removal::RemoveEntry(existing, LongPath(path))) {
      refusal = "cannot replace file " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
    }
    CloseHandle(existing);
    if (!refusal.empty()) {
      *error = refusal;
      return INVALID_HANDLE_VALUE;
    }
  }
  const HANDLE file = OpenInFolder(parent, name, GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES, 0, FILE_CREATE,
                                   FILE_NON_DIRECTORY_FILE);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot create file " + WideToAnsi(path) + ": " + SystemMessage(GetLastError());
  }
  return file;
}

namespace {

struct FileIdentity {
  ULONGLONG volume = 0;
  BYTE id[16] = {};
};

// The 128-bit file number where the system gives it (Windows 8 on), else the 64-bit
// one; both handles are asked the same way.
bool IdentityOf(HANDLE file, bool wide, FileIdentity& identity) {
  identity = FileIdentity{};
  if (wide) {
    struct {
      ULONGLONG volume;
      BYTE id[16];
    } information{};
    if (!GetFileInformationByHandleEx(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(18), &information,
                                      sizeof information)) {  // FileIdInfo
      return false;
    }
    identity.volume = information.volume;
    std::copy(std::begin(information.id), std::end(information.id), identity.id);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity.volume = information.dwVolumeSerialNumber;
  const DWORD index[2] = {information.nFileIndexLow, information.nFileIndexHigh};
  std::memcpy(identity.id, index, sizeof index);
  return true;
}

}  // namespace

bool SameFile(HANDLE first, HANDLE second) {
  for (bool wide : {true, false}) {
    FileIdentity a, b;
    if (IdentityOf(first, wide, a) && IdentityOf(second, wide, b)) {
      return a.volume == b.volume && std::equal(std::begin(a.id), std::end(a.id), std::begin(b.id));
    }
  }
  return false;
}

bool DeleteOpenFile(HANDLE file, const std::wstring& path) {
  const bool marked = removal::MarkForDeletion(file);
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
