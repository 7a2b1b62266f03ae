// Reading the archive headers: the signature header, packed (encoded) headers, the
// streams info (pack streams, folders, substreams) and the files info. Every count and
// size is checked against the bytes that hold it, the source size and the limits
// before anything is allocated for it; what the counts make the reader hold is
// charged against Limits::max_header_memory as it is read.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/archiver/core/archive.h"
#include "platform/archiver/core/crc32.h"
#include "platform/archiver/core/folder.h"

namespace sevenzip {
namespace {

constexpr std::uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr std::size_t kSignatureHeaderSize = 32;
constexpr int kMaxHeaderNesting = 4;
// What one heap block costs beyond its bytes (the allocator's own bookkeeping).
constexpr std::uint64_t kBlockCost = 32;

enum PropertyId : std::uint8_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kArchiveProperties = 0x02,
  kAdditionalStreamsInfo = 0x03,
  kMainStreamsInfo = 0x04,
  kFilesInfo = 0x05,
  kPackInfo = 0x06,
  kUnpackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kCrc = 0x0A,
  kFolder = 0x0B,
  kCodersUnpackSize = 0x0C,
  kNumUnpackStream = 0x0D,
  kEmptyStream = 0x0E,
  kEmptyFile = 0x0F,
  kAnti = 0x10,
  kName = 0x11,
  kLastWriteTime = 0x14,
  kWinAttributes = 0x15,
  kEncodedHeader = 0x17,
};

std::uint32_t LoadLe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint64_t LoadLe64(const std::uint8_t* p) {
  return std::uint64_t(LoadLe32(p)) | std::uint64_t(LoadLe32(p + 4)) << 32;
}

// Bounds-checked reading of header bytes; running past the end means the header is
// malformed (it was read whole and its CRC matched, so nothing is missing).
class HeaderReader {
 public:
  HeaderReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Remaining() const { return size_ - position_; }

  Result Byte(std::uint8_t* value) {
    if (position_ >= size_) return Result::ErrorFormat;
    *value = data_[position_++];
    return Result::Ok;
  }

  // The 7z variable-length number: the leading one bits of the first byte tell how
  // many little-endian bytes follow.
  Result Number(std::uint64_t* value) {
    std::uint8_t first = 0;
    SEVENZIP_TRY(Byte(&first));
    std::uint8_t mask = 0x80;
    std::uint64_t result = 0;
    for (int i = 0; i < 8; ++i) {
      if ((first & mask) == 0) {
        std::uint64_t high = first & (mask - 1u);
        *value = result + (high << (8 * i));
        return Result::Ok;
      }
      std::uint8_t next = 0;
      SEVENZIP_TRY(Byte(&next));
      result |= std::uint64_t(next) << (8 * i);
      mask >>= 1;
    }
    *value = result;
    return Result::Ok;
  }

  // A number that counts items of at least `min_bytes_each` bytes still to come.
  Result Count(std::uint64_t* value, std::size_t min_bytes_each) {
    SEVENZIP_TRY(Number(value));
    if (*value > Remaining() / min_bytes_each) return Result::ErrorFormat;
    return Result::Ok;
  }

  Result UInt32(std::uint32_t* value) {
    if (Remaining() < 4) return Result::ErrorFormat;
    *value = LoadLe32(data_ + position_);
    position_ += 4;
    return Result::Ok;
  }

  Result UInt64(std::uint64_t* value) {
    if (Remaining() < 8) return Result::ErrorFormat;
    *value = LoadLe64(data_ + position_);
    position_ += 8;
    return Result::Ok;
  }

  Result Bytes(std::uint64_t size, const std::uint8_t** bytes) {
    if (size > Remaining()) return Result::ErrorFormat;
    *bytes = data_ + position_;
    position_ += static_cast<std::size_t>(size);
    return Result::Ok;
  }

  Result Skip(std::uint64_t size) {
    const std::uint8_t* ignored = nullptr;
    return Bytes(size, &ignored);
  }

  Result Bits(std::uint64_t count, std::vector<bool>* bits) {
    if (count > std::uint64_t(Remaining()) * 8) return Result::ErrorFormat;
    bits->assign(static_cast<std::size_t>(count), false);
    std::uint8_t byte = 0;
    for (std::size_t i = 0; i < bits->size(); ++i) {
      if (i % 8 == 0) SEVENZIP_TRY(Byte(&byte));
      (*bits)[i] = (byte & (0x80 >> (i % 8))) != 0;
    }
    return Result::Ok;
  }

