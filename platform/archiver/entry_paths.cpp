// Splitting, checking and matching of the names stored in an archive.
#include "platform/archiver/entry_paths.h"

namespace archiver {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Windows opens a device instead of a file for these names, whatever follows the
// first dot and whatever case they take, in any folder; through "\\?\" paths it
// creates them literally instead, as files Explorer can neither open nor delete.
bool IsDeviceName(const std::u16string& part) {
  std::u16string base = part.substr(0, part.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  for (char16_t& c : base) c = AsciiUpper(c);
  if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL" || base == u"CONIN$" ||
      base == u"CONOUT$") {
    return true;
  }
  if (base.size() != 4 || (base.compare(0, 3, u"COM") != 0 && base.compare(0, 3, u"LPT") != 0)) return false;
  const char16_t digit = base[3];
  // The superscript digits one to three count as digits here too.
  return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

bool MatchPartsAt(const PathParts& mask, const PathParts& entry, std::size_t start) {
  if (entry.size() - start < mask.size()) return false;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!MatchWildcard(mask[i], entry[start + i])) return false;
  }
  return true;
}

}  // namespace

PathParts SplitPathParts(const std::u16string& name) {
  PathParts parts;
  std::u16string part;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      if (!part.empty() && part != u".") parts.push_back(part);
      part.clear();
    } else {
      part += name[i];
    }
  }
  return parts;
}

EntryPathVerdict CheckEntryPath(const std::u16string& name) {
  if (!name.empty() && IsSeparator(name[0])) return EntryPathVerdict::Absolute;
  if (name.find(u':') != std::u16string::npos) return EntryPathVerdict::Drive;
  const PathParts parts = SplitPathParts(name);
  for (const std::u16string& part : parts) {
    if (part == u"..") return EntryPathVerdict::Parent;
  }
  for (const std::u16string& part : parts) {
    if (IsDeviceName(part)) return EntryPathVerdict::Device;
    if (part.back() == u'.' || part.back() == u' ') return EntryPathVerdict::TrailingDotOrSpace;
  }
  if (parts.empty()) return EntryPathVerdict::Empty;
  return EntryPathVerdict::Ok;
}

const char* EntryPathVerdictText(EntryPathVerdict verdict) {
  switch (verdict) {
    case EntryPathVerdict::Ok: return "";
    case EntryPathVerdict::Empty: return "empty name";
    case EntryPathVerdict::Absolute: return "absolute path";
    case EntryPathVerdict::Drive: return "path with a drive or stream";
    case EntryPathVerdict::Parent: return "path leaving the output folder";
    case EntryPathVerdict::Device: return "reserved device name";
    case EntryPathVerdict::TrailingDotOrSpace: return "name ending in a dot or a space";
  }
  return "";
}

bool MatchWildcard(const std::u16string& pattern, const std::u16string& name) {
  if (pattern == u"*.*") return true;
  std::size_t p = 0, n = 0;
  std::size_t star = std::u16string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::u16string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool MatchMask(const PathParts& mask, bool recursive, const PathParts& entry) {
  if (mask.empty() || entry.empty()) return false;
  if (!recursive) return MatchPartsAt(mask, entry, 0);
  for (std::size_t start = 0; start < entry.size(); ++start) {
    if (MatchPartsAt(mask, entry, start)) return true;
  }
  return false;
}

}  // namespace archiver
