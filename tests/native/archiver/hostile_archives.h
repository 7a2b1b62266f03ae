// Small archives whose headers claim far more than they hold: many folders, coders,
// pack streams or entries, or a folder whose coders together want gigabytes. Made
// while the tests (and the benchmark that times them) run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sevenzip_test {

using Bytes = std::vector<std::uint8_t>;

// Writes header fields: bytes, 7z numbers, little-endian integers.
class HeaderWriter {
 public:
  HeaderWriter& Byte(std::uint8_t b);
  HeaderWriter& Number(std::uint64_t value);
  HeaderWriter& Le(std::uint64_t value, int size);
  HeaderWriter& Raw(const Bytes& data);
  HeaderWriter& Repeat(const Bytes& data, std::uint64_t times);
  Bytes bytes;
};

// An archive: the start header, `packed`, then `header` as it is.
Bytes WrapArchive(const Bytes& packed, const Bytes& header);
// An archive whose header is `header` packed with LZMA behind an encoded header.
Bytes WrapPackedHeader(const Bytes& header);

struct HostileArchive {
  std::string what;
  Bytes archive;
  std::uint64_t header_bytes;  // the header once decoded
  bool fails_at_open;          // else the archive opens and its extraction fails
};

// One of each kind of claim the reader must refuse before it allocates for it.
std::vector<HostileArchive> HostileArchives();

}  // namespace sevenzip_test
