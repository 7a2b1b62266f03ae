// The payload archive: written at start without following links, held open against
// change until the extraction has read it, checked against the embedded bytes, and
// removed only while the name still stands for our own file.
#include "wizard/payload_archive.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/common/remove_entry_win.h"
#include "wizard/embedded.h"
#include "wizard/main_window.h"

namespace wizard {
namespace {

// The file written at start, open from then until it is removed or the process ends.
HANDLE held_payload = INVALID_HANDLE_VALUE;
// Why the last write left no file held.
PayloadState write_failure = PayloadState::Unusable;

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

// A file at the name that someone holds open against deletion: another copy of this
// installer holds its payload so from start to end, anything else is some program.
PayloadState HolderOf(const Text& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return PayloadState::UsedByAnotherProgram;
  const EmbeddedBytes payload = EmbeddedPayload();
  const bool ours = payload.data && Matches(file, payload);
  CloseHandle(file);
  return ours ? PayloadState::UsedByAnotherInstaller : PayloadState::UsedByAnotherProgram;
}

// Clears the payload's name for a new file: whatever an earlier run, another program
// or an attacker left there goes, a link as itself, and no file that shares its data
// with it (a hard link's other names) is changed. Sets `write_failure` when the name
// cannot be freed.
bool ClearName(const Text& path) {
  if (removal::ClearName(path)) return true;
  write_failure = GetLastError() == ERROR_SHARING_VIOLATION ? HolderOf(path) : PayloadState::Unusable;
  return false;
}

// Hidden and nothing else: a new file also carries the archive attribute, which would
// offer it to backups.
bool HideAlone(HANDLE file) {
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
  return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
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

// Deletes the held file through its own handle, wherever its name now is, and lets
// it go; what stands at the name meanwhile is never touched.
void ReleaseAndDelete() {
  if (held_payload == INVALID_HANDLE_VALUE) return;
  removal::RemoveEntry(held_payload, removal::WidePath(PayloadArchivePath()));
  CloseHandle(held_payload);
  held_payload = INVALID_HANDLE_VALUE;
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
  write_failure = PayloadState::Unusable;
  if (path.empty()) {
    write_failure = PayloadState::NoTemporaryFolder;
    return false;
  }
  if (!payload.data || !ClearName(path)) return false;
  // Created only where nothing stands (a link planted since the name was cleared makes
  // this fail rather than be followed), hidden from the first moment, and shared for
  // reading alone: from here on nobody else can write, rename or delete it. The
  // archiver is handed this file itself; the right to delete lets it go by handle.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Another copy of the installer may have taken the name since it was cleared.
    if (GetLastError() == ERROR_FILE_EXISTS) write_failure = HolderOf(path);
    return false;
  }
  held_payload = file;
  if (!WriteAll(file, payload)) {
    // A file cut short (a full disk) is no payload: it goes, and the run reports it.
    ReleaseAndDelete();
    return false;
  }
  HideAlone(file);  // as the file was created hidden, a failure here harms nothing
  return true;
}

bool PayloadArchiveIsIntact() {
  if (held_payload == INVALID_HANDLE_VALUE) return false;
  const EmbeddedBytes payload = EmbeddedPayload();
  return payload.data && Matches(held_payload, payload);
}

PayloadState PreparePayloadArchive() {
  if (held_payload == INVALID_HANDLE_VALUE && !WritePayloadArchive()) return write_failure;
  return PayloadArchiveIsIntact() ? PayloadState::Intact : PayloadState::Unusable;
}

HANDLE HeldPayloadArchive() { return held_payload; }

void RemovePayloadArchive() { ReleaseAndDelete(); }

}  // namespace wizard
