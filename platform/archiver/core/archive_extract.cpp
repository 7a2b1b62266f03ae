// Extracting entries: walks the entries in archive order, decodes each folder once as
// a stream, hands the selected entries to the sink and checks their CRCs. A folder is
// decoded only as far as its last selected entry.
#include <algorithm>
#include <chrono>
#include <new>

#include "platform/archiver/core/archive.h"
#include "platform/archiver/core/crc32.h"
#include "platform/archiver/core/folder.h"

namespace sevenzip {
namespace {

constexpr std::size_t kChunkSize = 1 << 18;
// Progress goes out after this many bytes or this much time, whichever comes first.
constexpr std::uint64_t kProgressBytes = 1u << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

std::string Utf8Name(const std::u16string& name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::uint32_t c = name[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
    if (c < 0x80) {
      text += char(c);
    } else if (c < 0x800) {
      text += char(0xC0 | c >> 6);
      text += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += char(0xE0 | c >> 12);
      text += char(0x80 | ((c >> 6) & 0x3F));
      text += char(0x80 | (c & 0x3F));
    } else {
      text += char(0xF0 | c >> 18);
      text += char(0x80 | ((c >> 12) & 0x3F));
      text += char(0x80 | ((c >> 6) & 0x3F));
      text += char(0x80 | (c & 0x3F));
    }
  }
  return text;
}

class Extractor {
 public:
  Extractor(Archive& archive, const std::vector<bool>& selected, Sink& sink)
      : archive_(archive), state_(*archive.state), selected_(selected), sink_(sink),
        last_progress_time_(std::chrono::steady_clock::now()) {}

  Result Run() {
    const auto& items = state_.items;
    if (archive_.entries.size() != items.size()) {
      archive_.error_text = "the entry list no longer matches the archive";
      return Result::ErrorFormat;
    }
    std::vector<std::size_t> last_selected(state_.folders.size(), 0);
    std::vector<bool> folder_wanted(state_.folders.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].has_stream && IsSelected(i)) {
        folder_wanted[items[i].folder] = true;
        last_selected[items[i].folder] = i;
      }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      if (!item.has_stream) {
        if (IsSelected(i)) SEVENZIP_TRY(EmitEmpty(i));
        continue;
      }
      if (!folder_wanted[item.folder] || i > last_selected[item.folder]) continue;
      if (item.folder != current_folder_) SEVENZIP_TRY(OpenFolder(item.folder));
      if (IsSelected(i)) {
        SEVENZIP_TRY(ExtractEntry(i));
      } else if (folder_result_ == Result::Ok) {
        folder_result_ = Discard(item.size);
      }
    }
    if (done_ != reported_ && !sink_.Progress(done_)) return Result::Aborted;
    return first_failure_;
  }

 private:
  bool IsSelected(std::size_t index) const {
    return selected_.empty() || (index < selected_.size() && selected_[index]);
  }

  void NoteFailure(Result result, const std::string& text) {
    if (first_failure_ != Result::Ok) return;
    first_failure_ = result;
    archive_.error_text = text;
  }

  Result EmitEmpty(std::size_t index) {
    Result begin = sink_.BeginEntry(index, archive_.entries[index]);
    if (begin == Result::Aborted) return begin;
    if (begin != Result::Ok) {
      NoteFailure(begin, "cannot write " + Utf8Name(archive_.entries[index].name));
      return Result::Ok;
    }
    return FinishEntry(index, Result::Ok);
  }

  // The sink may still fail the entry as it closes it (a file that cannot be closed).
  Result FinishEntry(std::size_t index, Result outcome) {
    Result end = sink_.EndEntry(index, outcome);
    if (end == Result::Aborted) return end;
    if (end != Result::Ok) NoteFailure(end, "cannot write " + Utf8Name(archive_.entries[index].name));
    return Result::Ok;
  }

  Result OpenFolder(std::size_t folder) {
    current_folder_ = folder;
    stream_.reset();
    folder_text_.clear();
    folder_result_ = Folder_CreateStream(state_.folders[folder], state_.pack_offsets, state_.pack_sizes,
                                         *state_.source, state_.limits, &stream_, &folder_text_);
    return Result::Ok;
  }

