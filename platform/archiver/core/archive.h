// Reading 7z archives: open an archive over a random-access source, list its
// entries, and decode the chosen ones into a sink, checking every CRC. Portable (no
// windows.h); the archiver DLL wraps it with files, threads and its command line.
//
// Order of calls: Archive_Open, then any number of Archive_Extract, then Archive_Close
// (which frees the reader's state; Open closes a previous archive first). The archive
// keeps the source pointer given to Open, so the source must outlive it. One archive
// serves one thread at a time; the reader has no globals beyond constant tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sevenzip {

// Every routine answers one of these; the outermost layer (the DLL) turns them into
// its "error: ..." log lines, using Archive::error_text for the detail.
enum class Result {
  Ok = 0,
  ErrorRead,         // the source could not be read
  ErrorFormat,       // not a 7z archive, or headers that make no sense
  ErrorTruncated,    // the archive ends early
  ErrorCrc,          // a stored CRC does not match (headers or data)
  ErrorData,         // a codec met data it cannot decode
  ErrorUnsupported,  // a method, a feature or encryption this reader does not handle
  ErrorMemory,       // an allocation failed or a size is beyond the limits
  ErrorWrite,        // the sink refused the data
  Aborted,           // the sink asked to stop
};

// A random-access byte source (a file, a memory block).
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly `size` bytes at `offset`, or fails.
  virtual Result ReadAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

struct Entry {
  std::u16string name;          // path inside the archive, '/' or '\\' as stored
  bool is_directory = false;
  bool has_stream = false;      // false for directories and empty files
  bool is_anti = false;
  std::uint64_t size = 0;       // unpacked size
  std::uint64_t packed_size = 0;  // share of its folder's packed size (0 without a stream)
  bool has_crc = false;
  std::uint32_t crc = 0;
  bool has_attributes = false;
  std::uint32_t attributes = 0;   // Windows attribute bits (high 16 bits may hold Unix mode)
  bool has_mtime = false;
  std::uint64_t mtime = 0;        // FILETIME: 100 ns units since 1601-01-01 UTC
  int folder = -1;                // folder that holds its stream, -1 for none
  std::string method;             // coders as stored, e.g. "LZMA2:24 BCJ", for listings and the progress record
};

// Receives the decoded entries of one Archive_Extract call, in archive order.
class Sink {
 public:
  virtual ~Sink() = default;
  // An entry begins. Return Ok to receive it, ErrorWrite to fail it, Aborted to stop.
  virtual Result BeginEntry(std::size_t index, const Entry& entry) = 0;
  // Any answer but Ok stops the whole call (Aborted, or the failure, which Extract
  // returns); the entry gets no EndEntry, so the sink cleans it up itself.
  virtual Result Write(const void* data, std::size_t size) = 0;
  // The entry ended: `result` is Ok, or why its data is bad or missing: ErrorCrc,
  // ErrorData, ErrorUnsupported (a method this reader lacks), ErrorFormat (its folder
  // is described wrongly), ErrorRead, ErrorMemory (a dictionary beyond the limit).
  // The sink should then discard what it wrote for the entry. Return Ok, ErrorWrite
  // when the entry could not be finished (it counts as a failure), Aborted to stop.
  virtual Result EndEntry(std::size_t index, Result result) = 0;
  // Bytes of selected entries decoded so far in this call (unpacked): after every MiB
  // or 100 ms of decoding, whichever comes first, and once more at the end with the
  // total. Return false to stop (Aborted).
  virtual bool Progress(std::uint64_t done_bytes) = 0;
};

struct Archive {
  // For the caller to read. Decoding relies on the reader's own copy of what it needs,
  // so edits here cannot misdirect it; a list of another length makes Extract fail.
  std::vector<Entry> entries;
  // Private state of the reader (folders, coders, pack streams).
  struct State;
  State* state = nullptr;
  std::string error_text;  // detail of the last failure, in English, for the log
};

// Limits against headers that merely claim huge sizes or counts; each is checked
// before anything is allocated or decoded for the claim, and a claim beyond one is
// ErrorMemory. Together they keep the reader well inside a 32-bit process's 2 GB:
// at most 64 MiB of header bytes (twice, while a packed header is decoded), 256 MiB
// for what the headers describe, 512 MiB for the coders of the folder being decoded.
struct Limits {
  std::uint64_t max_header_size = 64u << 20;  // decoded header bytes
  // Entries, and streams inside folders: a million files is far beyond any
  // installer. With names of a few dozen characters, the memory limit below lets
  // some 700,000 of them in.
  std::uint64_t max_entries = 1u << 20;
  // What the header's folders, coders, bind pairs, pack streams, streams, entries,
  // names and CRC lists make the reader hold, counted as it reads them.
  std::uint64_t max_header_memory = 256u << 20;
  // The dictionaries, probability tables and buffers of all the coders of one
  // folder together (a chain of coders runs at once). A dictionary is allocated at
  // most as large as the output it serves, so this only bites on folders that
  // claim that much output; 7-Zip's strongest presets use 64 MiB.
  std::uint64_t max_dictionary = 512u << 20;
};

// On failure the archive is left closed, with the detail in error_text.
Result Archive_Open(Archive& archive, Source& source, const Limits& limits = Limits{});
// Decodes the entries whose flag is set (all when `selected` is empty; indices past
// its end count as not set) into the sink. Entries without a stream (directories,
// empty files, anti items) get BeginEntry and EndEntry. Decoding goes on after a bad
// entry; the first failure is returned at the end, its detail in error_text. A sink
// that fails BeginEntry gets no Write or EndEntry for that entry. A failed Write
// ends the call at once.
// Entry names are as stored: the caller judges absolute paths, drive letters and ".."
// components before it writes anything.
Result Archive_Extract(Archive& archive, const std::vector<bool>& selected, Sink& sink);
void Archive_Close(Archive& archive);
const char* Result_Name(Result result);

}  // namespace sevenzip
