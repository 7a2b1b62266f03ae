// The library's log and its fitting into a caller's buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/archiver/extraction_log.h"

using archiver::ExtractionLog;

namespace {

std::string Render(const ExtractionLog& log, std::size_t size) {
  std::vector<char> buffer(size, '#');
  const std::size_t written = log.Render(buffer.data(), buffer.size());
  EXPECT_EQ(buffer[written], '\0');
  return std::string(buffer.data(), written);
}

}  // namespace

TEST(ExtractionLog, FitsWhole) {
  ExtractionLog log;
  log.Info("Extracting a.txt");
  log.Error("CRC failed: b.txt");
  log.Closing("operation aborted");
  EXPECT_EQ(log.ErrorCount(), 1u);
  EXPECT_EQ(Render(log, 1000),
            "Extracting a.txt\r\nerror: CRC failed: b.txt\r\noperation aborted\r\n");
  EXPECT_EQ(log.Text(), Render(log, 1000));
  // Exactly the size of the text and its zero.
  EXPECT_EQ(Render(log, log.Text().size() + 1), log.Text());
}

TEST(ExtractionLog, SmallBufferKeepsErrorsAndClosingLines) {
  // Thousands of file lines before a late error must not push the error out.
  ExtractionLog log;
  for (int i = 0; i < 5000; ++i) log.Info("Extracting data/file" + std::to_string(i) + ".bin");
  log.Error("CRC failed: data/last.bin");
  log.Closing("operation aborted");
  const std::string text = Render(log, 0x8000);
  EXPECT_LT(text.size(), 0x8000u);
  EXPECT_NE(text.find("error: CRC failed: data/last.bin\r\n"), std::string::npos);
  EXPECT_NE(text.find("lines left out)\r\noperation aborted\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind("operation aborted\r\n"), text.size() - 19);
  EXPECT_EQ(text.find("Extracting data/file0.bin\r\n"), 0u);  // early lines stay in order
}

TEST(ExtractionLog, LineBreaksInNamesCannotForgeLines) {
  ExtractionLog log;
  log.Info("Extracting a\r\noperation aborted");
  EXPECT_EQ(log.Text(), "Extracting a  operation aborted\r\n");
}

TEST(ExtractionLog, TinyBuffers) {
  ExtractionLog log;
  log.Closing("Everything extracted");
  EXPECT_EQ(Render(log, 1), "");
  EXPECT_EQ(Render(log, 5), "");  // never half a line
  char unused = 'x';
  EXPECT_EQ(log.Render(&unused, 0), 0u);
  EXPECT_EQ(unused, 'x');
  EXPECT_EQ(log.Render(nullptr, 100), 0u);
}

// An error line longer than the whole buffer (an entry name of 40,000 characters) is
// cut to the room left, never left out: a caller reading the log still sees the
// failure, and the closing lines stay whole after it.
TEST(ExtractionLog, AnErrorLineTooLongForTheBufferIsCutNotDropped) {
  const std::string gb_word = "\xB9\xA4";  // one double-byte character of code page 936
  const struct {
    const char* name;
    std::string detail;
    ExtractionLog::LeadByteTest is_lead_byte;
  } cases[] = {
      {"single-byte name", "cannot create file C:\\k\\" + std::string(40000, 'n'), nullptr},
      {"double-byte name", "unsafe name refused: " + [&] {
         std::string name;
         for (int i = 0; i < 20000; ++i) name += gb_word;
         return name;
       }(),
       [](unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExtractionLog log;
    log.Info("Extracting a.txt");
    log.Error(c.detail);
    log.Error("second error, left out");
    log.Closing("Files: 1, bytes: 6, errors: 2");
    std::vector<char> buffer(0x8000, '#');
    const std::size_t written = log.Render(buffer.data(), buffer.size(), c.is_lead_byte);
    const std::string text(buffer.data(), written);
    ASSERT_LT(written, buffer.size());
    EXPECT_EQ(buffer[written], '\0');
    const std::size_t error = text.find("error: " + c.detail.substr(0, 20));
    ASSERT_NE(error, std::string::npos) << text.substr(0, 200);
    const std::size_t cut = text.find("...\r\n", error);
    ASSERT_NE(cut, std::string::npos);
    // Nothing but whole characters before the mark, and most of the buffer used.
    EXPECT_EQ((cut - error - 7 - c.detail.find_first_of(c.is_lead_byte ? "\xB9" : "n")) % (c.is_lead_byte ? 2 : 1), 0u);
    EXPECT_GT(cut - error, 0x7000u);
    EXPECT_NE(text.find("lines left out)\r\nFiles: 1, bytes: 6, errors: 2\r\n"), std::string::npos) << text.substr(cut);
    EXPECT_EQ(text.find("second error"), std::string::npos);
  }
}
