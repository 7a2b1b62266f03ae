// The archive module: 7z.dll beside the program (written, kept, replaced, refused)
// and ExtractArchive through it. Each test runs in a process of its own, from a
// folder of its own, so the library loaded by one never blocks another.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/commands.h"
#include "tests/wine/archiver/archiver_test_support.h"
#include "tests/wine/support/import_hook.h"
#include "wizard/archive_module.h"

using namespace archiver_test;

namespace {

Text LibraryPath() { return runtime::GetRunDirectory() + "\\7z.dll"; }

Bytes Image() { return runtime::LoadResourceBytes("ARCHIVER_DLL"); }

Bytes FileBytes(const Text& path) {
  const auto text = ReadFileText(Widen(path));
  return text ? Bytes(text->begin(), text->end()) : Bytes();
}

FILETIME WriteTime(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

bool LibraryLoaded() { return GetModuleHandleA(LibraryPath().c_str()) != nullptr; }

class ArchiveModule : public testing::Test {
 protected:
  void SetUp() override {
    // Test processes may run side by side, but they share the program's folder and
    // its 7z.dll: one at a time, each holding the turn until it ends (its library
    // stays loaded till then), and the next one waits for the file to be let go.
    static const HANDLE turn = CreateMutexW(nullptr, FALSE, L"Tormesk.ArchiveModuleTests");
    ASSERT_NE(turn, nullptr);
    const DWORD waited = WaitForSingleObject(turn, 60000);
    ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
    for (int attempt = 0; attempt < 100 && Exists(Widen(LibraryPath())); ++attempt) {
      SetFileAttributesA(LibraryPath().c_str(), FILE_ATTRIBUTE_NORMAL);
      RemoveTree(Widen(LibraryPath()));
      if (Exists(Widen(LibraryPath()))) Sleep(50);
    }
    ASSERT_FALSE(Exists(Widen(LibraryPath())));
    ASSERT_GT(Image().size(), 1000u);
    ResetRecorder();
  }
};

TEST_F(ArchiveModule, StartWritesTheLibraryWhenMissing) {
  EXPECT_EQ(StartArchiveModule(), 0);
  EXPECT_EQ(FileBytes(LibraryPath()), Image());
}

TEST_F(ArchiveModule, StartLeavesOurOwnLibraryAlone) {
  ASSERT_TRUE(runtime::WriteBytesToFile(LibraryPath(), Image()));
  const HANDLE file = CreateFileA(LibraryPath().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME old_time{0x10000000, 0x01C00000};
  SetFileTime(file, nullptr, nullptr, &old_time);
  CloseHandle(file);
  EXPECT_EQ(StartArchiveModule(), 0);
  const FILETIME after = WriteTime(LibraryPath());
  EXPECT_EQ(CompareFileTime(&after, &old_time), 0) << "not rewritten";
}

TEST_F(ArchiveModule, StartReplacesAForeignLibrary) {
  const Bytes foreign = {'M', 'Z', 'n', 'o', 't', ' ', 'o', 'u', 'r', 's'};
  ASSERT_TRUE(runtime::WriteBytesToFile(LibraryPath(), foreign));
  EXPECT_EQ(StartArchiveModule(), 0);
  EXPECT_EQ(FileBytes(LibraryPath()), Image());
}

// A hard link planted at the library's name, leading to a file of someone else's: the
// name is freed and our library written new, and that file keeps its bytes.
TEST_F(ArchiveModule, StartNeverWritesThroughAHardLinkAtTheLibrarysName) {
  ScratchFolder elsewhere;
  const Text other = elsewhere.Path() + "\\someone-elses.bin";
  const Bytes kept = {'k', 'e', 'p', 't'};
  ASSERT_TRUE(runtime::WriteBytesToFile(other, kept));
  ASSERT_TRUE(CreateHardLinkA(LibraryPath().c_str(), other.c_str(), nullptr));
  EXPECT_EQ(StartArchiveModule(), 0);
  EXPECT_EQ(FileBytes(other), kept);
  EXPECT_EQ(FileBytes(LibraryPath()), Image());
}

TEST_F(ArchiveModule, AForeignLibraryThatCannotBeReplacedIsNeverLoaded) {
  // A copy of a real DLL with the three names missing stands for a planted library;
  // read-only, so it cannot be written over.
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), Widen(LibraryPath()).c_str(), FALSE));
  SetFileAttributesA(LibraryPath().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(StartArchiveModule(), 0);
  ScratchFolder out;
  const int result = ExtractArchive(nullptr, Fixture("basic.7z"), Text(), std::vector<ArchiveFileEntry>{}, false,
                                    true, out.Path(), false, RecordNotification, std::nullopt);
  EXPECT_EQ(result, wizard::ArchiveLibraryUnusable);
  EXPECT_FALSE(LibraryLoaded());
  EXPECT_TRUE(g_recorder.notifications.empty());
}

TEST_F(ArchiveModule, AFolderNamedLikeTheLibraryGivesAFailureNotAFatalError) {
  ASSERT_TRUE(CreateDirectoryA(LibraryPath().c_str(), nullptr));
  EXPECT_EQ(StartArchiveModule(), 0);
  ScratchFolder out;
  EXPECT_EQ(ExtractArchive(nullptr, Fixture("basic.7z"), Text(), std::nullopt, false, true, out.Path()),
            wizard::ArchiveLibraryUnusable);
}

TEST_F(ArchiveModule, InstallRunCallExtractsEverythingWithProgress) {
  ASSERT_EQ(StartArchiveModule(), 0);
  ScratchFolder out;
  ArchiveFileEntry all;
  all.Name = "*";
  // Two backslashes before the name, as the install run builds the path.
  Text archive = Fixture("basic.7z");
  archive.insert(archive.rfind('\\'), "\\");
  const int result = ExtractArchive(nullptr, archive, Text(), std::vector<ArchiveFileEntry>{all}, false,
                                    true, out.Path(), false, RecordNotification, std::nullopt);
  EXPECT_EQ(result, wizard::ArchiveSucceeded);
  EXPECT_TRUE(LibraryLoaded());
  const auto& notes = g_recorder.notifications;
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(notes.front().state, archiver::ExtractOpen);
  EXPECT_EQ(notes.back().state, archiver::ExtractEnd);
  const auto& last = notes[notes.size() - 2].record.File;
  EXPECT_EQ(last.WriteSize, last.FileSize);
  EXPECT_TRUE(Exists(out.WidePath() + L"\\dir\\sub\\b.bin"));
  EXPECT_TRUE(Exists(out.WidePath() + L"\\\u5DE5\u5177\u7BB1.txt"));
  // The registration lasted for the call only: a new window may register now.
  // (Bound the same way the module binds, by full path.)
  auto set_owner = reinterpret_cast<archiver::SevenZipSetOwnerWindowExFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(LibraryPath().c_str()), "SevenZipSetOwnerWindowEx")));
  ASSERT_NE(set_owner, nullptr);
  EXPECT_TRUE(set_owner(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x42)), RecordNotification));
}

