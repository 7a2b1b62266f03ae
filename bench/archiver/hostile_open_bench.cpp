// Time and memory that hostile headers cost the 7z reader: each archive of the
// tests' hostile table is opened and extracted in a child process of its own, under
// an address-space limit (3 GiB), and the child's wall time, peak resident memory and
// outcome are printed. The reader should refuse every one in milliseconds and a few
// hundred MiB at most.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/archiver/core/archive.h"
#include "tests/native/archiver/hostile_archives.h"

namespace {

using sevenzip::Result;

class MemorySource : public sevenzip::Source {
 public:
  explicit MemorySource(const sevenzip_test::Bytes& data) : data_(data) {}
  std::uint64_t Size() const override { return data_.size(); }
  Result ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    if (offset > data_.size() || size > data_.size() - offset) return Result::ErrorRead;
    std::memcpy(buffer, data_.data() + offset, size);
    return Result::Ok;
  }

 private:
  const sevenzip_test::Bytes& data_;
};

class DiscardingSink : public sevenzip::Sink {
 public:
  Result BeginEntry(std::size_t, const sevenzip::Entry&) override { return Result::Ok; }
  Result Write(const void*, std::size_t) override { return Result::Ok; }
  Result EndEntry(std::size_t, Result) override { return Result::Ok; }
  bool Progress(std::uint64_t) override { return true; }
};

// The child's part: exit code 0 for a refusal with ErrorMemory, 1 for another error,
// 2 when the archive was taken as good.
int OpenAndExtract(const sevenzip_test::Bytes& archive) {
  MemorySource source(archive);
  sevenzip::Archive opened;
  Result result = sevenzip::Archive_Open(opened, source);
  if (result == Result::Ok) {
    DiscardingSink sink;
    result = sevenzip::Archive_Extract(opened, {}, sink);
  }
  std::fprintf(stderr, "    %s\n", opened.error_text.c_str());
  return result == Result::ErrorMemory ? 0 : result == Result::Ok ? 2 : 1;
}

}  // namespace

int main() {
  std::printf("%-50s %8s %9s %12s  %s\n", "archive", "bytes", "seconds", "peak MiB", "outcome");
  for (const sevenzip_test::HostileArchive& c : sevenzip_test::HostileArchives()) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      const rlimit limit{3ull << 30, 3ull << 30};
      setrlimit(RLIMIT_AS, &limit);
      const rlimit seconds{120, 120};
      setrlimit(RLIMIT_CPU, &seconds);
      _exit(OpenAndExtract(c.archive));
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* outcome = WIFSIGNALED(status)        ? "killed (memory or time ran out)"
                          : WEXITSTATUS(status) == 0 ? "refused: beyond the limits"
                          : WEXITSTATUS(status) == 2 ? "taken as a good archive"
                                                     : "another error";
    std::printf("%-50s %8zu %9.3f %12ld  %s\n", c.what.c_str(), c.archive.size(), elapsed, usage.ru_maxrss >> 10,
                outcome);
  }
  return 0;
}
