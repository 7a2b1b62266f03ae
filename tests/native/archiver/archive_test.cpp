// The 7z reader on archives made by 7zz: every codec, solid and not, packed and plain
// headers, names, kinds, attributes and times, selection, the sink's answers, and
// methods the reader does not handle.
#include <algorithm>
#include <ctime>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/archiver/core/crc32.h"
#include "tests/native/archiver/test_support.h"

namespace sevenzip_test {
namespace {

using sevenzip::Result;

// Files (path -> content) and empty folders to put into an archive.
struct Tree {
  std::map<std::string, Bytes> files;
  std::vector<std::string> folders;
};

Bytes MakeArchive(const Tree& tree, const std::string& switches) {
  ScratchFolder scratch;
  std::string source = scratch / "source";
  for (const auto& [path, data] : tree.files) WriteFile(source + "/" + path, data);
  for (const auto& folder : tree.folders) std::system(("mkdir -p '" + source + "/" + folder + "'").c_str());
  EXPECT_TRUE(Run7zz(source, "a -bd ../out.7z * " + switches)) << switches;
  return ReadFile(scratch / "out.7z");
}

std::string Slashed(const std::u16string& name) {
  std::string text = Utf8(name);
  for (auto& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Every file of the tree came out whole and checked; every folder was reported.
void ExpectWholeTree(const Extraction& run, const Tree& tree) {
  ASSERT_EQ(run.open, Result::Ok) << run.error_text;
  EXPECT_EQ(run.extract, Result::Ok) << run.error_text;
  std::size_t files = 0, folders = 0;
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const auto& entry = run.entries[i];
    std::string name = Slashed(entry.name);
    auto received = run.sink.entries.find(i);
    ASSERT_NE(received, run.sink.entries.end()) << name;
    EXPECT_TRUE(received->second.ended) << name;
    EXPECT_EQ(received->second.result, Result::Ok) << name;
    if (entry.is_directory) {
      ++folders;
      continue;
    }
    auto original = tree.files.find(name);
    ASSERT_NE(original, tree.files.end()) << name;
    EXPECT_TRUE(received->second.data == original->second) << name;
    EXPECT_EQ(entry.size, original->second.size()) << name;
    ++files;
  }
  EXPECT_EQ(files, tree.files.size());
  EXPECT_GE(folders, tree.folders.size());
}

const Tree& CodecTree() {
  static const Tree tree = [] {
    Tree t;
    t.files["docs/text.txt"] = TextLike(300000, 1);
    t.files["docs/random.bin"] = RandomBytes(70000, 2);
    t.files["bin/program.exe"] = X86Code(400000);
    t.files["bin/arm64.so"] = Arm64Code(200000, 3);
    t.files["empty.txt"] = {};
    t.folders.push_back("empty folder");
    return t;
  }();
  return tree;
}

TEST(ArchiveCodecs, EveryCodecAndLayoutRoundTrips) {
  struct Case {
    const char* switches;
    const char* method;  // what the entries' method text must hold
  };
  const Case cases[] = {
      {"-m0=Copy", "Copy"},
      {"-m0=LZMA", "LZMA:"},
      {"-m0=LZMA:d=64k", "LZMA:16"},  // the dictionary wraps many times
      {"-m0=LZMA2", "LZMA2:"},
      // Blocks of 256 KB: dictionary and state resets, new properties, stored chunks.
      {"-m0=LZMA2:d=64k:c=256k -mmt=2", "LZMA2:16"},
      {"-mf=BCJ", "BCJ"},
      {"-mf=BCJ2", "BCJ2"},
      {"-mf=Delta:4", "Delta:4"},
      {"-mf=ARM64", "ARM64"},
      {"-ms=off", "LZMA2"},
      {"-mhc=off -mtc=on -mta=on", "LZMA2"},  // plain header with times this reader skips
      {"-mhc=off -ms=off -m0=Copy", "Copy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    Extraction run;
    OpenAndExtract(MakeArchive(CodecTree(), c.switches), &run);
    ExpectWholeTree(run, CodecTree());
    for (const auto& entry : run.entries)
      if (entry.has_stream) {
        EXPECT_NE(entry.method.find(c.method), std::string::npos) << entry.method;
      }
  }
}

TEST(ArchiveCodecs, NonSolidArchiveHasAFolderPerFile) {
  Extraction run;
  OpenAndExtract(MakeArchive(CodecTree(), "-ms=off"), &run);
  ExpectWholeTree(run, CodecTree());
  std::vector<int> folders;
  for (const auto& entry : run.entries)
    if (entry.has_stream) folders.push_back(entry.folder);
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(std::unique(folders.begin(), folders.end()), folders.end());
}

TEST(ArchiveListing, NamesKindsAttributesAndTimes) {
  Tree tree;
  const std::string unicode = u8"中文目录/文件😀.txt";
  tree.files[unicode] = TextLike(5000, 4);
  tree.files["sub/deeper/a.txt"] = TextLike(100, 5);
  tree.files["sub/empty"] = {};
  tree.folders.push_back("void");
  ScratchFolder scratch;
  std::string source = scratch / "source";
  for (const auto& [path, data] : tree.files) WriteFile(source + "/" + path, data);
  std::system(("mkdir -p '" + source + "/void' && touch -d '2021-03-04 05:06:07 UTC' '" + source +
               "/sub/deeper/a.txt'").c_str());
  ASSERT_TRUE(Run7zz(source, "a -bd ../out.7z *"));
  Extraction run;
  OpenAndExtract(ReadFile(scratch / "out.7z"), &run);
  ExpectWholeTree(run, tree);

  std::map<std::string, sevenzip::Entry> by_name;
  for (const auto& entry : run.entries) by_name[Slashed(entry.name)] = entry;
  ASSERT_EQ(by_name.count(unicode), 1u);

  const auto& folder = by_name["void"];
  EXPECT_TRUE(folder.is_directory);
  EXPECT_FALSE(folder.has_stream);
  EXPECT_TRUE(folder.has_attributes && (folder.attributes & 0x10));

  const auto& empty = by_name["sub/empty"];
  EXPECT_FALSE(empty.is_directory);
  EXPECT_FALSE(empty.has_stream);
  EXPECT_EQ(empty.size, 0u);

  const auto& dated = by_name["sub/deeper/a.txt"];
  std::tm when = {};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  when.tm_sec = 7;
  std::uint64_t expected = (std::uint64_t(timegm(&when)) + 11644473600ull) * 10000000ull;
  EXPECT_TRUE(dated.has_mtime);
  EXPECT_EQ(dated.mtime, expected);
  EXPECT_TRUE(dated.has_crc);
  const Bytes& content = tree.files["sub/deeper/a.txt"];
  EXPECT_EQ(dated.crc, sevenzip::Crc32_Update(0, content.data(), content.size()));
}

TEST(ArchiveListing, UnicodeNamesKeepTheirUtf16Units) {
  Tree tree;
  tree.files[u8"文件😀.txt"] = TextLike(10, 6);
  Extraction run;
  OpenAndExtract(MakeArchive(tree, ""), &run);
  ASSERT_EQ(run.open, Result::Ok);
  ASSERT_EQ(run.entries.size(), 1u);
  const std::u16string expected = u"文件😀.txt";  // a surrogate pair stays two units
  EXPECT_EQ(run.entries[0].name, expected);
}

TEST(ArchiveExtract, ManySmallFilesReportProgressByVolumeNotByFile) {
  Tree tree;
  std::uint64_t total = 0;
  for (int i = 0; i < 3000; ++i) {
    tree.files["many/file" + std::to_string(i) + ".txt"] = TextLike(2000 + i % 2000, 100 + i);
    total += 2000 + i % 2000;
  }
  Extraction run;
  OpenAndExtract(MakeArchive(tree, "-mx1"), &run);
  ExpectWholeTree(run, tree);
  ASSERT_FALSE(run.sink.progress.empty());
  EXPECT_EQ(run.sink.progress.back(), total);
  EXPECT_TRUE(std::is_sorted(run.sink.progress.begin(), run.sink.progress.end()));
  EXPECT_LT(run.sink.progress.size(), tree.files.size() / 10);
}

TEST(ArchiveExtract, LargeFileThroughASmallDictionary) {
  Tree tree;
  Bytes large = TextLike(14u << 20, 7);
  Bytes noise = RandomBytes(2u << 20, 8);
  large.insert(large.begin() + (6u << 20), noise.begin(), noise.end());
  tree.files["large.bin"] = std::move(large);
  sevenzip::Limits one_megabyte;
  one_megabyte.max_dictionary = 2u << 20;  // the 16 MB file passes through a 1 MB dictionary
  Extraction run;
  OpenAndExtract(MakeArchive(tree, "-mx1 -m0=LZMA2:d=1m"), &run, one_megabyte);
  ExpectWholeTree(run, tree);
  EXPECT_GE(run.sink.writes, 16u);  // handed out in bounded pieces
}

// A solid archive of five files: 0..4, with the folder in the middle.
Tree FiveFiles() {
  Tree tree;
  for (int i = 0; i < 5; ++i) tree.files["f" + std::to_string(i)] = TextLike(50000, 20 + i);
  return tree;
}

TEST(ArchiveExtract, OnlySelectedEntriesReachTheSink) {
  Tree tree = FiveFiles();
  Bytes archive = MakeArchive(tree, "");
  Extraction listing;
  OpenAndExtract(archive, &listing, {}, std::vector<bool>(5, false));
  ASSERT_EQ(listing.entries.size(), 5u);
  EXPECT_TRUE(listing.sink.entries.empty());
  for (std::size_t pick = 0; pick < 5; pick += 2) {
    std::vector<bool> selected(5, false);
    selected[pick] = true;
    Extraction run;
    OpenAndExtract(archive, &run, {}, selected);
    EXPECT_EQ(run.extract, Result::Ok);
    ASSERT_EQ(run.sink.entries.size(), 1u);
    std::string name = Slashed(run.entries[pick].name);
    EXPECT_TRUE(run.sink.entries[pick].data == tree.files[name]) << name;
  }
}

TEST(ArchiveExtract, SinkRefusalAndAbortAreHonoured) {
  Tree tree = FiveFiles();
  Bytes archive = MakeArchive(tree, "");
  {
    SCOPED_TRACE("one entry refused");
    Extraction run;
    run.sink.refuse_index = 1;
    OpenAndExtract(archive, &run);
    EXPECT_EQ(run.extract, Result::ErrorWrite);
    EXPECT_EQ(run.sink.entries.count(1), 0u);
    for (std::size_t i : {0u, 2u, 3u, 4u}) {
      EXPECT_TRUE(run.sink.entries[i].ended);
      EXPECT_TRUE(run.sink.entries[i].data == tree.files[Slashed(run.entries[i].name)]);
    }
  }
  {
    SCOPED_TRACE("one entry cannot be finished");
    Extraction run;
    run.sink.fail_at_end = 3;
    OpenAndExtract(archive, &run);
    EXPECT_EQ(run.extract, Result::ErrorWrite);
    EXPECT_EQ(run.error_text, "cannot write " + Slashed(run.entries[3].name));
    EXPECT_TRUE(run.sink.entries[4].ended);
  }
  {
    SCOPED_TRACE("a failed write stops the whole run");
    Extraction run;
    run.sink.fail_write_of = 1;
    OpenAndExtract(archive, &run);
    EXPECT_EQ(run.extract, Result::ErrorWrite);
    EXPECT_EQ(run.error_text, "cannot write " + Slashed(run.entries[1].name));
    EXPECT_TRUE(run.sink.entries[0].ended);
    EXPECT_FALSE(run.sink.entries[1].ended);  // the sink cleans up after itself
    EXPECT_EQ(run.sink.entries.size(), 2u);   // nothing after it is begun
  }
  {
    SCOPED_TRACE("abort when an entry begins");
    Extraction run;
    run.sink.abort_at_begin = 2;
    OpenAndExtract(archive, &run);
    EXPECT_EQ(run.extract, Result::Aborted);
    EXPECT_EQ(run.sink.entries.size(), 2u);
    EXPECT_EQ(run.error_text, "operation aborted");
  }
  {
    SCOPED_TRACE("abort from progress");
    Tree big;
    big.files["big"] = TextLike(12u << 20, 9);
    Extraction run;
    run.sink.abort_after_progress = 0;
    OpenAndExtract(MakeArchive(big, "-mx1"), &run);
    EXPECT_EQ(run.extract, Result::Aborted);
    EXPECT_EQ(run.sink.progress.size(), 1u);
    EXPECT_LT(run.sink.entries[0].data.size(), big.files["big"].size());
  }
}

TEST(ArchiveUnsupported, MethodsAreNamedAndNothingIsWritten) {
  struct Case {
    const char* switches;
    const char* name;
  };
  const Case cases[] = {
      {"-m0=PPMd", "PPMD"},
      {"-m0=BZip2", "BZip2"},
      {"-m0=Deflate", "Deflate"},
      {"-psecret", "7zAES"},
  };
  Tree tree = FiveFiles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    Extraction run;
    OpenAndExtract(MakeArchive(tree, c.switches), &run);
    ASSERT_EQ(run.open, Result::Ok) << run.error_text;
    EXPECT_EQ(run.extract, Result::ErrorUnsupported);
    EXPECT_NE(run.error_text.find(std::string("unsupported method ") + c.name), std::string::npos)
        << run.error_text;
    EXPECT_EQ(run.sink.writes, 0u);
    ASSERT_EQ(run.sink.entries.size(), 5u);
    for (const auto& [index, received] : run.sink.entries) {
      EXPECT_TRUE(received.ended);
      EXPECT_EQ(received.result, Result::ErrorUnsupported);
    }
  }
}

TEST(ArchiveUnsupported, EncryptedHeaderFailsToOpen) {
  Extraction run;
  OpenAndExtract(MakeArchive(FiveFiles(), "-psecret -mhe=on"), &run);
  EXPECT_EQ(run.open, Result::ErrorUnsupported);
  EXPECT_NE(run.error_text.find("7zAES"), std::string::npos) << run.error_text;
}

}  // namespace
}  // namespace sevenzip_test
