// One extraction on the worker thread: archive file, entry selection, output files,
// notifications and log lines.
#include "platform/archiver/extraction_win.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/archiver/core/archive.h"
#include "platform/archiver/entry_paths.h"
#include "platform/archiver/file_system_win.h"
#include "platform/archiver/progress_window_win.h"

namespace archiver {
namespace {

using sevenzip::Result;

// At most this many progress notifications for the whole operation's bytes (one per
// half per cent), so every whole percentage gets at least one.
constexpr std::uint64_t kProgressSteps = 200;
// The reader's writes are cut into pieces no larger than this, so a large write
// still moves the display smoothly and a cancel is seen soon.
constexpr std::size_t kMaxWritePiece = 1 << 20;
// Attributes that an extracted file or folder may take from the archive.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring FromU16(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Copies an ANSI text into a record field, cut at a character boundary.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t step =
        IsDBCSLeadByte(static_cast<BYTE>(text[length])) && length + 1 < text.size() ? 2 : 1;
    if (length + step > N - 1) break;
    length += step;
  }
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), length);
}

std::string AttributeText(const sevenzip::Entry& entry) {
  const DWORD attributes = entry.has_attributes ? entry.attributes : 0;
  std::string text = ".....";
  if (entry.is_directory || (attributes & FILE_ATTRIBUTE_DIRECTORY)) text[0] = 'D';
  if (attributes & FILE_ATTRIBUTE_READONLY) text[1] = 'R';
  if (attributes & FILE_ATTRIBUTE_HIDDEN) text[2] = 'H';
  if (attributes & FILE_ATTRIBUTE_SYSTEM) text[3] = 'S';
  if (attributes & FILE_ATTRIBUTE_ARCHIVE) text[4] = 'A';
  return text;
}

// The entry's codec without its parameters ("LZMA2" of "BCJ LZMA2:24"): the branch
// filters in front of it say less about how the entry was packed.
std::string ModeText(const std::string& method) {
  static const char* const kFilters[] = {"BCJ", "BCJ2", "ARM", "ARMT", "ARM64", "PPC",
                                         "SPARC", "IA64", "Delta", "RISCV", "Swap4"};
  std::string first;
  std::size_t start = 0;
  while (start < method.size()) {
    std::size_t end = method.find(' ', start);
    if (end == std::string::npos) end = method.size();
    std::string word = method.substr(start, end - start);
    word = word.substr(0, word.find(':'));
    start = end + 1;
    if (word.empty()) continue;
    if (first.empty()) first = word;
    if (std::find(std::begin(kFilters), std::end(kFilters), word) == std::end(kFilters)) {
      return word;
    }
  }
  return first;
}

// Receives the decoded entries and turns them into files, notifications and log
// lines. Failures of single entries are logged and the run goes on, except a failed
// write, which stops it: the disk is full or the file went away, and what follows
// would fail the same way.
class ExtractionSink : public sevenzip::Sink {
 public:
  ExtractionSink(ExtractionJob& job, const sevenzip::Archive& archive,
                 const std::vector<bool>& selected, const std::wstring& output_root,
                 std::uint64_t total)
      : job_(job), archive_(archive), selected_(selected), output_root_(output_root),
        output_(output_root), total_(total), step_(std::max<std::uint64_t>(total / kProgressSteps, 1)) {
    std::memset(&record_, 0, sizeof record_);
    const RecordSizes sizes = ComputeRecordSizes(total_, 0);
    record_.File.FileSize = sizes.file_size;
  }
  ~ExtractionSink() override { DiscardOpenFile(); }

