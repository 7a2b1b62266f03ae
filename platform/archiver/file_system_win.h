// The file system as the archiver library uses it: ANSI and UTF-16 names, "\\?\"
// paths that take any stored name, folder chains, system messages for the log, and
// the archive file as the reader's byte source.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/archiver/core/archive.h"

namespace archiver {

// Names in the process's ANSI code page and in UTF-16.
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

// The system's text for an error code, ANSI, without the closing full stop.
std::string SystemMessage(DWORD code);

// The full path of `path` without a trailing separator (but a drive root's);
// empty when it cannot be formed.
std::wstring FullPath(const std::wstring& path);
// The "\\?\" form of a full path.
std::wstring LongPath(const std::wstring& full);
bool IsDirectory(const std::wstring& long_path);
// Creates every missing folder of a full path; true when it is a folder afterwards.
bool CreateFolderChain(const std::wstring& full);

// The folders and files below an output folder, made so that nothing is written
// through a link: a junction or symbolic link (any reparse point) below the output
// folder is refused, while the output folder itself is used as the caller named it.
// The folders of the last path entered stay open without delete sharing, so that
// they cannot be renamed or swapped for a link while files are made in them.
class OutputTree {
 public:
  explicit OutputTree(std::wstring root);  // a full path, as FullPath gives it
  ~OutputTree() { Release(); }
  OutputTree(const OutputTree&) = delete;
  OutputTree& operator=(const OutputTree&) = delete;

  // Makes every folder from the root down to `folder` (a full path at or below the
  // root); false with `error` set when one cannot be made or is a link.
  bool EnterFolder(const std::wstring& folder, std::string* error);
  // A new, empty file at `path` in the folder entered last, opened for writing and
  // for deleting by handle. A plain file there is replaced (even a read-only one);
  // a link or a folder there is refused. INVALID_HANDLE_VALUE with `error` set.
  HANDLE CreateFileAt(const std::wstring& path, std::string* error);
  void Release();

 private:
  struct HeldFolder {
    std::wstring path;
    HANDLE handle;
  };
  bool OpenFolder(const std::wstring& path, std::string* error);
  std::wstring root_;
  std::vector<HeldFolder> held_;
};

// Deletes the file behind `file` and closes it; false when it could not be deleted.
bool DeleteOpenFile(HANDLE file, const std::wstring& path);

// Reads the archive file at any offset; owns the handle.
class FileSource : public sevenzip::Source {
 public:
  explicit FileSource(HANDLE file);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::uint64_t Size() const override { return size_; }
  sevenzip::Result ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;

 private:
  HANDLE file_;
  std::uint64_t size_ = 0;
};

}  // namespace archiver