  // "All defined" byte, else one bit per item. `count` is one the caller has already
  // bounded (items it holds), as "all defined" takes no bytes to claim.
  Result DefinedBits(std::uint64_t count, std::vector<bool>* bits) {
    std::uint8_t all_defined = 0;
    SEVENZIP_TRY(Byte(&all_defined));
    if (all_defined == 0) return Bits(count, bits);
    bits->assign(static_cast<std::size_t>(count), true);
    return Result::Ok;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

struct Digests {
  std::vector<bool> defined;
  std::vector<std::uint32_t> crcs;  // one per item, 0 where not defined
};

Result ReadDigests(HeaderReader& reader, std::uint64_t count, Digests* digests) {
  SEVENZIP_TRY(reader.DefinedBits(count, &digests->defined));
  std::size_t defined = std::count(digests->defined.begin(), digests->defined.end(), true);
  if (defined > reader.Remaining() / 4) return Result::ErrorFormat;
  digests->crcs.assign(digests->defined.size(), 0);
  for (std::size_t i = 0; i < digests->defined.size(); ++i)
    if (digests->defined[i]) SEVENZIP_TRY(reader.UInt32(&digests->crcs[i]));
  return Result::Ok;
}

struct Substream {
  std::uint64_t size = 0;
  bool has_crc = false;
  std::uint32_t crc = 0;
};

// What a streams info section describes.
struct StreamsInfo {
  std::uint64_t pack_position = 0;
  std::vector<std::uint64_t> pack_sizes;
  std::vector<Folder> folders;
  std::vector<Substream> substreams;  // in folder order
};

// What each item of the headers costs against max_header_memory. Fixed numbers, the
// same in 32- and 64-bit builds so that both accept the same archives, and no
// smaller than what either build really holds for the item.
constexpr std::uint64_t kCrcCost = 5;          // its value and its bit
constexpr std::uint64_t kPackStreamCost = 24;  // its size here, its offset and size in the state
constexpr std::uint64_t kPackedInputCost = 8;
// A coder, its bind pair, its unpack size and its place in the method text.
constexpr std::uint64_t kCoderCost = 96;
// A folder, its four lists, its stream when no substreams are listed, its method text.
constexpr std::uint64_t kFolderCost = 192 + 5 * kBlockCost + 32;
constexpr std::uint64_t kSubstreamCost = 16;
// An entry, the decoder's copy of it, its method text and its flag bits.
constexpr std::uint64_t kEntryCost = 224;
static_assert(sizeof(CoderInfo) + sizeof(BindPair) + sizeof(std::uint64_t) + 16 <= kCoderCost, "coder cost");
static_assert(sizeof(Folder) + sizeof(Substream) <= 192, "folder cost");
static_assert(sizeof(Substream) <= kSubstreamCost, "substream cost");
static_assert(sizeof(std::size_t) <= kPackedInputCost, "packed input cost");
static_assert(sizeof(Entry) + sizeof(Archive::State::Item) + kBlockCost + 1 <= kEntryCost, "entry cost");

class Parser {
 public:
  Parser(Source& source, const Limits& limits, std::string* error_text)
      : source_(source), limits_(limits), error_text_(*error_text) {}

  Result Fail(Result result, const std::string& text) {
    if (error_text_.empty()) error_text_ = text;
    return result;
  }

  Result Format(Result result, const char* where) {
    if (result == Result::ErrorFormat) return Fail(result, std::string("malformed header: ") + where);
    return result;
  }

  // Counts `count` items of `each` bytes against the memory the headers may take.
  Result Charge(std::uint64_t count, std::uint64_t each, const char* what) {
    const std::uint64_t left = limits_.max_header_memory - std::min(charged_, limits_.max_header_memory);
    if (each != 0 && count > left / each)
      return Fail(Result::ErrorMemory, std::string("the headers describe more ") + what +
                                           " than the memory limit allows");
    charged_ += count * each;
    return Result::Ok;
  }

  Result ReadChargedDigests(HeaderReader& reader, std::uint64_t count, Digests* digests) {
    SEVENZIP_TRY(Charge(count, kCrcCost, "CRCs"));
    return ReadDigests(reader, count, digests);
  }

  Result ReadPackInfo(HeaderReader& reader, StreamsInfo* info) {
    SEVENZIP_TRY(reader.Number(&info->pack_position));
    std::uint64_t count = 0;
    SEVENZIP_TRY(reader.Count(&count, 1));
    SEVENZIP_TRY(Charge(count, kPackStreamCost, "pack streams"));
    bool have_sizes = false;
    for (;;) {
      std::uint8_t id = 0;
      SEVENZIP_TRY(reader.Byte(&id));
      if (id == kEnd) break;
      if (id == kSize) {
        info->pack_sizes.resize(static_cast<std::size_t>(count));
        for (auto& size : info->pack_sizes) SEVENZIP_TRY(reader.Number(&size));
        have_sizes = true;
      } else if (id == kCrc) {
        Digests ignored;  // pack stream CRCs: the unpacked CRCs check the same bytes
        SEVENZIP_TRY(ReadChargedDigests(reader, count, &ignored));
      } else {
        return Result::ErrorFormat;
      }
    }
    if (!have_sizes && count != 0) return Result::ErrorFormat;
    return Result::Ok;
  }

  Result ReadFolder(HeaderReader& reader, Folder* folder) {
    std::uint64_t num_coders = 0;
    SEVENZIP_TRY(reader.Number(&num_coders));
    if (num_coders == 0 || num_coders > kMaxCoders) return Result::ErrorFormat;
    SEVENZIP_TRY(Charge(num_coders, kCoderCost, "coders"));
    folder->coders.resize(static_cast<std::size_t>(num_coders));
    std::size_t total_inputs = 0;
    for (auto& coder : folder->coders) {
      std::uint8_t flags = 0;
      SEVENZIP_TRY(reader.Byte(&flags));
      if (flags & 0xC0) return Fail(Result::ErrorUnsupported, "alternative coder methods");
      coder.id_size = flags & 0x0F;
      if (coder.id_size > 8) return Result::ErrorFormat;
      const std::uint8_t* id = nullptr;
      SEVENZIP_TRY(reader.Bytes(coder.id_size, &id));
      for (std::size_t i = 0; i < coder.id_size; ++i) coder.method_id = coder.method_id << 8 | id[i];
      if (flags & 0x10) {
        std::uint64_t inputs = 0, outputs = 0;
        SEVENZIP_TRY(reader.Number(&inputs));
        SEVENZIP_TRY(reader.Number(&outputs));
        if (inputs == 0 || inputs > kMaxCoderStreams) return Result::ErrorFormat;
        if (outputs != 1) return Fail(Result::ErrorUnsupported, "coder with several outputs");
        coder.in_streams = static_cast<std::size_t>(inputs);
      }
      if (flags & 0x20) {
        std::uint64_t size = 0;
        const std::uint8_t* properties = nullptr;
        SEVENZIP_TRY(reader.Number(&size));
        SEVENZIP_TRY(reader.Bytes(size, &properties));
        SEVENZIP_TRY(Charge(1, size + kBlockCost, "coder properties"));
        coder.properties.assign(properties, properties + size);
      }
      total_inputs += coder.in_streams;
    }
    if (total_inputs > kMaxCoderStreams * 2) return Result::ErrorFormat;

    std::vector<bool> input_bound(total_inputs, false), output_bound(folder->coders.size(), false);
    folder->bind_pairs.resize(folder->coders.size() - 1);
    for (auto& pair : folder->bind_pairs) {
      std::uint64_t in = 0, out = 0;
      SEVENZIP_TRY(reader.Number(&in));
      SEVENZIP_TRY(reader.Number(&out));
      if (in >= total_inputs || out >= folder->coders.size()) return Result::ErrorFormat;
      if (input_bound[in] || output_bound[out]) return Result::ErrorFormat;
      input_bound[in] = output_bound[out] = true;
      pair.in_index = static_cast<std::size_t>(in);
      pair.out_index = static_cast<std::size_t>(out);
    }
    folder->main_output = std::find(output_bound.begin(), output_bound.end(), false) - output_bound.begin();

    std::size_t num_packed = total_inputs - folder->bind_pairs.size();
    SEVENZIP_TRY(Charge(num_packed, kPackedInputCost, "pack streams"));
    if (num_packed == 1) {
      auto free_input = std::find(input_bound.begin(), input_bound.end(), false);
      folder->packed_inputs.push_back(free_input - input_bound.begin());
    } else {
      for (std::size_t i = 0; i < num_packed; ++i) {
        std::uint64_t in = 0;
        SEVENZIP_TRY(reader.Number(&in));
        if (in >= total_inputs || input_bound[in]) return Result::ErrorFormat;
        input_bound[in] = true;
        folder->packed_inputs.push_back(static_cast<std::size_t>(in));
      }
    }
    return Result::Ok;
  }

  Result ReadUnpackInfo(HeaderReader& reader, StreamsInfo* info) {
    std::uint8_t id = 0;
    SEVENZIP_TRY(reader.Byte(&id));
    if (id != kFolder) return Result::ErrorFormat;
    std::uint64_t count = 0;
    SEVENZIP_TRY(reader.Count(&count, 2));
    std::uint8_t external = 0;
    SEVENZIP_TRY(reader.Byte(&external));
    if (external != 0) return Fail(Result::ErrorUnsupported, "folders stored outside the header");
    SEVENZIP_TRY(Charge(count, kFolderCost, "folders"));
    info->folders.resize(static_cast<std::size_t>(count));
    for (auto& folder : info->folders) SEVENZIP_TRY(ReadFolder(reader, &folder));

    SEVENZIP_TRY(reader.Byte(&id));
    if (id != kCodersUnpackSize) return Result::ErrorFormat;
    for (auto& folder : info->folders) {
      folder.unpack_sizes.resize(folder.coders.size());
      for (auto& size : folder.unpack_sizes) SEVENZIP_TRY(reader.Number(&size));
    }
    for (;;) {
      SEVENZIP_TRY(reader.Byte(&id));
      if (id == kEnd) break;
      if (id != kCrc) return Result::ErrorFormat;
      Digests digests;
      SEVENZIP_TRY(ReadChargedDigests(reader, count, &digests));
      for (std::size_t i = 0; i < info->folders.size(); ++i) {
        info->folders[i].has_crc = digests.defined[i];
        info->folders[i].crc = digests.crcs[i];
      }
    }
    return Result::Ok;
  }

  Result ReadSubStreamsInfo(HeaderReader& reader, StreamsInfo* info) {
    std::uint8_t id = 0;
    SEVENZIP_TRY(reader.Byte(&id));
    if (id == kNumUnpackStream) {
      std::uint64_t total = 0;
      for (auto& folder : info->folders) {
        SEVENZIP_TRY(reader.Number(&folder.num_substreams));
        if (folder.num_substreams > limits_.max_entries - total)
          return Fail(Result::ErrorMemory, "more streams than the entry limit");
        total += folder.num_substreams;
      }
      SEVENZIP_TRY(Charge(total, kSubstreamCost, "streams"));
      info->substreams.reserve(static_cast<std::size_t>(total));
      SEVENZIP_TRY(reader.Byte(&id));
    }
    for (auto& folder : info->folders) {
      if (folder.num_substreams == 0) continue;
      // Every size but the last is stored; the last is what the folder has left.
      if (folder.num_substreams > 1 && id != kSize) return Result::ErrorFormat;
      if (folder.num_substreams - 1 > reader.Remaining()) return Result::ErrorFormat;
      std::uint64_t left = folder.UnpackSize();
      for (std::uint64_t i = 1; i < folder.num_substreams; ++i) {
        Substream substream;
        SEVENZIP_TRY(reader.Number(&substream.size));
        if (substream.size > left) return Result::ErrorFormat;
        left -= substream.size;
        info->substreams.push_back(substream);
      }
      Substream last;
      last.size = left;
      info->substreams.push_back(last);
    }
    if (id == kSize) SEVENZIP_TRY(reader.Byte(&id));

    // Streams alone in a folder with a folder CRC take that CRC; the others are listed.
    std::size_t unknown = 0;
    for (const auto& folder : info->folders)
      if (!(folder.num_substreams == 1 && folder.has_crc)) unknown += folder.num_substreams;
    Digests digests;
    for (;;) {
      if (id == kEnd) break;
      if (id != kCrc) return Result::ErrorFormat;
      SEVENZIP_TRY(ReadChargedDigests(reader, unknown, &digests));
      SEVENZIP_TRY(reader.Byte(&id));
    }
    std::size_t stream = 0, listed = 0;
    for (const auto& folder : info->folders) {
      if (folder.num_substreams == 1 && folder.has_crc) {
        info->substreams[stream].has_crc = true;
        info->substreams[stream].crc = folder.crc;
        ++stream;
        continue;
      }
      for (std::uint64_t i = 0; i < folder.num_substreams; ++i, ++stream, ++listed) {
        if (listed < digests.defined.size() && digests.defined[listed]) {
          info->substreams[stream].has_crc = true;
          info->substreams[stream].crc = digests.crcs[listed];
        }
      }
    }
    return Result::Ok;
  }

  Result ReadStreamsInfo(HeaderReader& reader, StreamsInfo* info) {
    std::uint8_t id = 0;
    SEVENZIP_TRY(reader.Byte(&id));
    if (id == kPackInfo) {
      SEVENZIP_TRY(Format(ReadPackInfo(reader, info), "pack info"));
      SEVENZIP_TRY(reader.Byte(&id));
    }
    if (id == kUnpackInfo) {
      SEVENZIP_TRY(Format(ReadUnpackInfo(reader, info), "folders"));
      SEVENZIP_TRY(reader.Byte(&id));
    }
    bool have_substreams = false;
    if (id == kSubStreamsInfo) {
      SEVENZIP_TRY(Format(ReadSubStreamsInfo(reader, info), "substreams"));
      have_substreams = true;
      SEVENZIP_TRY(reader.Byte(&id));
    }
    if (id != kEnd) return Format(Result::ErrorFormat, "streams info");
    if (!have_substreams) {
      for (const auto& folder : info->folders) {
        Substream substream;
        substream.size = folder.UnpackSize();
        substream.has_crc = folder.has_crc;
        substream.crc = folder.crc;
        info->substreams.push_back(substream);
      }
    }
    std::size_t next_pack = 0;
    for (auto& folder : info->folders) {
      folder.first_pack_stream = next_pack;
      next_pack += folder.packed_inputs.size();
    }
    if (next_pack > info->pack_sizes.size())
      return Fail(Result::ErrorFormat, "malformed header: folders use more pack streams than stored");
    return Result::Ok;
  }

  // Absolute offsets of the pack streams, each checked to lie inside the source.
  Result PlacePackStreams(const StreamsInfo& info, Archive::State* state) {
    std::uint64_t source_size = source_.Size();
    std::uint64_t offset = kSignatureHeaderSize;
    if (info.pack_position > source_size - offset)
      return Fail(Result::ErrorTruncated, "packed data lies beyond the end of the archive");
    offset += info.pack_position;
    state->pack_offsets.reserve(info.pack_sizes.size());
    state->pack_sizes.reserve(info.pack_sizes.size());
    for (auto size : info.pack_sizes) {
      if (size > source_size - offset)
        return Fail(Result::ErrorTruncated, "packed data lies beyond the end of the archive");
      state->pack_offsets.push_back(offset);
      state->pack_sizes.push_back(size);
      offset += size;
    }
    return Result::Ok;
  }

  // Decodes the first folder of an encoded header into `header`.
  Result DecodeHeader(const StreamsInfo& info, std::vector<std::uint8_t>* header) {
    if (info.folders.empty()) return Fail(Result::ErrorFormat, "malformed header: encoded header without data");
    Archive::State state;
    SEVENZIP_TRY(PlacePackStreams(info, &state));
    const Folder& folder = info.folders[0];
    if (folder.UnpackSize() > limits_.max_header_size)
      return Fail(Result::ErrorMemory, "header of " + std::to_string(folder.UnpackSize()) +
                                           " bytes is beyond the limit");
    std::unique_ptr<InStream> stream;
    SEVENZIP_TRY(Folder_CreateStream(folder, state.pack_offsets, state.pack_sizes, source_, limits_,
                                     &stream, &error_text_));
    // Grow with the data actually decoded, not with the size the header claims.
    header->clear();
    std::size_t size = static_cast<std::size_t>(folder.UnpackSize());
    std::size_t done = 0;
    while (done < size) {
      std::size_t step = std::min<std::size_t>(size - done, 1u << 20);
      header->resize(done + step);
      Result result = InStream_ReadFull(*stream, header->data() + done, step);
      if (result != Result::Ok) return Fail(result, "the packed header cannot be decoded");
      done += step;
    }
    if (folder.has_crc && Crc32_Update(0, header->data(), header->size()) != folder.crc)
      return Fail(Result::ErrorCrc, "CRC error in the packed header");
    return Result::Ok;
  }

  Result SkipArchiveProperties(HeaderReader& reader) {
    for (;;) {
      std::uint8_t id = 0;
      SEVENZIP_TRY(reader.Byte(&id));
      if (id == kEnd) return Result::Ok;
      std::uint64_t size = 0;
      SEVENZIP_TRY(reader.Number(&size));
      SEVENZIP_TRY(reader.Skip(size));
    }
  }

  Result ReadNames(HeaderReader& reader, std::vector<Entry>* entries) {
    std::uint8_t external = 0;
    SEVENZIP_TRY(reader.Byte(&external));
    if (external != 0) return Fail(Result::ErrorUnsupported, "names stored outside the header");
    const std::uint8_t* bytes = nullptr;
    std::size_t size = reader.Remaining();
    // The names' characters, and a heap block for each name too long to sit inside
    // its string.
    SEVENZIP_TRY(Charge(1, size, "names"));
    SEVENZIP_TRY(Charge(entries->size(), kBlockCost, "names"));
    SEVENZIP_TRY(reader.Bytes(size, &bytes));
    std::size_t position = 0;
    for (auto& entry : *entries) {
      entry.name.clear();
      for (;;) {
        if (size - position < 2) return Result::ErrorFormat;
        char16_t unit = char16_t(bytes[position] | bytes[position + 1] << 8);
        position += 2;
        if (unit == 0) break;
        entry.name.push_back(unit);
      }
    }
    return Result::Ok;
  }

  // Modification times (FILETIME) or attributes, for the entries marked as having one.
  Result ReadTimesOrAttributes(HeaderReader& property, std::uint8_t id, std::vector<Entry>* entries) {
    std::vector<bool> defined;
    SEVENZIP_TRY(property.DefinedBits(entries->size(), &defined));
    std::uint8_t external = 0;
    SEVENZIP_TRY(property.Byte(&external));
    if (external != 0) return Fail(Result::ErrorUnsupported, "file properties stored outside the header");
    for (std::size_t i = 0; i < entries->size(); ++i) {
      if (!defined[i]) continue;
      Entry& entry = (*entries)[i];
      if (id == kLastWriteTime) {
        SEVENZIP_TRY(property.UInt64(&entry.mtime));
        entry.has_mtime = true;
      } else {
        SEVENZIP_TRY(property.UInt32(&entry.attributes));
        entry.has_attributes = true;
      }
    }
    return Result::Ok;
  }

  Result ReadFilesInfo(HeaderReader& reader, const StreamsInfo& streams, std::vector<Entry>* entries) {
    std::uint64_t count = 0;
    SEVENZIP_TRY(reader.Number(&count));
    if (count > limits_.max_entries) return Fail(Result::ErrorMemory, "more entries than the limit");
    // An entry with a stream costs the header nothing here; one without costs a bit.
    if (count > streams.substreams.size() + std::uint64_t(reader.Remaining()) * 8)
      return Result::ErrorFormat;
    SEVENZIP_TRY(Charge(count, kEntryCost, "entries"));
    entries->resize(static_cast<std::size_t>(count));
    std::vector<bool> empty_stream(entries->size(), false), empty_file, anti;
    std::size_t num_empty = 0;
    for (;;) {
      std::uint8_t id = 0;
      SEVENZIP_TRY(reader.Byte(&id));
      if (id == kEnd) break;
      std::uint64_t size = 0;
      const std::uint8_t* data = nullptr;
      SEVENZIP_TRY(reader.Number(&size));
      SEVENZIP_TRY(reader.Bytes(size, &data));
      HeaderReader property(data, static_cast<std::size_t>(size));
      switch (id) {
        case kEmptyStream:
          SEVENZIP_TRY(property.Bits(count, &empty_stream));
          num_empty = std::count(empty_stream.begin(), empty_stream.end(), true);
          break;
        case kEmptyFile:
          SEVENZIP_TRY(property.Bits(num_empty, &empty_file));
          break;
        case kAnti:
          SEVENZIP_TRY(property.Bits(num_empty, &anti));
          break;
        case kName:
          SEVENZIP_TRY(ReadNames(property, entries));
          break;
        case kLastWriteTime:
        case kWinAttributes:
          SEVENZIP_TRY(ReadTimesOrAttributes(property, id, entries));
          break;
        default:  // other times, padding, start positions: nothing this reader uses
          break;
      }
    }
    return AssignStreams(streams, empty_stream, empty_file, anti, entries);
  }

  // Entries with data take the substreams in order; the rest are directories, empty
  // files or anti items.
  Result AssignStreams(const StreamsInfo& streams, const std::vector<bool>& empty_stream,
                       const std::vector<bool>& empty_file, const std::vector<bool>& anti,
                       std::vector<Entry>* entries) {
    // Texts longer than a string holds in place take a heap block for each copy.
    auto text_cost = [](const std::string& text) { return text.size() < 16 ? 0 : text.size() + kBlockCost; };
    std::vector<std::string> methods;
    methods.reserve(streams.folders.size());
    for (const auto& folder : streams.folders) {
      methods.push_back(Folder_MethodText(folder));
      SEVENZIP_TRY(Charge(1, text_cost(methods.back()), "coders"));
    }
    std::size_t folder = 0, in_folder = 0, substream = 0, empty = 0;
    for (std::size_t i = 0; i < entries->size(); ++i) {
      Entry& entry = (*entries)[i];
      if (empty_stream[i]) {
        entry.is_directory = !(empty < empty_file.size() && empty_file[empty]);
        entry.is_anti = empty < anti.size() && anti[empty];
        ++empty;
        continue;
      }
      while (folder < streams.folders.size() && in_folder == streams.folders[folder].num_substreams) {
        ++folder;
        in_folder = 0;
      }
      if (folder == streams.folders.size())
        return Fail(Result::ErrorFormat, "malformed header: more files with data than streams");
      const Substream& data = streams.substreams[substream];
      const Folder& owner = streams.folders[folder];
      entry.has_stream = true;
      entry.folder = static_cast<int>(folder);
      entry.size = data.size;
      entry.has_crc = data.has_crc;
      entry.crc = data.crc;
      SEVENZIP_TRY(Charge(1, text_cost(methods[folder]), "coders"));
      entry.method = methods[folder];
      std::uint64_t packed = 0;
      for (std::size_t k = 0; k < owner.packed_inputs.size(); ++k)
        packed += streams.pack_sizes[owner.first_pack_stream + k];
      entry.packed_size = owner.UnpackSize() == 0
                              ? 0
                              : static_cast<std::uint64_t>(static_cast<long double>(packed) * data.size /
                                                           owner.UnpackSize());
      ++in_folder;
      ++substream;
    }
    if (substream != streams.substreams.size())
      return Fail(Result::ErrorFormat, "malformed header: fewer files with data than streams");
    return Result::Ok;
  }

  Result ReadHeader(HeaderReader& reader, Archive& archive) {
    std::uint8_t id = 0;
    SEVENZIP_TRY(reader.Byte(&id));
    if (id == kArchiveProperties) {
      SEVENZIP_TRY(Format(SkipArchiveProperties(reader), "archive properties"));
      SEVENZIP_TRY(reader.Byte(&id));
    }
    if (id == kAdditionalStreamsInfo) return Fail(Result::ErrorUnsupported, "additional header streams");
    StreamsInfo streams;
    if (id == kMainStreamsInfo) {
      SEVENZIP_TRY(ReadStreamsInfo(reader, &streams));
      SEVENZIP_TRY(reader.Byte(&id));
    }
    if (id == kFilesInfo) {
      SEVENZIP_TRY(Format(ReadFilesInfo(reader, streams, &archive.entries), "files"));
      SEVENZIP_TRY(reader.Byte(&id));
    } else if (!streams.substreams.empty()) {
      return Fail(Result::ErrorFormat, "malformed header: data without files");
    }
    if (id != kEnd) return Format(Result::ErrorFormat, "header end");
    archive.state->items.reserve(archive.entries.size());
    for (const auto& entry : archive.entries) {
      Archive::State::Item item;
      item.has_stream = entry.has_stream;
      item.folder = entry.has_stream ? static_cast<std::size_t>(entry.folder) : 0;
      item.size = entry.size;
      item.has_crc = entry.has_crc;
      item.crc = entry.crc;
      archive.state->items.push_back(item);
    }
    SEVENZIP_TRY(PlacePackStreams(streams, archive.state));
    archive.state->folders = std::move(streams.folders);
    return Result::Ok;
  }

  Result ReadSignatureHeader(std::uint64_t* header_offset, std::uint64_t* header_size,
                             std::uint32_t* header_crc) {
    std::uint64_t size = source_.Size();
    std::uint8_t start[kSignatureHeaderSize] = {};
    std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof start));
    if (have != 0 && source_.ReadAt(0, start, have) != Result::Ok)
      return Fail(Result::ErrorRead, "the archive cannot be read");
    if (std::memcmp(start, kSignature, std::min(have, sizeof kSignature)) != 0 || have == 0)
      return Fail(Result::ErrorFormat, "not a 7z archive");
    if (have < kSignatureHeaderSize) return Fail(Result::ErrorTruncated, "the archive ends in its first header");
    if (start[6] != 0) return Fail(Result::ErrorUnsupported, "7z format version " + std::to_string(start[6]));
    if (Crc32_Update(0, start + 12, 20) != LoadLe32(start + 8))
      return Fail(Result::ErrorCrc, "CRC error in the start header");
    *header_offset = LoadLe64(start + 12);
    *header_size = LoadLe64(start + 20);
    *header_crc = LoadLe32(start + 28);
    std::uint64_t room = size - kSignatureHeaderSize;
    if (*header_offset > room || *header_size > room - *header_offset)
      return Fail(Result::ErrorTruncated, "the archive is truncated: its header lies beyond the end");
    if (*header_size > limits_.max_header_size)
      return Fail(Result::ErrorMemory, "header of " + std::to_string(*header_size) + " bytes is beyond the limit");
    return Result::Ok;
  }

