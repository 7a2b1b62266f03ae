// The archive module's command line for SevenZip() and its reading of the log.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wizard/core/archive_command.h"

using namespace wizard;

namespace {

std::vector<ArchiveFileEntry> Entries(std::initializer_list<const char*> names) {
  std::vector<ArchiveFileEntry> list;
  for (const char* name : names) {
    ArchiveFileEntry entry;
    entry.Name = name;
    list.push_back(entry);
  }
  return list;
}

}  // namespace

TEST(ArchiveCommand, InstallRunCall) {
  EXPECT_EQ(BuildArchiveCommandLine("C:\\Temp\\\\korvenith.zip", Text(), Entries({"*"}),
                                    false, true, "C:\\Program Files\\Ossel\\korvenith", false,
                                    true, std::nullopt),
            "x \"C:\\Temp\\\\korvenith.zip\" -o\"C:\\Program Files\\Ossel\\korvenith\" \"*\" -hide");
}

TEST(ArchiveCommand, PartsByCase) {
  const auto three = Entries({"a.txt", "sub\\b.txt", "\xB9\xA4\xBE\xDF.exe"});
  const struct {
    const char* what;
    Optional<Text> password;
    Optional<std::vector<ArchiveFileEntry>> list;
    bool recurse, full_paths;
    Optional<bool> show_dialog;
    bool has_callback;
    Optional<int> mode;
    const char* line;
  } cases[] = {
      {"no list, no callback", std::nullopt, std::nullopt, false, false, std::nullopt, false,
       std::nullopt, "e \"a.7z\" -o\"out\" \"*.*\""},
      {"empty list", std::nullopt, std::vector<ArchiveFileEntry>{}, false, true, false, true,
       std::nullopt, "x \"a.7z\" -o\"out\" \"*.*\" -hide"},
      {"three entries, recurse", std::nullopt, three, true, true, false, true, std::nullopt,
       "x \"a.7z\" -o\"out\" \"a.txt\" -ir!\"sub\\b.txt\" -ir!\"\xB9\xA4\xBE\xDF.exe\" -r -hide"},
      {"three entries, no recurse", std::nullopt, three, false, true, false, true, std::nullopt,
       "x \"a.7z\" -o\"out\" \"a.txt\" -i!\"sub\\b.txt\" -i!\"\xB9\xA4\xBE\xDF.exe\" -hide"},
      {"callback, dialog not given", std::nullopt, std::nullopt, false, true, std::nullopt, true,
       std::nullopt, "x \"a.7z\" -o\"out\" \"*.*\" -hide"},
      {"callback, dialog asked", std::nullopt, std::nullopt, false, true, true, true,
       std::nullopt, "x \"a.7z\" -o\"out\" \"*.*\""},
      {"no callback overrides dialog 0", std::nullopt, std::nullopt, false, true, false, false,
       std::nullopt, "x \"a.7z\" -o\"out\" \"*.*\""},
      {"mode 0", std::nullopt, std::nullopt, false, true, false, true, 0,
       "x \"a.7z\" -o\"out\" \"*.*\" -hide"},
      {"mode 6", std::nullopt, std::nullopt, false, true, false, true, 6,
       "x \"a.7z\" -o\"out\" \"*.*\" -hide"},
      {"mode -1", std::nullopt, std::nullopt, false, true, false, true, -1,
       "x \"a.7z\" -o\"out\" \"*.*\" -hide"},
      {"mode 1", std::nullopt, std::nullopt, false, true, false, true, 1,
       "x \"a.7z\" -o\"out\" \"*.*\" -hide -y"},
      {"mode 5 and password", Text("pa ss"), std::nullopt, false, true, false, true, 5,
       "x \"a.7z\" -o\"out\" \"*.*\" -hide -q -ppa ss"},
      {"empty password", Text(), std::nullopt, false, true, false, true, 3,
       "x \"a.7z\" -o\"out\" \"*.*\" -hide -a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildArchiveCommandLine("a.7z", c.password, c.list, c.recurse, c.full_paths, "out",
                                      c.show_dialog, c.has_callback, c.mode),
              c.line)
        << c.what;
  }
  // Modes 2, 3, 4 for completeness of the table's switch list.
  const char* const switches[] = {" -n", " -a", " -s"};
  for (int mode = 2; mode <= 4; ++mode) {
    const Text line = BuildArchiveCommandLine("a.7z", std::nullopt, std::nullopt, false, true,
                                              "out", false, true, mode);
    EXPECT_EQ(line.substr(line.size() - 3), switches[mode - 2]);
  }
}

TEST(ArchiveCommand, LogIsLoweredExceptDoubleByteCharacters) {
  // 0x81 0x41 is one double-byte character whose trail byte is 'A': it stays.
  const char buffer[] = "Error: X\x81\x41Y\xB9\xA4Z\0ERROR: after the zero";
  EXPECT_EQ(LowerArchiverLog(buffer, sizeof buffer), "error: x\x81\x41y\xB9\xA4z");
  // No zero byte: every byte counts.
  const char full[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(LowerArchiverLog(full, 4), "abcd");
}

TEST(ArchiveCommand, Classification) {
  const struct {
    const char* log;
    int result;
  } cases[] = {
      {"Everything extracted\r\n", ArchiveSucceeded},
      {"", ArchiveSucceeded},
      {"Error: CRC failed\r\n", ArchiveFailed},
      {"ERROR: cannot open\r\nOperation Aborted\r\n", ArchiveAborted},
      {"OPERATION ABORTED\r\n", ArchiveAborted},
      {"errors: none\r\n", ArchiveSucceeded},  // the phrase is "error:" with its colon
      // A verdict is the library's own line; inside a path or an entry name that it
      // quotes, either phrase is only a name.
      {"Archive: C:\\Operation Aborted\\temp\\\\korvenith.zip\r\nExtracting  operation aborted.txt\r\n"
       "Extracting  notes error: 1.txt\r\nFiles: 2, bytes: 9, errors: 0\r\n",
       ArchiveSucceeded},
      {"Error: cannot open the archive C:\\Operation Aborted\\korvenith.zip: denied\r\n", ArchiveFailed},
      {"Extracting  a\r\nerror: the archive is damaged\r\noperation aborted\r\n", ArchiveAborted},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyArchiverLog(LowerArchiverLog(c.log, std::strlen(c.log) + 1)), c.result)
        << c.log;
  }
}

