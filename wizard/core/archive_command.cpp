// Command line building and log reading for the archiver library.
#include "wizard/core/archive_command.h"

#include <cstring>

namespace wizard {
namespace {

Text Quoted(const Text& text) { return "\"" + text + "\""; }

// Lead bytes of code page 936 double-byte characters.
bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace

Text BuildArchiveCommandLine(const Text& archive_path, const Optional<Text>& password,
                             const Optional<std::vector<ArchiveFileEntry>>& file_list,
                             bool recurse, bool full_paths, const Text& output_folder,
                             Optional<bool> show_dialog, bool has_callback,
                             Optional<int> mode) {
  const bool dialog = !has_callback || show_dialog.value_or(false);
  std::vector<Text> names;
  if (file_list) {
    for (const ArchiveFileEntry& entry : *file_list) names.push_back(entry.Name);
  }
  if (names.empty()) names.push_back("*.*");

  Text line = full_paths ? "x" : "e";
  line += " " + Quoted(archive_path);
  line += " -o" + Quoted(output_folder);
  line += " " + Quoted(names[0]);
  for (std::size_t i = 1; i < names.size(); ++i) {
    line += Text(" -i") + (recurse ? "r" : "") + "!" + Quoted(names[i]);
  }
  if (recurse) line += " -r";
  if (!dialog) line += " -hide";
  static const char* const kModeSwitches[] = {" -y", " -n", " -a", " -s", " -q"};
  if (mode && *mode >= 1 && *mode <= 5) line += kModeSwitches[*mode - 1];
  if (password && !password->empty()) line += " -p" + *password;
  return line;
}

Text LowerArchiverLog(const char* buffer, std::size_t size) {
  Text log;
  std::size_t length = 0;
  while (length < size && buffer[length] != '\0') ++length;
  log.assign(buffer, length);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(log[i]);
    if (IsLeadByte(byte)) {
      ++i;  // the trail byte may look like a capital letter: keep it
    } else if (byte >= 'A' && byte <= 'Z') {
      log[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return log;
}

namespace {

constexpr char kErrorVerdict[] = "error:";
constexpr char kAbortVerdict[] = "operation aborted";

// Where the first line that begins with `verdict` begins, in the lowered log; npos
// when none. The library writes its verdicts at the start of a line and quotes paths
// and entry names only after a line's own words, so a phrase inside a name
// ("C:\Operation Aborted\", "error: notes.txt") is never taken for one.
std::size_t FindVerdictLine(const Text& log, const char* verdict) {
  for (std::size_t begin = 0; begin < log.size();) {
    if (log.compare(begin, std::strlen(verdict), verdict) == 0) return begin;
    const std::size_t next_break = log.find('\n', begin);
    if (next_break == Text::npos) break;
    begin = next_break + 1;
  }
  return Text::npos;
}

}  // namespace

int ClassifyArchiverLog(const Text& log) {
  if (FindVerdictLine(log, kAbortVerdict) != Text::npos) return ArchiveAborted;
  if (FindVerdictLine(log, kErrorVerdict) != Text::npos) return ArchiveFailed;
  return ArchiveSucceeded;
}

int CombineArchiverResult(int log_class, int returned) {
  if (log_class == ArchiveAborted || returned == kArchiverReturnedAborted) return ArchiveAborted;
  if (log_class != ArchiveSucceeded || returned != 0) return ArchiveFailed;
  return ArchiveSucceeded;
}

Text FirstArchiverErrorLine(const char* buffer, std::size_t size) {
  // Lowering keeps every byte in its place, so a line found in the lowered text is
  // cut from the log as written.
  const Text lowered = LowerArchiverLog(buffer, size);
  const auto find_line = [&](const char* verdict) -> Text {
    const std::size_t begin = FindVerdictLine(lowered, verdict);
    if (begin == Text::npos) return Text();
    std::size_t end = lowered.find('\n', begin);
    if (end == Text::npos) end = lowered.size();
    while (end > begin && (buffer[end - 1] == '\r' || buffer[end - 1] == ' ')) --end;
    return Text(buffer + begin, end - begin);
  };
  const Text error = find_line(kErrorVerdict);
  return error.empty() ? find_line(kAbortVerdict) : error;
}

namespace {

constexpr char kEllipsis[] = "\xA1\xAD";  // "…" in code page 936

}  // namespace

Text CauseForStatusLine(const Text& error_line, const Text& install_folder, const FitsLine& fits) {
  Text cause = error_line;
  if (LowerArchiverLog(cause.data(), cause.size()).rfind(kErrorVerdict, 0) == 0) {
    cause.erase(0, 6);
    while (!cause.empty() && cause[0] == ' ') cause.erase(0, 1);
  }
  if (fits(cause)) return cause;
  // The folder is the user's own choice and known to them; its drive and last name
  // are enough to recognise it, and leave room for what went wrong.
  const std::size_t first_break = install_folder.find('\\');
  const std::size_t last_break = install_folder.rfind('\\');
  if (first_break != Text::npos && last_break > first_break) {
    const Text short_folder = install_folder.substr(0, first_break + 1) + kEllipsis + install_folder.substr(last_break);
    for (std::size_t at = cause.find(install_folder); at != Text::npos;
         at = cause.find(install_folder, at + short_folder.size())) {
      cause.replace(at, install_folder.size(), short_folder);
    }
    if (fits(cause)) return cause;
  }
  // Where each character ends; the longest head that fits with the ellipsis after it
  // is found by halving, since a longer head is never narrower.
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < cause.size();) {
    at += IsLeadByte(static_cast<unsigned char>(cause[at])) && at + 1 < cause.size() ? 2 : 1;
    ends.push_back(at);
  }
  std::size_t low = 0, high = ends.size();  // heads of `low` characters fit; of `high` not
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (fits(cause.substr(0, ends[middle - 1]) + kEllipsis)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return cause.substr(0, low == 0 ? 0 : ends[low - 1]) + kEllipsis;
}

}  // namespace wizard