  Result BeginEntry(std::size_t index, const sevenzip::Entry& entry) override {
    current_ = Current{};
    current_.index = index;
    if (index >= selected_.size() || !selected_[index]) {
      current_.active = false;
      return Continue();
    }
    current_.active = true;
    current_.size = entry.has_stream ? entry.size : 0;
    const std::wstring stored = FromU16(entry.name);
    current_.display_name = WideToAnsi(stored);
    std::replace(current_.display_name.begin(), current_.display_name.end(), '/', '\\');

    const EntryPathVerdict verdict = CheckEntryPath(entry.name);
    std::wstring destination;
    if (verdict == EntryPathVerdict::Ok) destination = DestinationOf(entry);
    FillEntryRecord(entry, destination);
    if (!Notify(ExtractBegin, &record_)) return Result::Aborted;

    if (verdict != EntryPathVerdict::Ok) {
      Fail(std::string("unsafe name refused (") + EntryPathVerdictText(verdict) +
           "): " + current_.display_name);
      return Continue();
    }
    job_.log.Info("Extracting  " + current_.display_name);
    if (job_.progress_window) job_.progress_window->Update(done_, total_, stored);
    if (entry.is_directory) {
      if (!job_.command.full_paths) return Continue();
      std::string error;
      if (!output_.EnterFolder(destination, &error)) {
        Fail(error);
      } else {
        folders_.push_back({destination, entry});
      }
      return Continue();
    }
    OpenOutputFile(entry, destination);
    return Continue();
  }