  Result Open(Archive& archive) {
    std::uint64_t offset = 0, size = 0;
    std::uint32_t crc = 0;
    SEVENZIP_TRY(ReadSignatureHeader(&offset, &size, &crc));
    if (size == 0) return Result::Ok;  // an archive with nothing in it
    std::vector<std::uint8_t> header(static_cast<std::size_t>(size));
    if (source_.ReadAt(kSignatureHeaderSize + offset, header.data(), header.size()) != Result::Ok)
      return Fail(Result::ErrorRead, "the archive header cannot be read");
    if (Crc32_Update(0, header.data(), header.size()) != crc) return Fail(Result::ErrorCrc, "CRC error in the header");

    for (int nesting = 0;; ++nesting) {
      HeaderReader reader(header.data(), header.size());
      std::uint8_t id = 0;
      SEVENZIP_TRY(Format(reader.Byte(&id), "empty header"));
      if (id == kHeader) return Format(ReadHeader(reader, archive), "header");
      if (id != kEncodedHeader || nesting == kMaxHeaderNesting)
        return Fail(Result::ErrorFormat, "malformed header: unknown header kind");
      StreamsInfo info;
      SEVENZIP_TRY(Format(ReadStreamsInfo(reader, &info), "packed header"));
      std::vector<std::uint8_t> decoded;
      SEVENZIP_TRY(DecodeHeader(info, &decoded));
      header.swap(decoded);
    }
  }

