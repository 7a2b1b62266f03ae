// libFuzzer target: open any bytes as a 7z archive and extract everything into a sink
// that only counts. Tight limits keep each run small; the sink stops a run that
// decodes far more than an input this size should give. Each input runs twice: as it
// is, and with its start header and header CRCs made to match, so that mutations of
// the header reach the parser instead of stopping at the CRC check.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/archiver/core/archive.h"
#include "platform/archiver/core/crc32.h"

namespace {

using sevenzip::Result;

class BytesSource : public sevenzip::Source {
 public:
  BytesSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  Result ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) return Result::ErrorRead;
    std::memcpy(buffer, data_ + offset, size);
    return Result::Ok;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class CountingSink : public sevenzip::Sink {
 public:
  Result BeginEntry(std::size_t, const sevenzip::Entry&) override { return Result::Ok; }
  Result Write(const void*, std::size_t size) override {
    total_ += size;
    return total_ > (8u << 20) ? Result::Aborted : Result::Ok;
  }
  Result EndEntry(std::size_t, Result) override { return Result::Ok; }
  bool Progress(std::uint64_t) override { return true; }

 private:
  std::uint64_t total_ = 0;
};

std::uint64_t LoadLe64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void StoreLe32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Rewrites both CRCs of the signature header; false when there is nothing to fix.
bool MatchCrcs(std::vector<std::uint8_t>* archive) {
  std::uint8_t* p = archive->data();
  if (archive->size() < 32 || p[0] != '7' || p[1] != 'z') return false;
  std::uint64_t offset = LoadLe64(p + 12), size = LoadLe64(p + 20), room = archive->size() - 32;
  if (offset > room || size > room - offset) return false;
  std::vector<std::uint8_t> before(p + 8, p + 32);
  StoreLe32(p + 28, sevenzip::Crc32_Update(0, p + 32 + offset, static_cast<std::size_t>(size)));
  StoreLe32(p + 8, sevenzip::Crc32_Update(0, p + 12, 20));
  return !std::equal(before.begin(), before.end(), p + 8);
}

void OpenAndExtract(const std::uint8_t* data, std::size_t size) {
  BytesSource source(data, size);
  sevenzip::Limits limits;
  limits.max_header_size = 1u << 20;
  limits.max_entries = 1u << 14;
  limits.max_dictionary = 2u << 20;
  limits.max_header_memory = 16u << 20;
  sevenzip::Archive archive;
  if (sevenzip::Archive_Open(archive, source, limits) == Result::Ok) {
    // The last byte picks all entries or every other one, so skipping within a folder
    // is fuzzed too.
    std::vector<bool> selected;
    if (size != 0 && (data[size - 1] & 1) != 0)
      for (std::size_t i = 0; i < archive.entries.size(); ++i) selected.push_back(i % 2 == 1);
    CountingSink sink;
    sevenzip::Archive_Extract(archive, selected, sink);
    sevenzip::Archive_Close(archive);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpenAndExtract(data, size);
  std::vector<std::uint8_t> fixed(data, data + size);
  if (MatchCrcs(&fixed)) OpenAndExtract(fixed.data(), fixed.size());
  return 0;
}
