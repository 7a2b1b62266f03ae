// Helpers of the 7z reader tests: scratch folders, archives made by 7zz, sources and
// a sink that records what it is given.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/archiver/core/archive.h"

namespace sevenzip_test {

using Bytes = std::vector<std::uint8_t>;

// A folder under /tmp, removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const Bytes& data);  // makes parent folders
Bytes ReadFile(const std::string& path);

// Runs 7zz with `arguments` (shell syntax) in `folder`; true when it succeeded.
bool Run7zz(const std::string& folder, const std::string& arguments);

// Test data: text-like (compressible), random (incompressible), x86 machine code
// (the 7zz program itself), ARM64 code with many BL and ADRP instructions.
Bytes TextLike(std::size_t size, std::uint32_t seed);
Bytes RandomBytes(std::size_t size, std::uint32_t seed);
Bytes X86Code(std::size_t size);
Bytes Arm64Code(std::size_t size, std::uint32_t seed);

class MemorySource : public sevenzip::Source {
 public:
  explicit MemorySource(Bytes data) : data_(std::move(data)) {}
  std::uint64_t Size() const override { return data_.size(); }
  sevenzip::Result ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;
  Bytes& data() { return data_; }

 private:
  Bytes data_;
};

// Keeps every entry it receives; can refuse one entry or stop at a given point.
class RecordingSink : public sevenzip::Sink {
 public:
  struct Received {
    Bytes data;
    bool ended = false;
    sevenzip::Result result = sevenzip::Result::Ok;
  };

  sevenzip::Result BeginEntry(std::size_t index, const sevenzip::Entry& entry) override;
  sevenzip::Result Write(const void* data, std::size_t size) override;
  sevenzip::Result EndEntry(std::size_t index, sevenzip::Result result) override;
  bool Progress(std::uint64_t done_bytes) override;

  std::map<std::size_t, Received> entries;
  std::vector<std::uint64_t> progress;
  std::size_t writes = 0;
  std::size_t refuse_index = SIZE_MAX;        // BeginEntry answers ErrorWrite
  std::size_t abort_at_begin = SIZE_MAX;      // BeginEntry answers Aborted
  std::size_t fail_at_end = SIZE_MAX;         // EndEntry answers ErrorWrite
  std::size_t fail_write_of = SIZE_MAX;       // Write answers ErrorWrite in this entry
  std::size_t abort_after_progress = SIZE_MAX;  // Progress answers false after n calls

 private:
  std::size_t current_ = SIZE_MAX;
};

// Opens `archive` from memory and extracts everything into `sink`.
struct Extraction {
  sevenzip::Result open = sevenzip::Result::Ok;
  sevenzip::Result extract = sevenzip::Result::Ok;
  std::string error_text;
  std::vector<sevenzip::Entry> entries;
  RecordingSink sink;
};
void OpenAndExtract(const Bytes& archive, Extraction* out,
                    const sevenzip::Limits& limits = sevenzip::Limits{},
                    const std::vector<bool>& selected = {});

std::string Utf8(const std::u16string& text);

// The most heap bytes live at once since the last ResetPeakHeap, when the build
// can tell (AddressSanitizer's allocation hooks); nullopt otherwise.
void ResetPeakHeap();
std::optional<std::size_t> PeakHeap();

}  // namespace sevenzip_test

namespace sevenzip {
// Readable results in test failure messages.
inline void PrintTo(Result result, std::ostream* out) { *out << Result_Name(result); }
}  // namespace sevenzip
