// The archive module: 7z.dll written and checked beside the installer, and one
// extraction through its command line.
#include "wizard/archive_module.h"

#include <algorithm>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"

static_assert(wizard::kArchiverReturnedAborted == archiver::SevenZipAborted &&
                  archiver::SevenZipSucceeded == 0,
              "the install run reads SevenZip()'s results by these codes");

namespace {

constexpr char kLibraryResource[] = "ARCHIVER_DLL";

Text LibraryPath() { return runtime::GetRunDirectory() + "\\7z.dll"; }

// Opens the file so that nobody can change it while it stays open, and tells whether
// it holds exactly `image`. The handle is returned open (or INVALID_HANDLE_VALUE).
HANDLE OpenIfSame(const Text& path, const Bytes& image, bool& same) {
  same = false;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || static_cast<std::uint64_t>(size.QuadPart) != image.size()) {
    return file;
  }
  Bytes content(image.size());
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD read = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
    if (!ReadFile(file, content.data() + done, piece, &read, nullptr) || read == 0) return file;
    done += read;
  }
  same = content == image;
  return file;
}

// A 7z.dll found beside the installer is used only when its bytes are our image:
// an elevated installer would otherwise run whatever a downloads folder holds under
// that name. Anything else is replaced, the name freed and the file written new, so
// that a link planted there never leads the write into another file (the run time's
// write does both); true when the file is (now) ours, and then
// `guard` keeps it from being changed until the caller closes it.
bool EnsureOwnLibrary(HANDLE& guard) {
  guard = INVALID_HANDLE_VALUE;
  const Bytes image = runtime::LoadResourceBytes(kLibraryResource);
  if (image.empty()) return false;
  const Text path = LibraryPath();
  bool same = false;
  HANDLE file = OpenIfSame(path, image, same);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!same) {
    if (!runtime::WriteBytesToFile(path, image)) return false;
  }
  guard = OpenIfSame(path, image, same);
  if (same) return true;
  if (guard != INVALID_HANDLE_VALUE) CloseHandle(guard);
  guard = INVALID_HANDLE_VALUE;
  return false;
}

struct ArchiverFunctions {
  archiver::SevenZipFunction seven_zip = nullptr;
  archiver::SevenZipSetOwnerWindowExFunction set_owner_window = nullptr;
  archiver::SevenZipKillOwnerWindowExFunction kill_owner_window = nullptr;
  archiver::SevenZipSetArchiveFileFunction set_archive_file = nullptr;
};

template <typename Function>
Function Find(const Text& path, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(runtime::FindDllFunction(path, name)));
}

// The three functions from our own 7z.dll, or false: a missing or foreign library
// is a failed extraction, never the run time's fatal error.
bool BindArchiver(ArchiverFunctions& functions) {
  HANDLE guard = INVALID_HANDLE_VALUE;
  if (!EnsureOwnLibrary(guard)) return false;
  const Text path = LibraryPath();
  functions.seven_zip = Find<archiver::SevenZipFunction>(path, "SevenZip");
  functions.set_owner_window = Find<archiver::SevenZipSetOwnerWindowExFunction>(path, "SevenZipSetOwnerWindowEx");
  functions.kill_owner_window = Find<archiver::SevenZipKillOwnerWindowExFunction>(path, "SevenZipKillOwnerWindowEx");
  functions.set_archive_file = Find<archiver::SevenZipSetArchiveFileFunction>(path, "SevenZipSetArchiveFile");
  CloseHandle(guard);
  return functions.seven_zip && functions.set_owner_window && functions.kill_owner_window &&
         functions.set_archive_file;
}

}  // namespace

int StartArchiveModule() {
  HANDLE guard = INVALID_HANDLE_VALUE;
  if (EnsureOwnLibrary(guard)) CloseHandle(guard);
  return 0;
}

int ExtractArchive(HWND owner_window, const Text& archive_path, const Optional<Text>& password,
                   const Optional<std::vector<ArchiveFileEntry>>& file_list, bool recurse,
                   bool full_paths, const Text& output_folder, Optional<bool> show_dialog,
                   Optional<archiver::ExtractionCallback> callback, Optional<int> mode,
                   Text* error_line, HANDLE archive_file) {
  const archiver::ExtractionCallback callback_address = callback.value_or(nullptr);
  const Text command_line =
      wizard::BuildArchiveCommandLine(archive_path, password, file_list, recurse, full_paths, output_folder,
                                      show_dialog, callback_address != nullptr, mode);
  ArchiverFunctions functions;
  if (!BindArchiver(functions)) return wizard::ArchiveLibraryUnusable;
  // A file that cannot be handed over is never replaced by whatever the name finds.
  if (archive_file == INVALID_HANDLE_VALUE ||
      (archive_file != nullptr && !functions.set_archive_file(archive_file))) {
    return wizard::ArchiveFailed;
  }

  functions.set_owner_window(owner_window, callback_address);
  std::vector<char> log(wizard::kArchiverLogSize, '\0');
  const int returned =
      functions.seven_zip(owner_window, command_line.c_str(), log.data(), static_cast<DWORD>(log.size()));
  functions.kill_owner_window(owner_window);
  if (archive_file != nullptr) functions.set_archive_file(nullptr);
  if (error_line) *error_line = wizard::FirstArchiverErrorLine(log.data(), log.size());
  return wizard::CombineArchiverResult(wizard::ClassifyArchiverLog(wizard::LowerArchiverLog(log.data(), log.size())),
                                       returned);
}
