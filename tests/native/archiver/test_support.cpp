#include "tests/native/archiver/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#define ARCHIVER_TEST_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARCHIVER_TEST_HEAP_HOOKS 1
#endif
#endif
#ifdef ARCHIVER_TEST_HEAP_HOOKS
#include <atomic>

// AddressSanitizer's allocator interface (GCC ships the functions, not the header).
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace sevenzip_test {

using sevenzip::Result;

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/archiver-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }

void WriteFile(const std::string& path, const Bytes& data) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Run7zz(const std::string& folder, const std::string& arguments) {
  std::string command = "cd '" + folder + "' && " SEVENZIP_TOOL " " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

Bytes TextLike(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"archive ", "folder ", "stream ", "coder ", "header ", "the ",
                                       "of ",      "and ",    "7z ",     "data\n",  "size ",   "crc "};
  std::mt19937 random(seed);
  Bytes data;
  while (data.size() < size) {
    const char* word = kWords[random() % 12];
    data.insert(data.end(), word, word + std::strlen(word));
    if (random() % 7 == 0) data.push_back(static_cast<std::uint8_t>('0' + random() % 10));
  }
  data.resize(size);
  return data;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data(size);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  return data;
}

Bytes X86Code(std::size_t size) {
  Bytes program = ReadFile(SEVENZIP_TOOL);
  if (program.size() > size + 4096) program.erase(program.begin(), program.begin() + 4096);
  program.resize(std::min(size, program.size()));
  return program;
}

Bytes Arm64Code(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data(size / 4 * 4);
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = random();
    switch (random() % 4) {
      case 0: word = 0x94000000u | (word & 0x03FFFFFFu); break;                 // BL
      case 1: word = 0x90000000u | (word & 0x60FFFFE0u) | (random() % 31); break;  // ADRP
      default: break;
    }
    for (int k = 0; k < 4; ++k) data[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  return data;
}

Result MemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
  if (offset > data_.size() || size > data_.size() - offset) return Result::ErrorRead;
  std::memcpy(buffer, data_.data() + offset, size);
  return Result::Ok;
}

Result RecordingSink::BeginEntry(std::size_t index, const sevenzip::Entry&) {
  if (index == abort_at_begin) return Result::Aborted;
  if (index == refuse_index) return Result::ErrorWrite;
  if (entries.count(index) != 0) throw std::logic_error("entry begun twice");
  entries[index];
  current_ = index;
  return Result::Ok;
}

Result RecordingSink::Write(const void* data, std::size_t size) {
  if (current_ == SIZE_MAX) throw std::logic_error("write outside an entry");
  auto* bytes = static_cast<const std::uint8_t*>(data);
  auto& received = entries[current_].data;
  received.insert(received.end(), bytes, bytes + size);
  ++writes;
  return current_ == fail_write_of ? Result::ErrorWrite : Result::Ok;
}

Result RecordingSink::EndEntry(std::size_t index, Result result) {
  if (index != current_) throw std::logic_error("end of an entry that was not begun");
  entries[index].ended = true;
  entries[index].result = result;
  current_ = SIZE_MAX;
  return index == fail_at_end ? Result::ErrorWrite : Result::Ok;
}

bool RecordingSink::Progress(std::uint64_t done_bytes) {
  progress.push_back(done_bytes);
  return progress.size() <= abort_after_progress;
}

void OpenAndExtract(const Bytes& archive, Extraction* out, const sevenzip::Limits& limits,
                    const std::vector<bool>& selected) {
  MemorySource source(archive);
  sevenzip::Archive opened;
  out->open = sevenzip::Archive_Open(opened, source, limits);
  out->error_text = opened.error_text;
  if (out->open != Result::Ok) return;
  out->entries = opened.entries;
  out->extract = sevenzip::Archive_Extract(opened, selected, out->sink);
  out->error_text = opened.error_text;
  sevenzip::Archive_Close(opened);
}

std::string Utf8(const std::u16string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      result += static_cast<char>(0xC0 | c >> 6);
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | c >> 12);
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | c >> 18);
      result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

#ifdef ARCHIVER_TEST_HEAP_HOOKS
namespace {
// Signed: blocks allocated before the hooks went in may be freed after.
std::atomic<long long> g_live{0}, g_peak{0}, g_baseline{0};
void OnAllocate(const volatile void*, std::size_t size) {
  const long long live = g_live += static_cast<long long>(size);
  long long peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}
void OnFree(const volatile void* address) {
  g_live -= static_cast<long long>(__sanitizer_get_allocated_size(address));
}
// In before the tests start, so that nearly every block is counted both ways.
const bool g_hooks_installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
}  // namespace

void ResetPeakHeap() {
  g_baseline = g_live.load();
  g_peak = g_baseline.load();
}

std::optional<std::size_t> PeakHeap() {
  if (!g_hooks_installed) return std::nullopt;
  return static_cast<std::size_t>(std::max(0LL, g_peak.load() - g_baseline.load()));
}
#else
void ResetPeakHeap() {}
std::optional<std::size_t> PeakHeap() { return std::nullopt; }
#endif

}  // namespace sevenzip_test