  Result Write(const void* data, std::size_t size) override {
    auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      std::size_t piece = std::min(size, kMaxWritePiece);
      // Cut at the next notification's byte count, so that one large write still
      // reports every step on its way.
      if (current_.active) piece = static_cast<std::size_t>(std::min<std::uint64_t>(piece, BytesToNextStep()));
      if (current_.file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        const bool wrote = WriteFile(current_.file, bytes, static_cast<DWORD>(piece), &written, nullptr) != 0;
        if (!wrote || written != piece) {
          // A short write sets no error code: the one left over would be a stale one.
          const std::string cause = !wrote ? SystemMessage(GetLastError())
                                           : "only " + std::to_string(written) + " of " +
                                                 std::to_string(piece) + " bytes were written";
          DiscardOpenFile();
          Fail("cannot write " + WideToAnsi(current_.destination) + ": " + cause);
          return Result::ErrorWrite;
        }
      }
      if (current_.active) {
        current_.written += piece;
        AddDone(piece);
      }
      if (!Progressed()) return Result::Aborted;
      bytes += piece;
      size -= piece;
    }
    return Continue();
  }

  Result EndEntry(std::size_t index, Result result) override {
    if (!current_.active || index != current_.index) return Continue();
    if (current_.written < current_.size) AddDone(current_.size - current_.written);
    if (result != Result::Ok && !current_.failed) {
      DiscardOpenFile();
      const char* what = result == Result::ErrorCrc    ? "CRC failed"
                         : result == Result::ErrorData ? "data error"
                                                       : sevenzip::Result_Name(result);
      const std::string detail = archive_.error_text.empty() ? "" : " (" + archive_.error_text + ")";
      Fail(std::string(what) + ": " + current_.display_name + detail);
    } else if (current_.file != INVALID_HANDLE_VALUE) {
      FinishOutputFile();
    }
    current_.active = false;
    if (!Progressed()) return Result::Aborted;
    return Continue();
  }

  bool Progress(std::uint64_t) override { return !Cancelled(); }

  // After the reader has returned: folder times and attributes (their files are
  // written by now), each set on the folder reached again from the held output
  // folder, never through a name that may have been changed since.
  void Finish() {
    DiscardOpenFile();
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
      std::string ignored;
      if (output_.EnterFolder(folder->path, &ignored)) ApplyTimeAndAttributes(output_.EnteredFolder(), folder->entry);
    }
    output_.Release();
  }

  // The last notification, at the full total, for a run that wrote everything. A
  // run that failed never sends it: a caller reading 100 % as "done" would show a
  // finished install that is not there.
  void NotifyTotal() {
    if (total_ == 0) return;
    done_ = total_;
    NotifyProgress();
  }

  bool Cancelled() const { return cancelled_ || job_.cancel.load(); }
  std::size_t FilesWritten() const { return files_written_; }
  std::size_t EntriesFailed() const { return entries_failed_; }
  bool AnyEntryBegun() const { return any_entry_; }

 private:
  struct Current {
    std::size_t index = 0;
    bool active = false;
    bool failed = false;
    std::uint64_t size = 0;
    std::uint64_t written = 0;
    std::string display_name;
    std::wstring destination;
    HANDLE file = INVALID_HANDLE_VALUE;
    sevenzip::Entry entry;
  };
  struct Folder {
    std::wstring path;
    sevenzip::Entry entry;
  };

  Result Continue() const { return Cancelled() ? Result::Aborted : Result::Ok; }

  std::wstring DestinationOf(const sevenzip::Entry& entry) const {
    const PathParts parts = SplitPathParts(entry.name);
    // A drive root ("D:\\") already ends in its separator.
    std::wstring path = output_root_;
    if (path.back() == L'\\') path.pop_back();
    if (job_.command.full_paths) {
      for (const std::u16string& part : parts) path += L"\\" + FromU16(part);
    } else {
      path += L"\\" + FromU16(parts.back());
    }
    return path;
  }

  void FillEntryRecord(const sevenzip::Entry& entry, const std::wstring& destination) {
    any_entry_ = true;
    const RecordSizes sizes = ComputeRecordSizes(total_, notified_done_);
    record_.File.FileSize = sizes.file_size;
    record_.File.WriteSize = sizes.write_size;
    CopyField(record_.File.SourceFileName, current_.display_name);
    CopyField(record_.File.DestFileName, WideToAnsi(destination));
    record_.CompressedSize = ClampToRecord(entry.packed_size);
    record_.Crc = entry.has_crc ? entry.crc : 0;
    record_.OsType = 0;
    record_.Ratio = ComputeRatio(entry.packed_size, entry.size);
    record_.Date = 0;
    record_.Time = 0;
    if (entry.has_mtime) {
      FILETIME utc{static_cast<DWORD>(entry.mtime), static_cast<DWORD>(entry.mtime >> 32)};
      FILETIME local{};
      WORD date = 0, time = 0;
      if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, &date, &time)) {
        record_.Date = date;
        record_.Time = time;
      }
    }
    CopyField(record_.Attribute, AttributeText(entry));
    CopyField(record_.Mode, ModeText(entry.method));
  }

  void OpenOutputFile(const sevenzip::Entry& entry, const std::wstring& destination) {
    // The output folder itself exists by now; only folders below it may be missing.
    const std::wstring parent = destination.substr(0, destination.rfind(L'\\'));
    std::string error;
    if (!output_.EnterFolder(parent, &error)) {
      Fail(error);
      return;
    }
    const HANDLE file = output_.CreateFileAt(destination, &error);
    if (file == INVALID_HANDLE_VALUE) {
      Fail(error);
      return;
    }
    current_.file = file;
    current_.destination = destination;
    current_.entry = entry;
  }

  void FinishOutputFile() {
    ApplyTimeAndAttributes(current_.file, current_.entry);
    CloseHandle(current_.file);
    current_.file = INVALID_HANDLE_VALUE;
    ++files_written_;
  }

  // A file that is not complete does not stay behind looking complete.
  void DiscardOpenFile() {
    if (current_.file == INVALID_HANDLE_VALUE) return;
    const HANDLE file = current_.file;
    current_.file = INVALID_HANDLE_VALUE;
    if (!DeleteOpenFile(file, current_.destination)) {
      job_.log.Error("cannot remove the incomplete file " + WideToAnsi(current_.destination) +
                     ": " + SystemMessage(GetLastError()));
    }
  }

  // Through the handle of the file or folder itself, which nothing can have swapped.
  static void ApplyTimeAndAttributes(HANDLE handle, const sevenzip::Entry& entry) {
    if (handle == INVALID_HANDLE_VALUE) return;
    if (entry.has_mtime) {
      FILETIME time{static_cast<DWORD>(entry.mtime), static_cast<DWORD>(entry.mtime >> 32)};
      SetFileTime(handle, nullptr, nullptr, &time);
    }
    if (entry.has_attributes && (entry.attributes & kSettableAttributes)) {
      FILE_BASIC_INFO basic{};  // times of 0 are left as they are
      basic.FileAttributes = entry.attributes & kSettableAttributes;
      SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
  }

  void Fail(const std::string& detail) {
    if (!current_.failed) ++entries_failed_;
    current_.failed = true;
    job_.log.Error(detail);
  }

  std::uint64_t BytesToNextStep() const {
    const std::uint64_t since = done_ - notified_done_;
    return since >= step_ ? 1 : step_ - since;
  }

  void AddDone(std::uint64_t bytes) { done_ = std::min(total_, done_ + bytes); }

  // A progress notification once the bytes since the last one reach a step. The
  // whole total waits for NotifyTotal, when the run is known to have succeeded.
  bool Progressed() {
    if (Cancelled()) return false;
    if (done_ - notified_done_ >= step_ && done_ < total_) return NotifyProgress();
    return true;
  }

  bool NotifyProgress() {
    notified_done_ = done_;
    const RecordSizes sizes = ComputeRecordSizes(total_, done_);
    record_.File.FileSize = sizes.file_size;
    record_.File.WriteSize = sizes.write_size;
    if (job_.progress_window) job_.progress_window->Update(done_, total_, std::wstring());
    return Notify(ExtractInProcess, &record_);
  }

  bool Notify(ExtractionState state, ExtractionRecord* record) {
    if (!job_.command.hide || job_.callback == nullptr) return !Cancelled();
    // The callback may keep the record's address no longer than the call, and may
    // write into it: it gets a copy.
    ExtractionRecord copy = *record;
    if (!job_.callback(job_.window, job_.message, state, &copy)) cancelled_ = true;
    return !Cancelled();
  }

  ExtractionJob& job_;
  const sevenzip::Archive& archive_;
  const std::vector<bool>& selected_;
  const std::wstring output_root_;
  OutputTree output_;
  const std::uint64_t total_;
  const std::uint64_t step_;
  std::uint64_t done_ = 0;
  std::uint64_t notified_done_ = 0;
  ExtractionRecord record_;
  Current current_;
  std::vector<Folder> folders_;
  bool cancelled_ = false;
  bool any_entry_ = false;
  std::size_t files_written_ = 0;
  std::size_t entries_failed_ = 0;
};