  // Reads up to `size` bytes of the folder stream; failures make the folder broken.
  Result ReadFolder(std::uint8_t* data, std::size_t size, std::size_t* read) {
    Result result = stream_->Read(data, size, read);
    if (result == Result::Ok && *read == 0) result = Result::ErrorData;  // ended before its entries
    return result;
  }

  Result Discard(std::uint64_t size) {
    buffer_.resize(kChunkSize);
    while (size != 0) {
      std::size_t read = 0;
      SEVENZIP_TRY(ReadFolder(buffer_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunkSize)), &read));
      size -= read;
    }
    return Result::Ok;
  }

  std::string FailureText(Result result, const std::string& name) const {
    switch (result) {
      case Result::ErrorUnsupported:
      case Result::ErrorMemory: return folder_text_ + " (" + name + ")";
      case Result::ErrorCrc: return "CRC error in " + name;
      case Result::ErrorData: return "data error in " + name;
      case Result::ErrorRead: return "read error in " + name;
      default: return std::string(Result_Name(result)) + " in " + name;
    }
  }

  Result ExtractEntry(std::size_t index) {
    const Entry& entry = archive_.entries[index];
    const auto& item = state_.items[index];
    std::string name = Utf8Name(entry.name);
    Result begin = sink_.BeginEntry(index, entry);
    if (begin == Result::Aborted) return begin;
    bool receiving = begin == Result::Ok;
    if (!receiving) NoteFailure(begin, "cannot write " + name);
    if (folder_result_ != Result::Ok) {
      // The folder cannot give this entry's data; the sink hears why.
      NoteFailure(folder_result_, FailureText(folder_result_, name));
      if (!receiving) return Result::Ok;
      return FinishEntry(index, folder_result_);
    }
    buffer_.resize(kChunkSize);
    std::uint32_t crc = 0;
    std::uint64_t left = item.size;
    Result outcome = Result::Ok;
    while (left != 0) {
      std::size_t read = 0;
      Result result = ReadFolder(buffer_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkSize)), &read);
      if (result != Result::Ok) {
        folder_result_ = outcome = result;
        break;
      }
      left -= read;
      if (item.has_crc) crc = Crc32_Update(crc, buffer_.data(), read);
      if (receiving) {
        Result written = sink_.Write(buffer_.data(), read);
        if (written == Result::Aborted) return written;
        if (written != Result::Ok) {
          // A failed write stops the run: the sink has given up on this entry
          // already, and the next ones would meet the same full disk.
          NoteFailure(written, "cannot write " + name);
          return written;
        }
      }
      done_ += read;
      if (!ReportProgress()) return Result::Aborted;
    }
    if (outcome == Result::Ok && item.has_crc && crc != item.crc) outcome = Result::ErrorCrc;
    if (outcome != Result::Ok) NoteFailure(outcome, FailureText(outcome, name));
    if (!receiving) return Result::Ok;
    return FinishEntry(index, outcome);
  }

  bool ReportProgress() {
    if (done_ - reported_ < kProgressBytes) {
      auto now = std::chrono::steady_clock::now();
      if (now - last_progress_time_ < kProgressInterval) return true;
      last_progress_time_ = now;
    } else {
      last_progress_time_ = std::chrono::steady_clock::now();
    }
    reported_ = done_;
    return sink_.Progress(done_);
  }

  Archive& archive_;
  Archive::State& state_;
  const std::vector<bool>& selected_;
  Sink& sink_;
  std::size_t current_folder_ = SIZE_MAX;
  std::unique_ptr<InStream> stream_;
  Result folder_result_ = Result::Ok;
  std::string folder_text_;
  std::vector<std::uint8_t> buffer_;
  Result first_failure_ = Result::Ok;
  std::uint64_t done_ = 0, reported_ = 0;
  std::chrono::steady_clock::time_point last_progress_time_;
};

}  // namespace

Result Archive_Extract(Archive& archive, const std::vector<bool>& selected, Sink& sink) {
  if (archive.state == nullptr) {
    archive.error_text = "no archive is open";
    return Result::ErrorFormat;
  }
  archive.error_text.clear();
  try {
    Extractor extractor(archive, selected, sink);
    Result result = extractor.Run();
    if (result == Result::Aborted) archive.error_text = "operation aborted";
    return result;
  } catch (const std::bad_alloc&) {
    archive.error_text = "out of memory while extracting";
    return Result::ErrorMemory;
  }
}

}  // namespace sevenzip
