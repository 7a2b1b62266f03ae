// Names inside an archive: splitting them into folders, refusing those that would
// land outside the output folder or that Windows cannot handle as files, and matching
// them against the command's masks.
// Portable, over UTF-16 names as the 7z headers store them.
#pragma once

#include <string>
#include <vector>

namespace archiver {

using PathParts = std::vector<std::u16string>;

// Splits at '/' and '\', dropping empty and "." parts.
PathParts SplitPathParts(const std::u16string& name);

enum class EntryPathVerdict {
  Ok,
  Empty,     // nothing left to name a file
  Absolute,  // begins with a separator (root or network path)
  Drive,     // holds a ':' (a drive, or a stream of another file)
  Parent,    // a ".." part climbs out of the output folder
  Device,    // a part that Windows reserves for a device (CON, NUL, COM1.txt ...)
  TrailingDotOrSpace,  // a part ending in '.' or ' ', which Windows drops from names
};
EntryPathVerdict CheckEntryPath(const std::u16string& name);
// For the log: "absolute path", ...; empty for Ok.
const char* EntryPathVerdictText(EntryPathVerdict verdict);

// '*' matches any run of characters, '?' one; "*.*" matches every name. Compares code
// units exactly: callers fold letter case on both sides first.
bool MatchWildcard(const std::u16string& pattern, const std::u16string& name);

// A mask matches an entry when its parts match the entry's leading parts (so a
// matched folder brings everything inside it); a recursive mask may also match
// starting at any deeper folder.
bool MatchMask(const PathParts& mask, bool recursive, const PathParts& entry);

}  // namespace archiver