TEST_F(ArchiveModule, ResultsFollowTheLog) {
  ASSERT_EQ(StartArchiveModule(), 0);
  const struct {
    const char* archive;
    int result;
  } cases[] = {
      {"hostile.7z", wizard::ArchiveFailed},
      {"crc.7z", wizard::ArchiveFailed},
      {"missing.7z", wizard::ArchiveFailed},
  };
  for (const auto& c : cases) {
    ScratchFolder out;
    EXPECT_EQ(ExtractArchive(nullptr, Fixture(c.archive), std::nullopt, std::nullopt, false, true, out.Path(),
                             std::nullopt, RecordNotification),
              c.result)
        << c.archive;
  }
  // The callback cancels at its first progress notice.
  ResetRecorder();
  g_recorder.cancel_at_progress = 0;
  ScratchFolder out;
  EXPECT_EQ(ExtractArchive(nullptr, Fixture("basic.7z"), std::nullopt, std::nullopt, false, true, out.Path(),
                           std::nullopt, RecordNotification),
            wizard::ArchiveAborted);
}

// SevenZip() standing in for the library's own, with the log and the result a case
// gives: the module must judge both, whichever of them tells of the failure.
const char* g_stand_in_log = "";
int g_stand_in_result = 0;

int WINAPI StandInSevenZip(HWND, LPCSTR, LPSTR output, DWORD size) {
  lstrcpynA(output, g_stand_in_log, static_cast<int>(size));
  return g_stand_in_result;
}

// Looked up before the hook goes in: the lookup itself calls GetProcAddress.
decltype(&GetProcAddress) g_real_get_proc_address = nullptr;

FARPROC WINAPI GetProcAddressWithStandIn(HMODULE module, LPCSTR name) {
  if (reinterpret_cast<std::uintptr_t>(name) > 0xFFFF && lstrcmpA(name, "SevenZip") == 0) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&StandInSevenZip));
  }
  return g_real_get_proc_address(module, name);
}

TEST_F(ArchiveModule, ResultsWeighTheLibrarysVerdictLinesAndItsReturnValue) {
  ASSERT_EQ(StartArchiveModule(), 0);
  const struct {
    const char* log;
    int returned;
    int result;
  } cases[] = {
      {"Files: 0, bytes: 0, errors: 0\r\n", archiver::SevenZipSucceeded, wizard::ArchiveSucceeded},
      // A log that says nothing of it does not hide a failed or cancelled run.
      {"Files: 0, bytes: 0, errors: 0\r\n", archiver::SevenZipFailed, wizard::ArchiveFailed},
      {"", archiver::SevenZipFailed, wizard::ArchiveFailed},
      {"Files: 1, bytes: 9, errors: 0\r\n", archiver::SevenZipAborted, wizard::ArchiveAborted},
      // The phrases inside a path or an entry name the library quotes are no verdict.
      {"Archive: C:\\Operation Aborted\\temp\\\\korvenith.zip\r\nExtracting  error: notes.txt\r\n"
       "Extracting  operation aborted.txt\r\nFiles: 2, bytes: 9, errors: 0\r\n",
       archiver::SevenZipSucceeded, wizard::ArchiveSucceeded},
      {"error: cannot open the archive C:\\Operation Aborted\\x.zip: denied\r\n", archiver::SevenZipFailed,
       wizard::ArchiveFailed},
  };
  g_real_get_proc_address = SYSTEM_FUNCTION("kernel32.dll", GetProcAddress);
  ImportHook hook("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&GetProcAddressWithStandIn));
  for (const auto& c : cases) {
    g_stand_in_log = c.log;
    g_stand_in_result = c.returned;
    ScratchFolder out;
    EXPECT_EQ(ExtractArchive(nullptr, Fixture("basic.7z"), std::nullopt, std::nullopt, false, true, out.Path(),
                             std::nullopt, RecordNotification),
              c.result)
        << c.log << " returned " << c.returned;
  }
}

}  // namespace