 private:
  Source& source_;
  const Limits& limits_;
  std::string& error_text_;
  std::uint64_t charged_ = 0;  // bytes counted against max_header_memory
};

}  // namespace

Result Archive_Open(Archive& archive, Source& source, const Limits& limits) {
  Archive_Close(archive);
  archive.error_text.clear();
  Result result = Result::Ok;
  try {
    archive.state = new Archive::State;
    archive.state->source = &source;
    archive.state->limits = limits;
    Parser parser(source, limits, &archive.error_text);
    result = parser.Open(archive);
  } catch (const std::bad_alloc&) {
    result = Result::ErrorMemory;
    archive.error_text = "out of memory while reading the headers";
  }
  if (result != Result::Ok) {
    std::string text = archive.error_text.empty() ? Result_Name(result) : archive.error_text;
    Archive_Close(archive);
    archive.error_text = text;
  }
  return result;
}

void Archive_Close(Archive& archive) {
  delete archive.state;
  archive.state = nullptr;
  archive.entries.clear();
}

const char* Result_Name(Result result) {
  switch (result) {
    case Result::Ok: return "ok";
    case Result::ErrorRead: return "read error";
    case Result::ErrorFormat: return "not a 7z archive or a malformed one";
    case Result::ErrorTruncated: return "unexpected end of archive";
    case Result::ErrorCrc: return "CRC error";
    case Result::ErrorData: return "data error";
    case Result::ErrorUnsupported: return "unsupported method or feature";
    case Result::ErrorMemory: return "out of memory or beyond the limits";
    case Result::ErrorWrite: return "write error";
    case Result::Aborted: return "operation aborted";
  }
  return "unknown error";
}

}  // namespace sevenzip
