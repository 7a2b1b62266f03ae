// The reader's private model of an archive (folders, coders, pack streams) and the
// streaming decoder of one folder. Shared by the header reader and the extractor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/archiver/core/archive.h"

namespace sevenzip {

// Passes a failure up to the caller.
#define SEVENZIP_TRY(expression)                          \
  do {                                                    \
    ::sevenzip::Result try_result_ = (expression);        \
    if (try_result_ != ::sevenzip::Result::Ok) return try_result_; \
  } while (0)

// Bounds that keep a hostile folder description small; real archives use a handful.
constexpr std::size_t kMaxCoders = 32;
constexpr std::size_t kMaxCoderStreams = 32;

struct CoderInfo {
  std::uint64_t method_id = 0;  // the method's ID bytes, big-endian
  std::size_t id_size = 0;
  std::size_t in_streams = 1;   // packed side
  std::vector<std::uint8_t> properties;
};

struct BindPair {
  std::size_t in_index = 0;   // coder input (over all coders) ...
  std::size_t out_index = 0;  // ... fed by this coder output (one per coder)
};

struct Folder {
  std::vector<CoderInfo> coders;
  std::vector<BindPair> bind_pairs;
  std::vector<std::size_t> packed_inputs;  // coder input fed by each pack stream
  std::vector<std::uint64_t> unpack_sizes;  // one per coder output
  std::size_t main_output = 0;               // the coder output that is not bound
  std::size_t first_pack_stream = 0;
  bool has_crc = false;
  std::uint32_t crc = 0;
  std::uint64_t num_substreams = 1;

  std::uint64_t UnpackSize() const { return unpack_sizes[main_output]; }
};

struct Archive::State {
  // What decoding needs of each entry, kept apart from the public list so that a
  // caller editing Archive::entries cannot misdirect the decoder.
  struct Item {
    bool has_stream = false;
    std::size_t folder = 0;
    std::uint64_t size = 0;
    bool has_crc = false;
    std::uint32_t crc = 0;
  };
  std::vector<Item> items;
  std::vector<Folder> folders;
  std::vector<std::uint64_t> pack_offsets;  // absolute offsets in the source
  std::vector<std::uint64_t> pack_sizes;
  Source* source = nullptr;
  Limits limits;
};

// A pull stream of decoded bytes. Read gives up to `size` bytes; Ok with
// *read == 0 only at the end of the stream.
class InStream {
 public:
  virtual ~InStream() = default;
  virtual Result Read(std::uint8_t* buffer, std::size_t size, std::size_t* read) = 0;
};

// Reads exactly `size` bytes or fails (ErrorData when the stream ends early).
Result InStream_ReadFull(InStream& stream, std::uint8_t* buffer, std::size_t size);

// What the coders of a folder allocate together when it is decoded: dictionaries
// (each at most as large as its coder's output), probability tables and buffers.
std::uint64_t Folder_MemoryNeeded(const Folder& folder);

// Builds the decoder of a folder's main output over the pack streams in `source`.
// ErrorUnsupported (with `error_text` naming the method) for methods not handled;
// ErrorMemory when the folder needs more than limits.max_dictionary.
Result Folder_CreateStream(const Folder& folder, const std::vector<std::uint64_t>& pack_offsets,
                           const std::vector<std::uint64_t>& pack_sizes, Source& source,
                           const Limits& limits, std::unique_ptr<InStream>* stream,
                           std::string* error_text);

// Coders, one file each; every one checks its properties before it allocates.
Result Coder_CreateCopy(std::unique_ptr<InStream> input, std::uint64_t out_size,
                        std::unique_ptr<InStream>* coder);
Result Coder_CreateLzma(const CoderInfo& info, std::unique_ptr<InStream> input,
                        std::uint64_t out_size, const Limits& limits,
                        std::unique_ptr<InStream>* coder);
Result Coder_CreateLzma2(const CoderInfo& info, std::unique_ptr<InStream> input,
                         std::uint64_t out_size, const Limits& limits,
                         std::unique_ptr<InStream>* coder);
Result Coder_CreateBranchX86(std::unique_ptr<InStream> input, std::uint64_t out_size,
                             std::unique_ptr<InStream>* coder);
Result Coder_CreateBranchArm64(const CoderInfo& info, std::unique_ptr<InStream> input,
                               std::uint64_t out_size, std::unique_ptr<InStream>* coder);
Result Coder_CreateDelta(const CoderInfo& info, std::unique_ptr<InStream> input,
                         std::uint64_t out_size, std::unique_ptr<InStream>* coder);
Result Coder_CreateBcj2(std::vector<std::unique_ptr<InStream>> inputs, std::uint64_t out_size,
                        std::unique_ptr<InStream>* coder);

// Method IDs and their names ("LZMA2", "BCJ", "PPMD", ...).
namespace method {
constexpr std::uint64_t kCopy = 0x00;
constexpr std::uint64_t kDelta = 0x03;
constexpr std::uint64_t kX86 = 0x04;
constexpr std::uint64_t kArm64 = 0x0A;
constexpr std::uint64_t kLzma2 = 0x21;
constexpr std::uint64_t kLzma = 0x030101;
constexpr std::uint64_t kBcj = 0x03030103;
constexpr std::uint64_t kBcj2 = 0x0303011B;
constexpr std::uint64_t kAes = 0x06F10701;
}  // namespace method

std::string Method_Name(const CoderInfo& coder);
// The folder's methods as a listing shows them, e.g. "BCJ LZMA2:24".
std::string Folder_MethodText(const Folder& folder);

}  // namespace sevenzip
