// Decoding a folder: the coders wired by their bind pairs into one pull stream, fed by
// the folder's pack streams straight from the source. Nothing holds the whole folder;
// each coder keeps only its own bounded buffers.
#include <algorithm>
#include <cstdio>

#include "platform/archiver/core/folder.h"

namespace sevenzip {
namespace {

// A pack stream read in place from the source, as large as the reader asks for.
class PackStream : public InStream {
 public:
  PackStream(Source& source, std::uint64_t offset, std::uint64_t size)
      : source_(source), offset_(offset), left_(size) {}

  Result Read(std::uint8_t* buffer, std::size_t size, std::size_t* read) override {
    std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
    *read = 0;
    if (step == 0) return Result::Ok;
    SEVENZIP_TRY(source_.ReadAt(offset_, buffer, step));
    offset_ += step;
    left_ -= step;
    *read = step;
    return Result::Ok;
  }

 private:
  Source& source_;
  std::uint64_t offset_;
  std::uint64_t left_;
};

class CopyCoder : public InStream {
 public:
  CopyCoder(std::unique_ptr<InStream> input, std::uint64_t size) : input_(std::move(input)), left_(size) {}

  Result Read(std::uint8_t* buffer, std::size_t size, std::size_t* read) override {
    *read = 0;
    std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
    if (step == 0) return Result::Ok;
    SEVENZIP_TRY(input_->Read(buffer, step, read));
    if (*read == 0) return Result::ErrorData;
    left_ -= *read;
    return Result::Ok;
  }

 private:
  std::unique_ptr<InStream> input_;
  std::uint64_t left_;
};

std::string DictionaryText(std::uint32_t size) {
  for (int bits = 0; bits < 32; ++bits)
    if (size == (1u << bits)) return std::to_string(bits);
  if (size % (1u << 20) == 0) return std::to_string(size >> 20) + "m";
  if (size % (1u << 10) == 0) return std::to_string(size >> 10) + "k";
  return std::to_string(size) + "b";
}

class FolderBuilder {
 public:
  FolderBuilder(const Folder& folder, const std::vector<std::uint64_t>& pack_offsets,
                const std::vector<std::uint64_t>& pack_sizes, Source& source, const Limits& limits,
                std::string* error_text)
      : folder_(folder), pack_offsets_(pack_offsets), pack_sizes_(pack_sizes), source_(source),
        limits_(limits), error_text_(*error_text), visited_(folder.coders.size(), false) {}

  Result Build(std::size_t coder_index, std::unique_ptr<InStream>* stream) {
    // Each coder output feeds at most one input, so a coder met twice means a cycle.
    if (visited_[coder_index]) return Fail(Result::ErrorFormat, "malformed folder: coders bound in a cycle");
    visited_[coder_index] = true;
    const CoderInfo& coder = folder_.coders[coder_index];
    std::size_t first_input = 0;
    for (std::size_t i = 0; i < coder_index; ++i) first_input += folder_.coders[i].in_streams;

    std::vector<std::unique_ptr<InStream>> inputs;
    for (std::size_t j = 0; j < coder.in_streams; ++j) {
      std::size_t input = first_input + j;
      auto pair = std::find_if(folder_.bind_pairs.begin(), folder_.bind_pairs.end(),
                               [&](const BindPair& p) { return p.in_index == input; });
      std::unique_ptr<InStream> source_stream;
      if (pair != folder_.bind_pairs.end()) {
        SEVENZIP_TRY(Build(pair->out_index, &source_stream));
      } else {
        auto packed = std::find(folder_.packed_inputs.begin(), folder_.packed_inputs.end(), input);
        if (packed == folder_.packed_inputs.end()) return Fail(Result::ErrorFormat, "malformed folder: unfed coder input");
        std::size_t pack = folder_.first_pack_stream + (packed - folder_.packed_inputs.begin());
        source_stream.reset(new PackStream(source_, pack_offsets_[pack], pack_sizes_[pack]));
      }
      inputs.push_back(std::move(source_stream));
    }
    return CreateCoder(coder, std::move(inputs), folder_.unpack_sizes[coder_index], stream);
  }

