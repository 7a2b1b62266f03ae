// The SevenZip() log and its fitting into the caller's buffer.
#include "platform/archiver/extraction_log.h"

#include <cstring>

namespace archiver {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kLineEndSize = 2;

// A line cut to fit ends in this mark; a cut line keeps at least this many bytes.
constexpr char kCutMark[] = "...";
constexpr std::size_t kShortestCut = 32;

std::string OmittedNote(std::size_t count) {
  return "(" + std::to_string(count) + " lines left out)";
}

// The head of `text` that fits `room` bytes with the cut mark, never ending in the
// first byte of a double-byte character.
std::string CutLine(const std::string& text, std::size_t room, const ExtractionLog::LeadByteTest& is_lead_byte) {
  const std::size_t limit = room - (sizeof kCutMark - 1);
  std::size_t length = 0;
  while (length < text.size()) {
    const bool pair = is_lead_byte && is_lead_byte(static_cast<unsigned char>(text[length])) &&
                      length + 1 < text.size();
    const std::size_t step = pair ? 2 : 1;
    if (length + step > limit) break;
    length += step;
  }
  return text.substr(0, length) + kCutMark;
}

}  // namespace

void ExtractionLog::Add(Kind kind, std::string text) {
  // A line break inside a name would forge a line of its own.
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  lines_.push_back({kind, std::move(text)});
}

void ExtractionLog::Info(const std::string& line) { Add(Kind::Info, line); }

void ExtractionLog::Error(const std::string& detail) {
  Add(Kind::Error, "error: " + detail);
  ++error_count_;
}

void ExtractionLog::Closing(const std::string& line) { Add(Kind::Closing, line); }

std::string ExtractionLog::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.text + kLineEnd;
  return text;
}

std::size_t ExtractionLog::Render(char* buffer, std::size_t size, const LeadByteTest& is_lead_byte) const {
  if (buffer == nullptr || size == 0) return 0;
  const std::size_t capacity = size - 1;

  std::size_t total = 0;
  for (const Line& line : lines_) total += line.text.size() + kLineEndSize;
  // Each line as shown: whole, cut, or left out (empty).
  std::vector<std::string> shown(lines_.size());
  std::size_t omitted = 0;
  if (total <= capacity) {
    for (std::size_t i = 0; i < lines_.size(); ++i) shown[i] = lines_[i].text;
  } else {
    // Closing lines first, then errors, then file lines, each group in order, in
    // what is left after the room for the note. A closing or error line too long for
    // the room left is cut to it, so that a run that failed still says so.
    const std::size_t note_size = OmittedNote(lines_.size()).size() + kLineEndSize;
    const std::size_t budget = capacity > note_size ? capacity - note_size : 0;
    std::size_t used = 0;
    for (Kind kind : {Kind::Closing, Kind::Error, Kind::Info}) {
      for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != kind) continue;
        const std::size_t need = lines_[i].text.size() + kLineEndSize;
        const std::size_t room = budget - used;
        if (need <= room) {
          shown[i] = lines_[i].text;
        } else if (kind != Kind::Info && room >= kShortestCut + kLineEndSize) {
          shown[i] = CutLine(lines_[i].text, room - kLineEndSize, is_lead_byte);
        } else {
          ++omitted;
          continue;
        }
        used += shown[i].size() + kLineEndSize;
      }
    }
  }

  std::string out;
  bool note_written = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (omitted != 0 && !note_written && lines_[i].kind == Kind::Closing) {
      out += OmittedNote(omitted) + kLineEnd;
      note_written = true;
    }
    if (!shown[i].empty()) out += shown[i] + kLineEnd;
  }
  if (omitted != 0 && !note_written) out += OmittedNote(omitted) + kLineEnd;
  // Only a buffer too small for even the note ends up here: cut at a line end.
  if (out.size() > capacity) {
    const std::size_t cut = out.rfind(kLineEnd, capacity >= kLineEndSize ? capacity - kLineEndSize : 0);
    out.resize(cut == std::string::npos || capacity < kLineEndSize ? 0 : cut + kLineEndSize);
  }
  std::memcpy(buffer, out.data(), out.size());
  buffer[out.size()] = '\0';
  return out.size();
}

}  // namespace archiver
