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
// Creates every missing folder of a full path; true when it is a folder afterwards,
// else false with `error` naming the folder that failed and why.
bool CreateFolderChain(const std::wstring& full, std::string* error);

// The folders and files below an output folder, made so that nothing is written
// through a link and nothing can be steered elsewhere while the run goes on. The
// output folder itself is used as the caller named it, then held; every folder below
// it is opened or created inside the folder above it, as itself (a junction or
// symbolic link there is refused), and every file is made inside its held folder, so
// no name above a held folder is read again. The folders of the last path entered
// and the output folder stay open for listing, without delete sharing: Windows then
// refuses every other open for deletion of them, so none of them can be renamed,
// moved or deleted, nor therefore replaced by a link, until they are let go.
class OutputTree {
 public:
  explicit OutputTree(std::wstring root);  // a full path, as FullPath gives it
  ~OutputTree() { Release(); }
  OutputTree(const OutputTree&) = delete;
  OutputTree& operator=(const OutputTree&) = delete;

  // Makes every folder from the root down to `folder` (a full path at or below the
  // root); false with `error` set when one cannot be made or is a link.
  bool EnterFolder(const std::wstring& folder, std::string* error);
  // The folder entered last, held open with the right to set its times and
  // attributes; INVALID_HANDLE_VALUE for the output folder itself.
  HANDLE EnteredFolder() const { return held_.empty() ? INVALID_HANDLE_VALUE : held_.back().handle; }
  // A new, empty file at `path` in the folder entered last, opened for writing, for
  // setting its attributes and for deleting by handle. A plain file there is replaced
  // (even a read-only one, without changing any file it shares its data with); a link
  // or a folder there is refused. INVALID_HANDLE_VALUE with `error` set.
  HANDLE CreateFileAt(const std::wstring& path, std::string* error);
  void Release();

 private:
  struct HeldFolder {
    std::wstring path;
    HANDLE handle;
  };
  bool HoldRoot(std::string* error);
  bool OpenFolder(const std::wstring& path, std::string* error);
  void ReleaseBelow(std::size_t depth);
  std::wstring root_;  // without a trailing separator
  HANDLE root_handle_ = INVALID_HANDLE_VALUE;
  std::vector<HeldFolder> held_;
};

// Whether two open handles are the same file: the same volume and the same file
// number on it, which no other file has while the first is open.
bool SameFile(HANDLE first, HANDLE second);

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
