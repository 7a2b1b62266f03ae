#include "tests/native/archiver/hostile_archives.h"

#include <algorithm>
#include <stdexcept>

#include "platform/archiver/core/crc32.h"

extern "C" {
#include "LzmaEnc.h"
}

namespace sevenzip_test {
namespace {

void* Allocate(void*, size_t size) { return ::operator new(size); }
void Free(void*, void* address) { ::operator delete(address); }
ISzAlloc g_allocator = {Allocate, Free};

// The start of a plain header whose one pack stream holds `pack_size` bytes.
HeaderWriter OnePackStream(std::uint64_t pack_size) {
  HeaderWriter h;
  h.Byte(0x01).Byte(0x04).Byte(0x06).Number(0).Number(1).Byte(0x09).Number(pack_size).Byte(0x00);
  return h;
}

// `folders` folders of one Copy coder each, over a single pack stream.
Bytes ManyFolders(std::uint64_t folders) {
  HeaderWriter h = OnePackStream(5);
  h.Byte(0x07).Byte(0x0B).Number(folders).Byte(0x00).Repeat({0x01, 0x01, 0x00}, folders);
  h.Byte(0x0C).Repeat({0x05}, folders).Byte(0x00).Byte(0x00);
  h.Byte(0x05).Number(1).Byte(0x11).Number(5).Byte(0x00).Raw({'a', 0, 0, 0}).Byte(0x00).Byte(0x00);
  return h.bytes;
}

// `folders` folders, each a chain of 32 Copy coders bound one into the next.
Bytes FoldersOfChainedCoders(std::uint64_t folders) {
  HeaderWriter folder;
  folder.Number(32).Repeat({0x01, 0x00}, 32);
  for (int i = 0; i + 1 < 32; ++i) folder.Number(i).Number(i + 1);
  HeaderWriter h = OnePackStream(5);
  h.Byte(0x07).Byte(0x0B).Number(folders).Byte(0x00).Repeat(folder.bytes, folders);
  h.Byte(0x0C).Repeat({0x05}, folders * 32).Byte(0x00).Byte(0x00).Byte(0x00);
  return h.bytes;
}

Bytes ManyPackStreams(std::uint64_t count) {
  HeaderWriter h;
  h.Byte(0x01).Byte(0x04).Byte(0x06).Number(0).Number(count).Byte(0x09).Repeat({0x00}, count);
  h.Byte(0x00).Byte(0x00).Byte(0x00);
  return h.bytes;
}

// `entries` entries without names, all empty folders.
Bytes NamelessEntries(std::uint64_t entries) {
  HeaderWriter h;
  h.Byte(0x01).Byte(0x05).Number(entries);
  h.Byte(0x0E).Number((entries + 7) / 8).Repeat({0xFF}, (entries + 7) / 8);
  h.Byte(0x00).Byte(0x00);
  return h.bytes;
}

// One folder of 32 coders with 8-byte method IDs, so its method text is long, split
// into `entries` empty streams: every entry gets its own copy of that text.
Bytes LongMethodTextInEveryEntry(std::uint64_t entries) {
  HeaderWriter h = OnePackStream(5);
  h.Byte(0x07).Byte(0x0B).Number(1).Byte(0x00).Number(32);
  h.Repeat({0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 32);
  for (int i = 0; i + 1 < 32; ++i) h.Number(i).Number(i + 1);
  h.Byte(0x0C).Repeat({0x00}, 32).Byte(0x00);
  h.Byte(0x08).Byte(0x0D).Number(entries).Byte(0x09).Repeat({0x00}, entries - 1).Byte(0x00).Byte(0x00);
  h.Byte(0x05).Number(entries).Byte(0x00).Byte(0x00);
  return h.bytes;
}

// One folder of 32 LZMA coders in a chain, each with a 1.5 GiB dictionary and as
// much output: each alone is within reason, together they are not.
Bytes ChainedLargeDictionaries() {
  HeaderWriter h = OnePackStream(5);
  h.Byte(0x07).Byte(0x0B).Number(1).Byte(0x00).Number(32);
  h.Repeat({0x23, 0x03, 0x01, 0x01, 0x05, 0x5D, 0x00, 0x00, 0x00, 0x60}, 32);
  for (int i = 0; i + 1 < 32; ++i) h.Number(i).Number(i + 1);
  h.Byte(0x0C);
  for (int i = 0; i < 32; ++i) h.Number(0x60000000);
  h.Byte(0x00).Byte(0x00);
  h.Byte(0x05).Number(1).Byte(0x11).Number(5).Byte(0x00).Raw({'a', 0, 0, 0}).Byte(0x00).Byte(0x00);
  return h.bytes;
}

}  // namespace

HeaderWriter& HeaderWriter::Byte(std::uint8_t b) {
  bytes.push_back(b);
  return *this;
}

HeaderWriter& HeaderWriter::Number(std::uint64_t value) {
  int extra = 0;
  while (extra < 8 && value >= (std::uint64_t(1) << (7 * (extra + 1)))) ++extra;
  std::uint8_t first = static_cast<std::uint8_t>(0xFF00 >> extra);
  if (extra < 8) first |= static_cast<std::uint8_t>(value >> (8 * extra));
  bytes.push_back(first);
  for (int i = 0; i < extra; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return *this;
}

HeaderWriter& HeaderWriter::Le(std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return *this;
}

HeaderWriter& HeaderWriter::Raw(const Bytes& data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return *this;
}

HeaderWriter& HeaderWriter::Repeat(const Bytes& data, std::uint64_t times) {
  // By doubling: tens of millions of copies one at a time are slow in a debug build.
  const std::size_t start = bytes.size();
  const std::size_t total = static_cast<std::size_t>(data.size() * times);
  bytes.resize(start + total);
  if (total == 0) return *this;
  std::copy(data.begin(), data.end(), bytes.begin() + start);
  for (std::size_t done = data.size(); done < total;) {
    const std::size_t step = std::min(done, total - done);
    std::copy_n(bytes.begin() + start, step, bytes.begin() + start + done);
    done += step;
  }
  return *this;
}

Bytes WrapArchive(const Bytes& packed, const Bytes& header) {
  HeaderWriter start;
  start.Le(packed.size(), 8).Le(header.size(), 8).Le(sevenzip::Crc32_Update(0, header.data(), header.size()), 4);
  HeaderWriter archive;
  archive.Raw({'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4})
      .Le(sevenzip::Crc32_Update(0, start.bytes.data(), start.bytes.size()), 4)
      .Raw(start.bytes)
      .Raw(packed)
      .Raw(header);
  return archive.bytes;
}

Bytes WrapPackedHeader(const Bytes& header) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  // Fast settings: the headers are long runs of one pattern, which any match finds.
  props.level = 0;
  props.dictSize = 1u << 16;
  props.fb = 273;
  props.btMode = 0;
  props.mc = 4;
  Bytes packed(header.size() / 8 + (1u << 16));
  SizeT packed_size = packed.size();
  Byte encoded_props[LZMA_PROPS_SIZE];
  SizeT props_size = LZMA_PROPS_SIZE;
  if (LzmaEncode(packed.data(), &packed_size, header.data(), header.size(), &props, encoded_props, &props_size, 0,
                 nullptr, &g_allocator, &g_allocator) != SZ_OK) {
    throw std::runtime_error("the header cannot be packed");
  }
  packed.resize(packed_size);
  HeaderWriter h;
  h.Byte(0x17).Byte(0x06).Number(0).Number(1).Byte(0x09).Number(packed.size()).Byte(0x00);
  h.Byte(0x07).Byte(0x0B).Number(1).Byte(0x00).Number(1).Byte(0x23).Raw({0x03, 0x01, 0x01});
  h.Number(LZMA_PROPS_SIZE).Raw(Bytes(encoded_props, encoded_props + LZMA_PROPS_SIZE));
  h.Byte(0x0C).Number(header.size());
  h.Byte(0x0A).Byte(0x01).Le(sevenzip::Crc32_Update(0, header.data(), header.size()), 4);
  h.Byte(0x00).Byte(0x00);
  return WrapArchive(packed, h.bytes);
}

std::vector<HostileArchive> HostileArchives() {
  std::vector<HostileArchive> cases;
  auto packed = [&](const char* what, const Bytes& header) {
    cases.push_back({what, WrapPackedHeader(header), header.size(), true});
  };
  packed("12 million folders", ManyFolders(12000000));
  packed("400,000 folders of 32 coders", FoldersOfChainedCoders(400000));
  packed("40 million pack streams", ManyPackStreams(40000000));
  packed("4 million nameless entries", NamelessEntries(4u << 20));
  packed("a long method text in each of a million entries", LongMethodTextInEveryEntry(1u << 20));
  const Bytes chain = ChainedLargeDictionaries();
  cases.push_back({"32 chained LZMA coders of 1.5 GiB dictionaries", WrapArchive({'h', 'e', 'l', 'l', 'o'}, chain),
                   chain.size(), false});
  return cases;
}

}  // namespace sevenzip_test