 private:
  Result Fail(Result result, const std::string& text) {
    if (error_text_.empty()) error_text_ = text;
    return result;
  }

  // How many inputs each decoded method takes; 0 for methods this reader lacks.
  static std::size_t InputsOf(std::uint64_t method_id) {
    switch (method_id) {
      case method::kCopy:
      case method::kLzma:
      case method::kLzma2:
      case method::kBcj:
      case method::kX86:
      case method::kArm64:
      case method::kDelta: return 1;
      case method::kBcj2: return 4;
      default: return 0;
    }
  }

  Result CreateCoder(const CoderInfo& coder, std::vector<std::unique_ptr<InStream>> inputs,
                     std::uint64_t out_size, std::unique_ptr<InStream>* stream) {
    std::size_t expected = InputsOf(coder.method_id);
    if (expected == 0) return Fail(Result::ErrorUnsupported, "unsupported method " + Method_Name(coder));
    if (inputs.size() != expected)
      return Fail(Result::ErrorFormat, "malformed folder: " + Method_Name(coder) + " with " +
                                           std::to_string(inputs.size()) + " inputs");
    Result result = Result::ErrorUnsupported;
    switch (coder.method_id) {
      case method::kCopy: result = Coder_CreateCopy(std::move(inputs[0]), out_size, stream); break;
      case method::kLzma: result = Coder_CreateLzma(coder, std::move(inputs[0]), out_size, limits_, stream); break;
      case method::kLzma2: result = Coder_CreateLzma2(coder, std::move(inputs[0]), out_size, limits_, stream); break;
      case method::kBcj:
      case method::kX86: result = Coder_CreateBranchX86(std::move(inputs[0]), out_size, stream); break;
      case method::kArm64: result = Coder_CreateBranchArm64(coder, std::move(inputs[0]), out_size, stream); break;
      case method::kDelta: result = Coder_CreateDelta(coder, std::move(inputs[0]), out_size, stream); break;
      case method::kBcj2: result = Coder_CreateBcj2(std::move(inputs), out_size, stream); break;
    }
    if (result == Result::ErrorUnsupported)
      return Fail(result, "unsupported properties of method " + Method_Name(coder));
    if (result == Result::ErrorMemory)
      return Fail(result, "the dictionary of " + Method_Name(coder) + " is beyond the memory limit");
    if (result != Result::Ok) return Fail(result, "bad properties of method " + Method_Name(coder));
    return Result::Ok;
  }

  const Folder& folder_;
  const std::vector<std::uint64_t>& pack_offsets_;
  const std::vector<std::uint64_t>& pack_sizes_;
  Source& source_;
  const Limits& limits_;
  std::string& error_text_;
  std::vector<bool> visited_;
};

}  // namespace

Result InStream_ReadFull(InStream& stream, std::uint8_t* buffer, std::size_t size) {
  while (size != 0) {
    std::size_t read = 0;
    SEVENZIP_TRY(stream.Read(buffer, size, &read));
    if (read == 0) return Result::ErrorData;
    buffer += read;
    size -= read;
  }
  return Result::Ok;
}

Result Coder_CreateCopy(std::unique_ptr<InStream> input, std::uint64_t out_size,
                        std::unique_ptr<InStream>* coder) {
  coder->reset(new CopyCoder(std::move(input), out_size));
  return Result::Ok;
}

std::uint64_t Folder_MemoryNeeded(const Folder& folder) {
  // Buffers every coder may keep besides its dictionary (its input or output block).
  constexpr std::uint64_t kCoderBuffers = 1u << 17;
  // The reference decoder's probability table: 1846 + 0x300 << (lc + lp) counters.
  auto probability_bytes = [](unsigned lc_plus_lp) { return (1846ull + (0x300ull << lc_plus_lp)) * 2; };
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < folder.coders.size(); ++i) {
    const CoderInfo& coder = folder.coders[i];
    const std::uint64_t out_size = i < folder.unpack_sizes.size() ? folder.unpack_sizes[i] : 0;
    const auto& p = coder.properties;
    std::uint64_t need = kCoderBuffers;
    if (coder.method_id == method::kLzma && p.size() == 5) {
      const std::uint64_t dictionary = std::uint32_t(p[1]) | std::uint32_t(p[2]) << 8 |
                                       std::uint32_t(p[3]) << 16 | std::uint32_t(p[4]) << 24;
      need += std::max<std::uint64_t>(std::min(dictionary, out_size), 1) +
              probability_bytes(p[0] % 9 + p[0] / 9 % 5);
    } else if (coder.method_id == method::kLzma2 && p.size() == 1 && p[0] <= 40) {
      const std::uint64_t dictionary = p[0] == 40 ? 0xFFFFFFFFull : (2ull | (p[0] & 1u)) << (p[0] / 2 + 11);
      need += std::max<std::uint64_t>(std::min(dictionary, out_size), 1) + probability_bytes(4);
    }
    total += need;  // at most 32 coders of under 8 GiB each: no overflow
  }
  return total;
}

