// The payload archive: written at start without following links, held open against
// change until the extraction has read it, checked against the embedded bytes, and
// removed only while the name still stands for our own file.
#include "wizard/payload_archive.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wizard/embedded.h"
#include "wizard/main_window.h"

namespace wizard {
namespace {

// The file written at start, open from then until it is removed or the process ends.
HANDLE held_payload = INVALID_HANDLE_VALUE;

constexpr DWORD kPieceSize = 1u << 20;

struct EmbeddedBytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The archive where the executable's image holds it, so that its 40 MB are written
// and compared without a copy.
EmbeddedBytes EmbeddedPayload() {
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC found = FindResourceA(module, kPayloadArchive, MAKEINTRESOURCEA(10));  // RT_RCDATA
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const std::uint8_t*>(data), SizeofResource(module, found)};
}

struct FileIdentity {
  DWORD volume = 0, index_high = 0, index_low = 0;
  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index_high == other.index_high && index_low == other.index_low;
  }
};

bool IdentityOf(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return true;
}

// What stands at `path` itself: a link is opened as the link, never followed.
HANDLE OpenEntryItself(const Text& path) {
  return CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Deletes the open entry when its handle closes. Deletion refuses a read-only entry,
// so that attribute goes first (on the entry itself, as it was opened).
bool DeleteOpenEntry(HANDLE entry) {
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    FILE_BASIC_INFO change{};  // times of 0 are left as they are
    change.FileAttributes = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (change.FileAttributes == 0) change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(entry, FileBasicInfo, &change, sizeof change);
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Clears the payload's name for a new file: whatever an earlier run, another program
// or an attacker left there goes, a link as itself.
bool ClearName(const Text& path) {
  const HANDLE entry = OpenEntryItself(path);
  if (entry == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool deleted = DeleteOpenEntry(entry);
  CloseHandle(entry);
  return deleted;
}

// Deletes the file at `path` only when it is the file `ours` names.
void DeleteIfOurs(const Text& path, const FileIdentity& ours) {
  const HANDLE entry = OpenEntryItself(path);
  if (entry == INVALID_HANDLE_VALUE) return;
  FileIdentity found;
  if (IdentityOf(entry, found) && found == ours) DeleteOpenEntry(entry);
  CloseHandle(entry);
}

bool WriteAll(HANDLE file, const EmbeddedBytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size - done, kPieceSize));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data + done, piece, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool Matches(HANDLE file, const EmbeddedBytes& expected) {
  LARGE_INTEGER size{}, start{};
  if (!GetFileSizeEx(file, &size) || static_cast<std::uint64_t>(size.QuadPart) != expected.size) return false;
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  std::vector<std::uint8_t> piece(kPieceSize);
  std::size_t done = 0;
  while (done < expected.size) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(expected.size - done, kPieceSize));
    DWORD read = 0;
    if (!ReadFile(file, piece.data(), wanted, &read, nullptr) || read != wanted) return false;
    if (std::memcmp(piece.data(), expected.data + done, read) != 0) return false;
    done += read;
  }
  return true;
}

// Closes the held file and deletes it, if the name still stands for it.
void ReleaseAndDelete() {
  if (held_payload == INVALID_HANDLE_VALUE) return;
  FileIdentity ours;
  const bool known = IdentityOf(held_payload, ours);
  CloseHandle(held_payload);
  held_payload = INVALID_HANDLE_VALUE;
  if (known) DeleteIfOurs(PayloadArchivePath(), ours);
}

// The archiver opens the file for reading with others' reading allowed only, which a
// handle that may write would refuse: the written file is held again for reading
// alone. Between the two opens the file must still be the one written (the new
// handle is checked against it, and its bytes are checked before the extraction).
bool HoldForReading(const Text& path) {
  FileIdentity written;
  const bool known = IdentityOf(held_payload, written);
  CloseHandle(held_payload);
  held_payload = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  FileIdentity reopened;
  if (held_payload != INVALID_HANDLE_VALUE && known && IdentityOf(held_payload, reopened) && reopened == written) {
    return true;
  }
  if (held_payload != INVALID_HANDLE_VALUE) CloseHandle(held_payload);
  held_payload = INVALID_HANDLE_VALUE;
  if (known) DeleteIfOurs(path, written);
  return false;
}

}  // namespace

bool WritePayloadArchive() {
  // A window created again lets go of the file of the one before (the name is cleared
  // below in any case).
  if (held_payload != INVALID_HANDLE_VALUE) {
    CloseHandle(held_payload);
    held_payload = INVALID_HANDLE_VALUE;
  }
  const EmbeddedBytes payload = EmbeddedPayload();
  const Text path = PayloadArchivePath();
  if (!payload.data || !ClearName(path)) return false;
  // Created only where nothing stands (a link planted since the name was cleared makes
  // this fail rather than be followed), hidden from the first moment, and shared for
  // reading alone: from here on nobody else can write, rename or delete it. Reading is
  // what the archiver does with it.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  held_payload = file;
  if (!WriteAll(file, payload)) {
    // A file cut short (a full disk) is no payload: it goes, and the run reports it.
    ReleaseAndDelete();
    return false;
  }
  return HoldForReading(path);
}

bool PayloadArchiveIsIntact() {
  if (held_payload == INVALID_HANDLE_VALUE) return false;
  const EmbeddedBytes payload = EmbeddedPayload();
  return payload.data && Matches(held_payload, payload);
}

void RemovePayloadArchive() { ReleaseAndDelete(); }

}  // namespace wizard
