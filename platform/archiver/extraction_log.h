// The text log that SevenZip() returns in the caller's buffer. Callers judge success
// by the phrases "error:" and "operation aborted" in it, so when the buffer is too
// small those lines must survive: file lines are dropped first, then errors, and the
// closing lines are kept whatever happens; a closing or error line longer than the
// room left is cut to it rather than dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace archiver {

class ExtractionLog {
 public:
  // One line each, ANSI, without the line break.
  void Info(const std::string& line);
  void Error(const std::string& detail);  // written as "error: " + detail
  void Closing(const std::string& line);  // summary and "operation aborted"

  std::size_t ErrorCount() const { return error_count_; }
  std::string Text() const;  // everything, "\r\n" after each line

  // Tells the first byte of a double-byte character of the log's code page.
  using LeadByteTest = std::function<bool(unsigned char byte)>;

  // Writes as much as fits into `buffer` (`size` bytes, a terminating zero
  // included) and returns the bytes written before the zero. When lines are left
  // out a line says how many; a line that is cut ends in "...", never inside a
  // double-byte character (as `is_lead_byte` tells them; none without it).
  std::size_t Render(char* buffer, std::size_t size, const LeadByteTest& is_lead_byte = nullptr) const;

 private:
  enum class Kind { Info, Error, Closing };
  struct Line {
    Kind kind;
    std::string text;
  };
  void Add(Kind kind, std::string text);
  std::vector<Line> lines_;
  std::size_t error_count_ = 0;
};

}  // namespace archiver