bool NotifyOpen(ExtractionJob& job) {
  if (!job.command.hide || job.callback == nullptr) return !job.cancel.load();
  ExtractionRecord record;
  std::memset(&record, 0, sizeof record);
  CopyField(record.File.SourceFileName, job.command.archive);
  return job.callback(job.window, job.message, ExtractOpen, &record) != FALSE;
}

void NotifyEnd(ExtractionJob& job) {
  if (job.command.hide && job.callback) job.callback(job.window, job.message, ExtractEnd, nullptr);
}

void Abort(ExtractionJob& job) {
  job.log.Closing("operation aborted");
  job.result = SevenZipAborted;
}

std::u16string UpperCase(const std::u16string& text) {
  std::wstring wide = FromU16(text);
  if (!wide.empty()) CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
  return std::u16string(wide.begin(), wide.end());
}

std::vector<bool> SelectEntries(const ExtractionJob& job, const sevenzip::Archive& archive,
                                std::uint64_t& total) {
  struct Mask {
    PathParts parts;
    bool recursive;
  };
  std::vector<Mask> masks;
  for (const CommandMask& mask : job.command.masks) {
    const std::wstring wide = AnsiToWide(mask.pattern);
    masks.push_back({SplitPathParts(UpperCase(std::u16string(wide.begin(), wide.end()))), mask.recursive});
  }
  std::vector<bool> selected(archive.entries.size(), false);
  total = 0;
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const sevenzip::Entry& entry = archive.entries[i];
    if (entry.is_anti || (entry.is_directory && !job.command.full_paths)) continue;
    const PathParts parts = SplitPathParts(UpperCase(entry.name));
    // A name that splits into nothing is still offered, so that it is refused aloud.
    const bool matches = parts.empty() || std::any_of(masks.begin(), masks.end(), [&](const Mask& mask) {
      return MatchMask(mask.parts, mask.recursive, parts);
    });
    if (!matches) continue;
    selected[i] = true;
    if (!entry.is_directory && entry.has_stream) total += entry.size;
  }
  return selected;
}

// The archive to read, or INVALID_HANDLE_VALUE with the cause logged. When the caller
// has handed over the archive's file, that very file is read, and only when the name
// on the command line still leads to it: a name that was made to lead to another
// file since the caller checked its own is refused, not followed.
HANDLE OpenArchive(ExtractionJob& job, const std::wstring& archive_path) {
  const std::wstring long_path = LongPath(FullPath(archive_path));
  if (job.archive_file == nullptr) {
    // Others may hold the archive open for writing, as a caller that keeps it locked
    // against replacement during the run does; it is only read here.
    const HANDLE file = CreateFileW(long_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      job.log.Error("cannot open the archive " + job.command.archive + ": " + SystemMessage(GetLastError()));
    }
    return file;
  }
  // Attribute access alone takes no part in share checks: whatever the holder allows.
  const HANDLE named = CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    job.log.Error("cannot open the archive " + job.command.archive + ": " + SystemMessage(GetLastError()));
    return INVALID_HANDLE_VALUE;
  }
  const bool same = SameFile(named, job.archive_file);
  CloseHandle(named);
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!same) {
    job.log.Error("cannot open the archive " + job.command.archive +
                  ": the name now leads to another file");
  } else if (!DuplicateHandle(GetCurrentProcess(), job.archive_file, GetCurrentProcess(), &file,
                              FILE_GENERIC_READ, FALSE, 0)) {
    job.log.Error("cannot open the archive " + job.command.archive + ": " + SystemMessage(GetLastError()));
    file = INVALID_HANDLE_VALUE;
  }
  return file;
}