Result Folder_CreateStream(const Folder& folder, const std::vector<std::uint64_t>& pack_offsets,
                           const std::vector<std::uint64_t>& pack_sizes, Source& source,
                           const Limits& limits, std::unique_ptr<InStream>* stream,
                           std::string* error_text) {
  // The coders of a folder run together, so their memory counts as one sum, checked
  // before any of it is allocated.
  const std::uint64_t needed = Folder_MemoryNeeded(folder);
  if (needed > limits.max_dictionary) {
    if (error_text->empty()) {
      *error_text = "the coders of " + Folder_MethodText(folder).substr(0, 200) + " need " +
                    std::to_string((needed + (1u << 20) - 1) >> 20) + " MiB, beyond the limit of " +
                    std::to_string(limits.max_dictionary >> 20) + " MiB";
    }
    return Result::ErrorMemory;
  }
  FolderBuilder builder(folder, pack_offsets, pack_sizes, source, limits, error_text);
  return builder.Build(folder.main_output, stream);
}

std::string Method_Name(const CoderInfo& coder) {
  const auto& p = coder.properties;
  switch (coder.method_id) {
    case method::kCopy: return "Copy";
    case method::kDelta: return p.size() == 1 ? "Delta:" + std::to_string(p[0] + 1) : "Delta";
    case method::kX86:
    case method::kBcj: return "BCJ";
    case method::kBcj2: return "BCJ2";
    case method::kArm64: return "ARM64";
    case method::kLzma:
      if (p.size() == 5)
        return "LZMA:" + DictionaryText(std::uint32_t(p[1]) | std::uint32_t(p[2]) << 8 |
                                        std::uint32_t(p[3]) << 16 | std::uint32_t(p[4]) << 24);
      return "LZMA";
    case method::kLzma2:
      if (p.size() == 1 && p[0] < 40) return "LZMA2:" + DictionaryText((2u | (p[0] & 1u)) << (p[0] / 2 + 11));
      return "LZMA2";
    case 0x05: case 0x03030205: return "PPC";
    case 0x06: case 0x03030401: return "IA64";
    case 0x07: case 0x03030501: return "ARM";
    case 0x08: case 0x03030701: return "ARMT";
    case 0x09: case 0x03030805: return "SPARC";
    case 0x0B: return "RISCV";
    case 0x030401: return "PPMD";
    case 0x040108: return "Deflate";
    case 0x040109: return "Deflate64";
    case 0x040202: return "BZip2";
    case method::kAes: return "7zAES";
    default: break;
  }
  std::string hex;
  char digits[3];
  for (std::size_t i = coder.id_size; i-- > 0;) {
    std::snprintf(digits, sizeof digits, "%02X", unsigned((coder.method_id >> (8 * i)) & 0xFF));
    hex += digits;
  }
  return "0x" + (hex.empty() ? std::string("00") : hex);
}

std::string Folder_MethodText(const Folder& folder) {
  std::string text;
  for (const auto& coder : folder.coders) {
    if (!text.empty()) text += ' ';
    text += Method_Name(coder);
  }
  return text;
}

}  // namespace sevenzip
