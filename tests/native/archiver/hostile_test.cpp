// The 7z reader on hostile input: truncated and corrupted archives, and hand-made
// headers that claim absurd counts and sizes. Each must end in a clear error, never in
// a crash, a hang, a huge allocation, or wrong data passed off as good.
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/archiver/core/crc32.h"
#include "tests/native/archiver/hostile_archives.h"
#include "tests/native/archiver/test_support.h"

namespace sevenzip_test {
namespace {

using sevenzip::Result;

Bytes SmallArchive(const std::string& switches, std::map<std::string, Bytes>* files) {
  (*files)["a.txt"] = TextLike(2000, 11);
  (*files)["b.bin"] = X86Code(1500);
  (*files)["c.txt"] = Bytes{'c'};
  ScratchFolder scratch;
  for (const auto& [name, data] : *files) WriteFile(scratch / ("in/" + name), data);
  EXPECT_TRUE(Run7zz(scratch / "in", "a -bd ../out.7z * " + switches));
  return ReadFile(scratch / "out.7z");
}

TEST(HostileArchive, TruncationIsReportedAsSuch) {
  std::map<std::string, Bytes> files;
  Bytes archive = SmallArchive("", &files);
  struct Case {
    std::size_t keep;
    Result expected;
  };
  const Case cases[] = {
      {0, Result::ErrorFormat},  // nothing at all
      {3, Result::ErrorTruncated},
      {31, Result::ErrorTruncated},
      {32, Result::ErrorTruncated},
      {archive.size() / 2, Result::ErrorTruncated},
      {archive.size() - 1, Result::ErrorTruncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    Extraction run;
    OpenAndExtract(Bytes(archive.begin(), archive.begin() + c.keep), &run);
    EXPECT_EQ(run.open, c.expected) << run.error_text;
    EXPECT_FALSE(run.error_text.empty());
  }
}

TEST(HostileArchive, OtherFilesAreNotArchives) {
  Extraction run;
  OpenAndExtract(TextLike(1000, 12), &run);
  EXPECT_EQ(run.open, Result::ErrorFormat);
  EXPECT_EQ(run.error_text, "not a 7z archive");
}

// Whatever single byte is flipped, the reader either reports an error or hands out
// exactly the original files.
TEST(HostileArchive, NoFlippedByteYieldsWrongData) {
  for (const char* switches : {"", "-mf=BCJ2", "-m0=LZMA", "-mhc=off -m0=Copy", "-mf=Delta:2"}) {
    SCOPED_TRACE(switches);
    std::map<std::string, Bytes> files;
    Bytes archive = SmallArchive(switches, &files);
    std::size_t detected = 0;
    for (std::size_t offset = 0; offset < archive.size(); ++offset) {
      Bytes corrupt = archive;
      corrupt[offset] ^= 0x55;
      Extraction run;
      OpenAndExtract(corrupt, &run);
      if (run.open != Result::Ok || run.extract != Result::Ok) {
        EXPECT_FALSE(run.error_text.empty());
        ++detected;
        continue;
      }
      for (const auto& [index, received] : run.sink.entries)
        EXPECT_TRUE(received.data == files[Utf8(run.entries[index].name)]) << "offset " << offset;
    }
    // Only the version byte and slack in the coded streams may go unnoticed.
    EXPECT_GT(detected, archive.size() * 9 / 10);
  }
}

TEST(HostileArchive, BadDataCrcFailsOnlyThatEntry) {
  std::map<std::string, Bytes> files;
  Bytes archive = SmallArchive("-m0=Copy -ms=off -mhc=off", &files);
  // With Copy the data sits as it is after the 32-byte start header, a.txt first.
  archive[32 + 100] ^= 1;
  Extraction run;
  OpenAndExtract(archive, &run);
  ASSERT_EQ(run.open, Result::Ok);
  EXPECT_EQ(run.extract, Result::ErrorCrc);
  EXPECT_EQ(run.error_text, "CRC error in a.txt");
  ASSERT_EQ(run.sink.entries.size(), 3u);
  EXPECT_EQ(run.sink.entries[0].result, Result::ErrorCrc);
  EXPECT_EQ(run.sink.entries[1].result, Result::Ok);
  EXPECT_EQ(run.sink.entries[2].result, Result::Ok);
  EXPECT_TRUE(run.sink.entries[1].data == files["b.bin"]);
}

// Hand-made archives: a start header, the packed bytes, then a plain header.
using Writer = HeaderWriter;
Bytes Wrap(const Bytes& packed, const Bytes& header) { return WrapArchive(packed, header); }

// The pieces of a one-folder, one-coder header; each case bends one of them.
struct Plan {
  std::uint64_t num_pack_streams = 1;
  std::uint64_t pack_size = 5;
  std::uint64_t num_folders = 1;
  std::uint64_t num_coders = 1;
  Bytes coder = {0x01, 0x00};  // Copy
  std::uint64_t unpack_size = 5;
  std::uint64_t num_substreams = 1;
  Bytes substream_sizes;
  std::uint64_t num_files = 1;
  Bytes names = {'a', 0, 0, 0};
  Bytes extra_file_properties;
};

Bytes Build(const Plan& plan, const Bytes& packed = {'h', 'e', 'l', 'l', 'o'}) {
  Writer h;
  h.Byte(0x01).Byte(0x04);
  h.Byte(0x06).Number(0).Number(plan.num_pack_streams).Byte(0x09).Number(plan.pack_size).Byte(0x00);
  h.Byte(0x07).Byte(0x0B).Number(plan.num_folders).Byte(0x00);
  h.Number(plan.num_coders);
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(plan.num_coders, 4); ++i) h.Raw(plan.coder);
  h.Byte(0x0C).Number(plan.unpack_size).Byte(0x00);
  h.Byte(0x08).Byte(0x0D).Number(plan.num_substreams);
  if (!plan.substream_sizes.empty()) h.Byte(0x09).Raw(plan.substream_sizes);
  h.Byte(0x00).Byte(0x00);
  h.Byte(0x05).Number(plan.num_files);
  h.Byte(0x11).Number(plan.names.size() + 1).Byte(0x00).Raw(plan.names);
  h.Raw(plan.extra_file_properties);
  h.Byte(0x00).Byte(0x00);
  return Wrap(packed, h.bytes);
}

TEST(HostileArchive, AbsurdClaimsEndInErrors) {
  sevenzip::Limits small;
  small.max_dictionary = 16u << 20;
  small.max_header_size = 1u << 20;
  struct Case {
    const char* what;
    std::function<Bytes()> make;
    Result open;
    Result extract;
  };
  const Bytes lzma_huge_dictionary = {0x23, 0x03, 0x01, 0x01, 0x05, 0x5D, 0x00, 0x00, 0x00, 0x60};
  const Case cases[] = {
      {"the plain plan itself", [] { return Build(Plan{}); }, Result::Ok, Result::Ok},
      {"2^62 files", [] { Plan p; p.num_files = 1ull << 62; return Build(p); }, Result::ErrorMemory, Result::Ok},
      {"more files than header bytes", [] { Plan p; p.num_files = 100000; return Build(p); },
       Result::ErrorFormat, Result::Ok},
      {"2^40 folders", [] { Plan p; p.num_folders = 1ull << 40; return Build(p); }, Result::ErrorFormat, Result::Ok},
      {"2^40 pack streams", [] { Plan p; p.num_pack_streams = 1ull << 40; return Build(p); },
       Result::ErrorFormat, Result::Ok},
      {"pack stream past the end", [] { Plan p; p.pack_size = 1ull << 60; return Build(p); },
       Result::ErrorTruncated, Result::Ok},
      {"1000 coders", [] { Plan p; p.num_coders = 1000; return Build(p); }, Result::ErrorFormat, Result::Ok},
      {"2^50 substreams", [] { Plan p; p.num_substreams = 1ull << 50; return Build(p); },
       Result::ErrorMemory, Result::Ok},
      {"substreams larger than their folder",
       [] { Plan p; p.num_substreams = 2; p.substream_sizes = {0x09}; p.num_files = 2; return Build(p); },
       Result::ErrorFormat, Result::Ok},
      {"a name without its end", [] { Plan p; p.names = {'a', 0}; return Build(p); }, Result::ErrorFormat,
       Result::Ok},
      {"attributes for more files than bytes",
       [] { Plan p; p.extra_file_properties = {0x15, 0x03, 0x01, 0x00, 0xAA}; return Build(p); },
       Result::ErrorFormat, Result::Ok},
      {"an unpack size of 2^40 from 5 bytes", [] { Plan p; p.unpack_size = 1ull << 40; return Build(p); },
       Result::Ok, Result::ErrorData},
      {"an LZMA dictionary beyond the limit",
       [&] { Plan p; p.coder = lzma_huge_dictionary; p.unpack_size = 1ull << 40; return Build(p); },
       Result::Ok, Result::ErrorMemory},
      {"an LZMA2 stream with a bad control byte",
       [] { Plan p; p.coder = {0x21, 0x21, 0x01, 0x10}; return Build(p, {0x05, 0, 0, 0, 0}); },
       Result::Ok, Result::ErrorData},
      {"an LZMA2 stream that does not reset its dictionary first",
       [] { Plan p; p.coder = {0x21, 0x21, 0x01, 0x10}; return Build(p, {0x02, 0x00, 0x01, 'h', 'e'}); },
       Result::Ok, Result::ErrorData},
      {"an LZMA2 stream that ends early",
       [] { Plan p; p.coder = {0x21, 0x21, 0x01, 0x10}; return Build(p, {0x01, 0x00, 0x01, 'h', 'e'}); },
       Result::Ok, Result::ErrorData},
      {"a start header with a bad CRC", [] { Bytes a = Build(Plan{}); a[8] ^= 1; return a; }, Result::ErrorCrc,
       Result::Ok},
      {"a header with a bad CRC", [] { Bytes a = Build(Plan{}); a.back() ^= 1; return a; }, Result::ErrorCrc,
       Result::Ok},
      {"a header far beyond the end",
       [] {
         Bytes a = Build(Plan{});
         a[12 + 7] = 0x40;
         Writer start;
         start.Raw(Bytes(a.begin() + 12, a.begin() + 32));
         std::uint32_t crc = sevenzip::Crc32_Update(0, start.bytes.data(), 20);
         for (int i = 0; i < 4; ++i) a[8 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
         return a;
       },
       Result::ErrorTruncated, Result::Ok},
      {"an empty archive", [] { return Wrap({}, {}); }, Result::Ok, Result::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Extraction run;
    OpenAndExtract(c.make(), &run, small);
    EXPECT_EQ(run.open, c.open) << run.error_text;
    if (run.open == Result::Ok) {
      EXPECT_EQ(run.extract, c.extract) << run.error_text;
    }
    if (run.open != Result::Ok || run.extract != Result::Ok) {
      EXPECT_FALSE(run.error_text.empty());
    }
  }
}

// Entries without data: a directory, an empty file and an anti item (which tells an
// update to delete the name) after one file with data.
TEST(HandMadeArchive, EmptyStreamKindsAreTold) {
  Plan plan;
  plan.num_files = 4;
  plan.names = {'a', 0, 0, 0, 'd', 0, 0, 0, 'e', 0, 0, 0, 'x', 0, 0, 0};
  plan.extra_file_properties = {0x0E, 0x01, 0x70,   // entries 1, 2, 3 have no stream
                                0x0F, 0x01, 0x60,   // of those, 2 and 3 are files
                                0x10, 0x01, 0x20};  // and 3 is an anti item
  Extraction run;
  OpenAndExtract(Build(plan), &run);
  ASSERT_EQ(run.open, Result::Ok) << run.error_text;
  ASSERT_EQ(run.entries.size(), 4u);
  EXPECT_TRUE(run.entries[0].has_stream);
  EXPECT_TRUE(run.entries[1].is_directory);
  EXPECT_FALSE(run.entries[2].is_directory || run.entries[2].is_anti || run.entries[2].has_stream);
  EXPECT_TRUE(run.entries[3].is_anti);
  EXPECT_FALSE(run.entries[3].is_directory);
  EXPECT_EQ(run.extract, Result::Ok);
  EXPECT_EQ(run.sink.entries.size(), 4u);
  EXPECT_TRUE(run.sink.entries[0].data == (Bytes{'h', 'e', 'l', 'l', 'o'}));
}

TEST(HostileArchive, PackedHeaderBeyondTheLimitIsNotAllocated) {
  std::map<std::string, Bytes> files;
  for (int i = 0; i < 2000; ++i) files["name-" + std::to_string(i)] = {};
  ScratchFolder scratch;
  for (const auto& [name, data] : files) WriteFile(scratch / ("in/" + name), data);
  ASSERT_TRUE(Run7zz(scratch / "in", "a -bd ../out.7z *"));
  sevenzip::Limits tight;
  tight.max_header_size = 1000;  // the packed header decodes to far more
  Extraction run;
  OpenAndExtract(ReadFile(scratch / "out.7z"), &run, tight);
  EXPECT_EQ(run.open, Result::ErrorMemory);
  EXPECT_NE(run.error_text.find("beyond the limit"), std::string::npos) << run.error_text;
}

// Claims that would take gigabytes are refused by the default limits before the
// reader allocates for them: it holds at most the decoded header (with the slack of
// its growth) and what the memory limit for the header's description allows. Their
// time is printed only: bench/archiver measures it, and a hang meets CTest's bound.
TEST(HostileArchive, ClaimsBeyondTheLimitsCostNoMemory) {
  const sevenzip::Limits limits;
  for (const HostileArchive& c : HostileArchives()) {
    SCOPED_TRACE(c.what);
    ResetPeakHeap();
    const auto start = std::chrono::steady_clock::now();
    Extraction run;
    OpenAndExtract(c.archive, &run, limits);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::optional<std::size_t> peak = PeakHeap();
    std::printf("%-50s %7zu bytes: %.3f s, peak heap %s MiB\n", c.what.c_str(), c.archive.size(), seconds,
                peak ? std::to_string(*peak >> 20).c_str() : "?");

    if (c.fails_at_open) {
      EXPECT_EQ(run.open, Result::ErrorMemory) << run.error_text;
    } else {
      ASSERT_EQ(run.open, Result::Ok) << run.error_text;
      EXPECT_EQ(run.extract, Result::ErrorMemory) << run.error_text;
    }
    EXPECT_NE(run.error_text.find("limit"), std::string::npos) << run.error_text;
    EXPECT_EQ(run.sink.writes, 0u);
    if (peak) {
      EXPECT_LE(*peak, 3 * c.header_bytes + limits.max_header_memory + (32u << 20));
    }
  }
}

}  // namespace
}  // namespace sevenzip_test
