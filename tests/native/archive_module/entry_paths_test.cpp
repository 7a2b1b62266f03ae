// Entry names: refusing those that leave the output folder, and mask matching.
#include <gtest/gtest.h>

#include "platform/archiver/entry_paths.h"

using namespace archiver;

TEST(EntryPaths, SplitDropsEmptyAndDotParts) {
  EXPECT_EQ(SplitPathParts(u"a/./b\\\\c/"), (PathParts{u"a", u"b", u"c"}));
  EXPECT_TRUE(SplitPathParts(u"./").empty());
}

TEST(EntryPaths, Verdicts) {
  const struct {
    const char16_t* name;
    EntryPathVerdict verdict;
  } cases[] = {
      {u"Tormesk-Plumetta\u5DE5\u5177\u7BB1.exe", EntryPathVerdict::Ok},
      {u"data/sub/file.bin", EntryPathVerdict::Ok},
      {u"data\\..x\\x..y", EntryPathVerdict::Ok},  // dots inside names are harmless
      {u"./a", EntryPathVerdict::Ok},
      {u"", EntryPathVerdict::Empty},
      {u"./", EntryPathVerdict::Empty},
      {u"/etc/passwd", EntryPathVerdict::Absolute},
      {u"\\Windows\\x.dll", EntryPathVerdict::Absolute},
      {u"\\\\server\\share\\x", EntryPathVerdict::Absolute},
      {u"C:\\Windows\\x.dll", EntryPathVerdict::Drive},
      {u"C:x.dll", EntryPathVerdict::Drive},
      {u"file.txt:stream", EntryPathVerdict::Drive},
      {u"../evil.txt", EntryPathVerdict::Parent},
      {u"..\\evil.txt", EntryPathVerdict::Parent},
      {u"a/../../evil.txt", EntryPathVerdict::Parent},
      {u"a/b/..", EntryPathVerdict::Parent},
      // Device names in any part, any case, with or without an extension.
      {u"CON", EntryPathVerdict::Device},
      {u"bin/nul.txt", EntryPathVerdict::Device},
      {u"Aux.tar.gz/readme", EntryPathVerdict::Device},
      {u"prn", EntryPathVerdict::Device},
      {u"com1", EntryPathVerdict::Device},
      {u"a/LPT9.log", EntryPathVerdict::Device},
      {u"COM\u00B2", EntryPathVerdict::Device},
      {u"conin$", EntryPathVerdict::Device},
      {u"CONOUT$.txt", EntryPathVerdict::Device},
      {u"NUL .txt", EntryPathVerdict::Device},  // blanks before the dot are dropped too
      {u"CONSOLE.txt", EntryPathVerdict::Ok},
      {u"COM10", EntryPathVerdict::Ok},
      {u"LPT", EntryPathVerdict::Ok},
      {u"xnul", EntryPathVerdict::Ok},
      {u"a/.nul", EntryPathVerdict::Ok},
      // Windows drops a last dot or blank: the file made would not be the one named.
      {u"readme.", EntryPathVerdict::TrailingDotOrSpace},
      {u"folder./file", EntryPathVerdict::TrailingDotOrSpace},
      {u"a/b ", EntryPathVerdict::TrailingDotOrSpace},
      {u"...", EntryPathVerdict::TrailingDotOrSpace},
      {u" lead", EntryPathVerdict::Ok},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckEntryPath(c.name), c.verdict) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
  EXPECT_STREQ(EntryPathVerdictText(EntryPathVerdict::Ok), "");
  for (EntryPathVerdict verdict : {EntryPathVerdict::Parent, EntryPathVerdict::Device, EntryPathVerdict::TrailingDotOrSpace}) {
    EXPECT_STRNE(EntryPathVerdictText(verdict), "");
  }
}

TEST(EntryPaths, Wildcards) {
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
  } cases[] = {
      {u"*", u"anything.txt", true},      {u"*", u"", true},
      {u"*.*", u"noextension", true},     {u"*.TXT", u"A.TXT", true},
      {u"*.TXT", u"A.TXT.BAK", false},    {u"A?C", u"ABC", true},
      {u"A?C", u"AC", false},             {u"*B*B", u"ABXBB", true},
      {u"A*", u"BA", false},              {u"**X", u"YYX", true},
      {u"EXACT", u"EXACT", true},         {u"EXACT", u"EXACTLY", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match);
  }
}

TEST(EntryPaths, MasksMatchLeadingPartsOrAnyLevelWhenRecursive) {
  const PathParts top = SplitPathParts(u"A.TXT");
  const PathParts deep = SplitPathParts(u"DIR/SUB/A.TXT");
  const PathParts txt = SplitPathParts(u"*.TXT");
  EXPECT_TRUE(MatchMask(txt, false, top));
  EXPECT_FALSE(MatchMask(txt, false, deep));
  EXPECT_TRUE(MatchMask(txt, true, deep));
  // A matched folder brings what it holds.
  EXPECT_TRUE(MatchMask(SplitPathParts(u"DIR"), false, deep));
  EXPECT_TRUE(MatchMask(SplitPathParts(u"*"), false, deep));
  EXPECT_TRUE(MatchMask(SplitPathParts(u"DIR/SUB"), false, deep));
  EXPECT_FALSE(MatchMask(SplitPathParts(u"SUB"), false, deep));
  EXPECT_TRUE(MatchMask(SplitPathParts(u"SUB/*.TXT"), true, deep));
  EXPECT_FALSE(MatchMask(PathParts{}, true, deep));
}