void Extract(ExtractionJob& job) {
  const std::wstring archive_path = AnsiToWide(job.command.archive);
  if (!NotifyOpen(job)) {
    Abort(job);
    NotifyEnd(job);
    return;
  }
  const HANDLE file = OpenArchive(job, archive_path);
  if (file == INVALID_HANDLE_VALUE) {
    job.result = SevenZipFailed;
    return;
  }
  FileSource source(file);
  sevenzip::Archive archive;
  const Result opened = sevenzip::Archive_Open(archive, source);
  if (opened != Result::Ok) {
    job.log.Error("cannot open the archive " + job.command.archive + ": " +
                  sevenzip::Result_Name(opened) +
                  (archive.error_text.empty() ? "" : " (" + archive.error_text + ")"));
    job.result = SevenZipFailed;
    sevenzip::Archive_Close(archive);
    return;
  }
  job.log.Info("Archive: " + job.command.archive);

  std::uint64_t total = 0;
  const std::vector<bool> selected = SelectEntries(job, archive, total);
  const std::wstring output_root =
      FullPath(job.command.output_folder.empty() ? L"." : AnsiToWide(job.command.output_folder));

  ExtractionSink sink(job, archive, selected, output_root, total);
  Result extracted = Result::Ok;
  bool ran = false;
  std::string folder_error = "the path cannot be formed";
  if (output_root.empty() || !CreateFolderChain(output_root, &folder_error)) {
    // The cause names the part of the path in the way; when that is the folder itself,
    // it is said once.
    const std::string named = job.command.output_folder + ": ";
    job.log.Error("cannot create the output folder " +
                  (folder_error.rfind(named, 0) == 0 ? folder_error : named + folder_error));
  } else if (std::find(selected.begin(), selected.end(), true) == selected.end()) {
    if (!archive.entries.empty()) job.log.Error("no entry of the archive matches the names given");
  } else {
    extracted = sevenzip::Archive_Extract(archive, selected, sink);
    ran = true;
  }
  const bool aborted = sink.Cancelled() || extracted == Result::Aborted;
  sink.Finish();
  if (ran && !aborted && extracted != Result::Ok && sink.EntriesFailed() == 0) {
    // A failure the sink did not see entry by entry: truncated or damaged streams.
    job.log.Error(std::string("the archive is damaged: ") + sevenzip::Result_Name(extracted) +
                  (archive.error_text.empty() ? "" : " (" + archive.error_text + ")"));
  }
  sevenzip::Archive_Close(archive);
  if (!aborted && extracted == Result::Ok && job.log.ErrorCount() == 0) sink.NotifyTotal();

  if (aborted) {
    Abort(job);
  } else {
    if (job.log.ErrorCount() > 0) job.result = SevenZipFailed;
    job.log.Closing("Files: " + std::to_string(sink.FilesWritten()) + ", bytes: " +
                    std::to_string(total) + ", errors: " + std::to_string(job.log.ErrorCount()));
  }
  NotifyEnd(job);
}

}  // namespace

void RunExtraction(ExtractionJob& job) {
  try {
    Extract(job);
    // Whatever logged an error, the caller that reads only the result sees a failure.
    if (job.result == SevenZipSucceeded && job.log.ErrorCount() > 0) job.result = SevenZipFailed;
  } catch (const std::bad_alloc&) {
    job.log.Error("out of memory");
    job.result = SevenZipFailed;
    NotifyEnd(job);
  } catch (...) {
    job.log.Error("internal failure");
    job.result = SevenZipFailed;
    NotifyEnd(job);
  }
}

}  // namespace archiver