// The library's return value counts as much as its log: a log that lost its error
// line (or never had one) cannot turn a failed run into a success.
TEST(ArchiveCommand, ResultNeedsTheLogAndTheReturnValueToAgree) {
  const struct {
    int log_class;
    int returned;
    int result;
  } cases[] = {
      {ArchiveSucceeded, 0, ArchiveSucceeded}, {ArchiveSucceeded, 1, ArchiveFailed},
      {ArchiveSucceeded, 2, ArchiveFailed},    {ArchiveSucceeded, 4, ArchiveFailed},
      {ArchiveSucceeded, -1, ArchiveFailed},   {ArchiveSucceeded, 3, ArchiveAborted},
      {ArchiveFailed, 0, ArchiveFailed},       {ArchiveFailed, 3, ArchiveAborted},
      {ArchiveAborted, 0, ArchiveAborted},     {ArchiveAborted, 1, ArchiveAborted},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombineArchiverResult(c.log_class, c.returned), c.result) << c.log_class << " " << c.returned;
  }
}

TEST(ArchiveCommand, FirstErrorLineAsTheLogWroteIt) {
  const struct {
    const char* log;
    const char* line;
  } cases[] = {
      {"Extracting a\r\nError: cannot create folder C:\\X: denied\r\nerror: second\r\n",
       "Error: cannot create folder C:\\X: denied"},
      {"error: last line without a break", "error: last line without a break"},
      {"Operation Aborted\r\nerror: comes later but names the cause\r\n",
       "error: comes later but names the cause"},
      {"files: 3\r\nOperation aborted  \r\n", "Operation aborted"},
      {"Archive: C:\\Operation Aborted\\x.zip\r\nExtracting  error: x.txt\r\n", ""},
      {"Extracting  error: x.txt\r\nError: cannot create error: x.txt\r\n", "Error: cannot create error: x.txt"},
      {"Everything is Ok\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstArchiverErrorLine(c.log, std::strlen(c.log) + 1), c.line) << c.log;
  }
  // Only what comes before the first zero byte counts.
  const char buffer[] = "ok\r\n\0error: stale bytes";
  EXPECT_EQ(FirstArchiverErrorLine(buffer, sizeof buffer), "");
}

// An error line, the width of the line it is shown on, and what that line shows.
struct ShownCause {
  const char* line;
  std::size_t width;
  const char* shown;
};

TEST(ArchiveCommand, CauseForTheStatusLineFitsItsWidth) {
  const Text folder = "C:\\Program Files\\Ossel\\korvenith";
  const ShownCause cases[] = {
      // Short enough: only the log's tag goes.
      {"error: disk full", 40, "disk full"},
      {"Error:  cannot open the archive", 40, "cannot open the archive"},
      {"operation aborted", 40, "operation aborted"},
      // Too wide: the install folder is written short wherever it stands.
      {"error: cannot create the output folder C:\\Program Files\\Ossel\\korvenith: a file of that name is in the way",
       90, "cannot create the output folder C:\\\xA1\xAD\\korvenith: a file of that name is in the way"},
      {"error: cannot create file C:\\Program Files\\Ossel\\korvenith\\bin\\a.dll: denied", 60,
       "cannot create file C:\\\xA1\xAD\\korvenith\\bin\\a.dll: denied"},
      // Still too wide: cut at the end, never inside a double-byte character.
      {"error: \xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA", 7, "\xB4\xC5\xC5\xCC\xA1\xAD"},
      {"error: abcdefghij", 7, "abcde\xA1\xAD"},
  };
  for (const auto& c : cases) {
    const Text shown = CauseForStatusLine(c.line, folder, [&](const Text& t) { return t.size() <= c.width; });
    EXPECT_EQ(shown, c.shown) << c.line;
    EXPECT_LE(shown.size(), c.width) << c.line;
  }
}

// The line's own measure decides, not the count of bytes: here a double-byte
// character is three times as wide as a Latin letter, as at the status line's font.
TEST(ArchiveCommand, CauseForTheStatusLineIsCutByTheLinesMeasure) {
  const auto measure = [](const Text& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) {
        width += 3;
        ++i;
      } else {
        width += 1;
      }
    }
    return width;
  };
  const ShownCause cases[] = {
      {"error: \xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA", 12, "\xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA"},
      {"error: \xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA", 11, "\xB4\xC5\xC5\xCC\xA1\xAD"},
      {"error: ab\xB4\xC5\xC5\xCC" "cd", 9, "ab\xB4\xC5\xA1\xAD"},
      {"error: abcdef", 5, "ab\xA1\xAD"},
      // Not even the ellipsis fits: the ellipsis alone, never the text cut unmarked.
      {"error: abcdef", 2, "\xA1\xAD"},
  };
  for (const auto& c : cases) {
    const Text shown =
        CauseForStatusLine(c.line, "C:\\x\\korvenith", [&](const Text& t) { return measure(t) <= c.width; });
    EXPECT_EQ(shown, c.shown) << c.line << " in " << c.width;
  }
}

