// 7z.dll through its exports, as a caller loads it: the notification sequence and its
// record, the threading, cancelling, the log, the archive file handed over, the
// output folders held while they are written, and hostile or damaged archives.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/archiver/sevenzip_api.h"
#include "tests/wine/archiver/archiver_test_support.h"
#include "tests/wine/support/unix_program.h"

using namespace archiver_test;
using archiver::ExtractionRecord;

namespace {

// Holds the library's four exports. Any of them stays null when the library fails to load or lacks
// that name, and SetUp then fails the test before its body runs.
struct Library {
  archiver::SevenZipFunction seven_zip = nullptr;
  archiver::SevenZipSetOwnerWindowExFunction set_owner_window = nullptr;
  archiver::SevenZipKillOwnerWindowExFunction kill_owner_window = nullptr;
  archiver::SevenZipSetArchiveFileFunction set_archive_file = nullptr;
};

// Loads 7z.dll once per process and caches its exports in a function-local static. The library is
// never freed, so every test in the process shares one loaded library and whatever registration or
// archive file it holds.
const Library& Dll() {
  static const Library library = [] {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll = path;
    // Cuts the executable's path at its last backslash and appends the library's name. For
    // example, a program at C:\t\run.exe gives C:\t\7z.dll, so the copy beside the program is
    // loaded and not one found by the search order.
    dll = dll.substr(0, dll.rfind(L'\\')) + L"\\7z.dll";
    const HMODULE module = LoadLibraryW(dll.c_str());
    Library functions;
    // On a failed load all four pointers stay null.
    if (!module) return functions;
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
    functions.seven_zip = reinterpret_cast<archiver::SevenZipFunction>(find("SevenZip"));
    functions.set_owner_window =
        reinterpret_cast<archiver::SevenZipSetOwnerWindowExFunction>(find("SevenZipSetOwnerWindowEx"));
    functions.kill_owner_window =
        reinterpret_cast<archiver::SevenZipKillOwnerWindowExFunction>(find("SevenZipKillOwnerWindowEx"));
    functions.set_archive_file =
        reinterpret_cast<archiver::SevenZipSetArchiveFileFunction>(find("SevenZipSetArchiveFile"));
    return functions;
  }();
  return library;
}

struct RunOutput {
  int code;
  std::string log;
};

// The 0x8000-byte buffer is zero-filled so the log reads as a C string even when the library
// writes nothing into it. The returned log is the text up to the first NUL.
RunOutput RunCommand(const std::string& line, HWND window = nullptr) {
  std::vector<char> buffer(0x8000, '\0');
  const int code = Dll().seven_zip(window, line.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  return {code, std::string(buffer.data())};
}

std::string ExtractLine(const std::string& archive, const ScratchFolder& out, const std::string& rest) {
  // Quotes both the archive path and the output path so that spaces in them survive parsing. For
  // example, rest = "-hide" gives x "<archive>" -o"<out>" -hide.
  return "x \"" + Fixture(archive) + "\" -o\"" + out.Path() + "\" " + rest;
}

std::size_t Count(const std::string& text, const std::string& phrase) {
  std::size_t count = 0;
  // The next search starts one character past each match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) ++count;
  return count;
}

// Whether any notification claimed the whole total done, which only a run that
// succeeded may do.
bool ReachedTheTotal(const std::vector<Notification>& notes) {
  for (const Notification& note : notes) {
    // Records with FileSize 0 are skipped, among them the opening notice, whose record is zero
    // except for the archive path, so an empty total is never taken as reached.
    if (note.has_record && note.record.File.FileSize != 0 && note.record.File.WriteSize >= note.record.File.FileSize) {
      return true;
    }
  }
  return false;
}

std::vector<std::wstring> FolderNames(const std::wstring& folder);

// Waits up to a minute for what a program of the system beneath Wine does in its own
// time.
template <typename Condition>
bool WaitUntil(Condition condition) {
  // The subtraction is done in unsigned DWORD, so it stays correct when GetTickCount wraps. The
  // condition is checked first and then every 20 ms until 60000 ms have passed, and false means it
  // never held.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(20)) {
    if (condition()) return true;
  }
  return false;
}

// True for files and folders alike; only INVALID_FILE_ATTRIBUTES means absent.
bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes a link made beneath Wine before its folder is removed, so that nothing is
// removed through it.
void RemoveUnixLink(const std::string& link) {
  // rm -f on a link removes the link itself, not what it leads to. The wait covers the Unix
  // program finishing after this call has returned.
  RunUnixProgram("/bin/rm", "-f", {link});
  WaitUntil([&] { return !PathExists(link); });
}

// An arbitrary handle value: nothing is ever posted to it, and the test checks that every
// notification carries it back unchanged.
const HWND kRegisteredWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5678));

// Sizes of the files of basic.7z.
constexpr std::uint32_t kBasicTotal = 7 + 3145728 + 0 + 9 + 8;

class ArchiverDll : public testing::Test {
 protected:
  // Stops on the first missing export, empties the shared recorder, and drops any registration
  // left behind. Killing with window 0 matches whichever window is registered.
  void SetUp() override {
    ASSERT_NE(Dll().seven_zip, nullptr);
    ASSERT_NE(Dll().set_owner_window, nullptr);
    ASSERT_NE(Dll().kill_owner_window, nullptr);
    ASSERT_NE(Dll().set_archive_file, nullptr);
    ResetRecorder();
    Dll().kill_owner_window(nullptr);
  }
  // Drops the registration and lets go of any archive file handed over, because both live in the
  // library for the rest of the process and would reach the next test.
  void TearDown() override {
    Dll().kill_owner_window(nullptr);
    Dll().set_archive_file(nullptr);
  }

  void Register() { ASSERT_TRUE(Dll().set_owner_window(kRegisteredWindow, RecordNotification)); }
  // The notifications that RecordNotification appended to the shared recorder since the last
  // ResetRecorder.
  const std::vector<Notification>& Notes() const { return g_recorder.notifications; }
};

TEST_F(ArchiverDll, RegistrationRefusals) {
  const HWND first = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1111));
  const HWND second = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x2222));
  // With both the window and the callback null, the call is refused; a null callback is accepted
  // further down when a real window comes with it.
  EXPECT_FALSE(Dll().set_owner_window(nullptr, nullptr));
  EXPECT_TRUE(Dll().set_owner_window(nullptr, RecordNotification));
  EXPECT_TRUE(Dll().set_owner_window(first, RecordNotification));  // window 0 may be replaced
  EXPECT_FALSE(Dll().set_owner_window(second, RecordNotification));  // a window is registered
  EXPECT_FALSE(Dll().kill_owner_window(second));
  EXPECT_TRUE(Dll().kill_owner_window(first));
  EXPECT_FALSE(Dll().kill_owner_window(nullptr));  // nothing left to drop
  // After the kill nothing is registered, so a new window may register even with a null callback.
  EXPECT_TRUE(Dll().set_owner_window(second, nullptr));
  EXPECT_TRUE(Dll().kill_owner_window(nullptr));  // 0 matches whichever is registered
}

TEST_F(ArchiverDll, ExtractsWithTheWholeNotificationSequence) {
  ScratchFolder out;
  Register();
  const std::string archive = Fixture("basic.7z");
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "\"*\" -hide"));
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  EXPECT_EQ(run.log.find("error:"), std::string::npos) << run.log;

  const std::vector<Notification>& notes = Notes();
  ASSERT_GE(notes.size(), 3u);
  // Before opening: only the archive path.
  ExtractionRecord open_record;
  // Zeroing the whole record first lets memcmp compare padding and unused fields byte for byte.
  // The opening record must hold nothing but the archive path.
  std::memset(&open_record, 0, sizeof open_record);
  std::strcpy(open_record.File.SourceFileName, archive.c_str());
  EXPECT_EQ(notes.front().state, archiver::ExtractOpen);
  ASSERT_TRUE(notes.front().has_record);
  EXPECT_EQ(std::memcmp(&notes.front().record, &open_record, sizeof open_record), 0);
  // The end: no record, and just before it the whole total.
  EXPECT_EQ(notes.back().state, archiver::ExtractEnd);
  EXPECT_FALSE(notes.back().has_record);
  // The notification before the end is the last progress one, which must report WriteSize equal to
  // the whole total.
  const Notification& last = notes[notes.size() - 2];
  EXPECT_EQ(last.state, archiver::ExtractInProcess);
  EXPECT_EQ(last.record.File.FileSize, kBasicTotal);
  EXPECT_EQ(last.record.File.WriteSize, kBasicTotal);

  // RegisterWindowMessageA returns the same id for the same name within a session, so this checks
  // that each notification used the registered "wm_arcextract" message.
  const UINT message = RegisterWindowMessageA("wm_arcextract");
  std::uint32_t previous_write = 0;
  int begins = 0, progress = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const Notification& note = notes[i];
    EXPECT_EQ(note.window, kRegisteredWindow);
    EXPECT_EQ(note.message, message);
    EXPECT_NE(note.thread, GetCurrentThreadId());  // from the library's worker
    // The first (open) and last (end) notices were checked above. In the middle, FileSize is
    // always the archive's total and WriteSize is cumulative over all entries, not per file.
    if (i == 0 || i + 1 == notes.size()) continue;
    ASSERT_TRUE(note.state == archiver::ExtractBegin || note.state == archiver::ExtractInProcess) << i;
    EXPECT_EQ(note.record.File.FileSize, kBasicTotal);
    if (note.state == archiver::ExtractBegin) {
      ++begins;
      // An entry's beginning repeats the running WriteSize of the notice before it; only progress
      // notices may raise it.
      EXPECT_EQ(note.record.File.WriteSize, previous_write) << "a beginning keeps the last progress";
    } else {
      ++progress;
      EXPECT_GE(note.record.File.WriteSize, previous_write);
    }
    previous_write = note.record.File.WriteSize;
  }
  EXPECT_EQ(begins, 8);  // five files, three folders
  // Smooth but not per 4 KB: the 3 MB file alone would give 768 of those.
  EXPECT_GE(progress, 100);
  EXPECT_LE(progress, 210);
  // Fine enough that every whole percentage is shown, 50 % included.
  std::vector<bool> shown(101, false);
  for (const Notification& note : notes) {
    if (note.has_record && note.record.File.FileSize != 0) {
      // Computed in 64 bits so the product with 100 cannot wrap. For example, 1572876 of 3145752
      // bytes gives index 50.
      shown[static_cast<std::uint64_t>(note.record.File.WriteSize) * 100 / note.record.File.FileSize] = true;
    }
  }
  for (int percent = 0; percent <= 100; ++percent) EXPECT_TRUE(shown[percent]) << percent << " %";

  // The big entry's record.
  const Notification* big = nullptr;
  for (const Notification& note : notes) {
    // If an entry begins more than once, the last beginning wins; the test needs just one.
    if (note.state == archiver::ExtractBegin && std::string(note.record.File.SourceFileName) == "dir\\sub\\b.bin") {
      big = &note;
    }
  }
  ASSERT_NE(big, nullptr);
  // DestFileName is the full path inside the output folder, with the entry's own backslashed
  // relative path appended.
  EXPECT_EQ(std::string(big->record.File.DestFileName), out / "dir\\sub\\b.bin");
  EXPECT_STREQ(big->record.Mode, "LZMA2");
  EXPECT_STREQ(big->record.Attribute, "....A");
  EXPECT_NE(big->record.Crc, 0u);
  EXPECT_GT(big->record.CompressedSize, 0u);
  EXPECT_GT(big->record.Ratio, 0);
  EXPECT_LT(big->record.Ratio, 1000);
  EXPECT_EQ(big->record.OsType, 0u);
  // 2024-05-17 10:20:30 UTC in local time, in DOS form: the year and month at least.
  EXPECT_EQ(big->record.Date >> 9, 2024 - 1980);
  EXPECT_EQ((big->record.Date >> 5) & 15, 5);

  // What landed on disk.
  const std::wstring source = Widen(Fixture("source"));
  // Every regular file of the source tree must come out byte for byte equal, the one with a
  // non-ASCII name included.
  for (const wchar_t* name : {L"a.txt", L"dir\\sub\\b.bin", L"empty.txt", L"\u5DE5\u5177\u7BB1.txt", L"readonly.txt"}) {
    const auto written = ReadFileText(out.WidePath() + L"\\" + name);
    ASSERT_TRUE(written.has_value()) << Narrow(name);
    EXPECT_EQ(*written, *ReadFileText(source + L"\\" + name)) << Narrow(name);
  }
  const DWORD folder = GetFileAttributesW((out.WidePath() + L"\\dir\\emptydir").c_str());
  EXPECT_TRUE(folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_TRUE(GetFileAttributesW((out.WidePath() + L"\\readonly.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  // Modification time as stored.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW((out.WidePath() + L"\\a.txt").c_str(), GetFileExInfoStandard, &data));
  // The SYSTEMTIME fields are year, month, day of week, day, hour, minute, second and
  // milliseconds. The day of week is ignored by SystemTimeToFileTime, and the result is UTC, as
  // stored.
  SYSTEMTIME stamp{2024, 5, 0, 17, 10, 20, 30, 0};
  FILETIME expected{};
  SystemTimeToFileTime(&stamp, &expected);
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &expected), 0);
}

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Answers WM_APP with the id of the thread running the window procedure, which is the thread
  // that created the window. The answer shows which thread pumped the sent message.
  if (message == WM_APP) return static_cast<LRESULT>(GetCurrentThreadId());
  return DefWindowProcW(window, message, wparam, lparam);
}

// A global because the during_call hook takes no arguments and must still reach the owner window.
HWND g_owner = nullptr;

// A busy machine may keep the calling thread from answering for a while: half a
// minute, and once it has not answered, no further asks.
std::string AskTheCallingThread() {
  // gave_up persists across calls. After one timeout, later calls send nothing and report "not
  // served" with answer 0, so a stalled thread costs 30 s only once.
  static bool gave_up = false;
  DWORD_PTR answer = 0;
  // SMTO_BLOCK keeps the sender, called from inside a notification, waiting until the owner's
  // thread processes WM_APP or 30000 ms pass. A nonzero return means the message was answered.
  const bool served = !gave_up && SendMessageTimeoutW(g_owner, WM_APP, 0, 0, SMTO_BLOCK, 30000, &answer) != 0;
  gave_up = !served;
  // For example, "served disabled by 1234": the owner's thread answered while its window was
  // disabled.
  return std::string(served ? "served" : "not served") + (IsWindowEnabled(g_owner) ? " enabled" : " disabled") +
         " by " + std::to_string(answer);
}

TEST_F(ArchiverDll, CallingThreadKeepsDispatchingAndItsWindowIsDisabled) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = CountingWindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ArchiverTestOwner";
  RegisterClassW(&window_class);
  g_owner = CreateWindowExW(0, L"ArchiverTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(g_owner, nullptr);
  ScratchFolder out;
  Register();
  // Runs inside each notification, and its answer is stored in during_results.
  g_recorder.during_call = AskTheCallingThread;
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "-hide"), g_owner);
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  ASSERT_FALSE(g_recorder.during_results.empty());
  const std::string expected = "served disabled by " + std::to_string(GetCurrentThreadId());
  for (const std::string& result : g_recorder.during_results) EXPECT_EQ(result, expected);
  EXPECT_TRUE(IsWindowEnabled(g_owner));
  DestroyWindow(g_owner);
}

TEST_F(ArchiverDll, CancelFromTheCallback) {
  ScratchFolder out;
  Register();
  // Sets the recorder's callback to refuse a progress notification, which must end the run as
  // aborted.
  g_recorder.cancel_at_progress = 3;
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "-hide"));
  EXPECT_EQ(run.code, archiver::SevenZipAborted);
  EXPECT_NE(run.log.find("operation aborted"), std::string::npos) << run.log;
  const std::vector<Notification>& notes = Notes();
  ASSERT_GE(notes.size(), 2u);
  // Nothing after the refusing notification but the end.
  EXPECT_EQ(notes.back().state, archiver::ExtractEnd);
  const Notification& refused = notes[notes.size() - 2];
  EXPECT_EQ(refused.state, archiver::ExtractInProcess);
  // WriteSize below FileSize shows the run stopped at the refusal, before reaching the total.
  EXPECT_LT(refused.record.File.WriteSize, refused.record.File.FileSize);
  // The entry cut short is not left behind looking complete.
  EXPECT_FALSE(Exists(out.WidePath() + L"\\dir\\sub\\b.bin"));
}

// Runs inside a notification while an extraction is in progress and tries each of the four
// exports. Their results are joined into one string so a single comparison checks them all; the
// BOOLs print as 0 or 1.
std::string CallInsideAnOperation() {
  const BOOL set = Dll().set_owner_window(nullptr, RecordNotification);
  const BOOL kill = Dll().kill_owner_window(nullptr);
  const HANDLE archive = CreateFileA(Fixture("basic.7z").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  const BOOL file = Dll().set_archive_file(archive);
  // Closed at once, whether or not the library accepted it.
  CloseHandle(archive);
  char log[256] = {};
  // A log beginning with "error: " makes the string end in "logged", so a refused nested run must
  // also explain itself in its log.
  const int code = Dll().seven_zip(nullptr, "x nothing.7z -hide", log, sizeof log);
  return "set " + std::to_string(set) + " kill " + std::to_string(kill) + " file " + std::to_string(file) +
         " run " + std::to_string(code) + (std::strncmp(log, "error: ", 7) == 0 ? " logged" : " silent");
}

TEST_F(ArchiverDll, CallsDuringAnOperationAreRefused) {
  ScratchFolder out;
  Register();
  g_recorder.during_call = CallInsideAnOperation;
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "-hide"));
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  ASSERT_FALSE(g_recorder.during_results.empty());
  for (const std::string& result : g_recorder.during_results) {
    // Every nested call must be refused while the outer run goes on and succeeds, and the nested
    // run must return SevenZipBusy.
    EXPECT_EQ(result, "set 0 kill 0 file 0 run " + std::to_string(archiver::SevenZipBusy) + " logged");
  }
  // The registration made before the operation is still there.
  EXPECT_TRUE(Dll().kill_owner_window(kRegisteredWindow));
}

TEST_F(ArchiverDll, UnsafeNamesAreRefusedAndNothingLandsOutside) {
  ScratchFolder root;
  const std::string out = root / "out";
  Register();
  const std::string line = "x \"" + Fixture("hostile.7z") + "\" -o\"" + out + "\" -hide";
  const RunOutput run = RunCommand(line);
  EXPECT_EQ(run.code, archiver::SevenZipFailed);
  EXPECT_EQ(Count(run.log, "error: unsafe name refused"), 7u) << run.log;
  for (const char* name : {"../evil.txt", "..\\evil-backslash.txt", "C:evil-drive.txt", "good.txt:stream",
                           "(reserved device name): NUL.txt", "(name ending in a dot or a space): trailing."}) {
    // The log shows names with backslashes, so "../evil.txt" is looked for as "..\evil.txt".
    std::string shown = name;
    for (char& c : shown) {
      if (c == '/') c = '\\';
    }
    EXPECT_NE(run.log.find(shown), std::string::npos) << name << "\n" << run.log;
  }
  // value_or("") turns a missing file into a failed comparison rather than an exception.
  EXPECT_EQ(ReadFileText(Widen(out + "\\good.txt")).value_or(""), "good\r\n");
  // The root holds the output folder and nothing else.
  WIN32_FIND_DATAW found;
  // Lists the scratch root to prove nothing was created beside the output folder.
  const HANDLE search = FindFirstFileW((Widen(root.Path()) + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  do {
    if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(names, std::vector<std::wstring>{L"out"});
  // The relative and drive-relative forms check the current directory and the root of drive C,
  // where C:evil-drive.txt could have landed.
  EXPECT_FALSE(Exists(L"evil-drive.txt"));
  EXPECT_FALSE(Exists(L"C:\\evil-drive.txt"));
  // A run with refusals is no finished run.
  ASSERT_GE(Notes().size(), 2u);
  // The second notification carries the archive's total; refused entries are never written, so
  // ReachedTheTotal must stay false.
  EXPECT_EQ(Notes()[1].record.File.FileSize, 48u);
  EXPECT_FALSE(ReachedTheTotal(Notes()));
}

TEST_F(ArchiverDll, DamagedArchivesGiveErrorsNeverACrash) {
  const struct {
    const char* archive;
    bool opens;
  } cases[] = {
      {"missing.7z", false},
      {"garbage.7z", false},
      {"truncated.7z", false},  // its headers sit at the end that was cut
      {"damaged.7z", true},
      {"crc.7z", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    // The recorder is reset and the window registered afresh for each case, since SetUp runs once
    // per test, not per case.
    ResetRecorder();
    Register();
    ScratchFolder out;
    const RunOutput run = RunCommand(ExtractLine(c.archive, out, "-hide"));
    // Killed right after each run so the next case's Register finds nothing registered.
    Dll().kill_owner_window(nullptr);
    EXPECT_EQ(run.code, archiver::SevenZipFailed);
    EXPECT_NE(run.log.find("error: "), std::string::npos) << run.log;
    const std::vector<Notification>& notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().state, archiver::ExtractOpen);
    if (!c.opens) {
      EXPECT_EQ(notes.size(), 1u) << "an archive that cannot be opened gets its opening notice only";
      continue;
    }
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes.back().state, archiver::ExtractEnd);
    EXPECT_FALSE(ReachedTheTotal(notes)) << "a failed run never shows the whole total done";
  }
}

TEST_F(ArchiverDll, AFileWhereTheOutputFolderGoesFailsTheRunWithItsCause) {
  // "" places the output folder at the file itself; "\\sub" places it below the file.
  for (const char* below : {"", "\\sub"}) {
    SCOPED_TRACE(below);
    ResetRecorder();
    Register();
    ScratchFolder scratch;
    const std::string blocker = scratch / "blocker";
    // CREATE_NEW with no sharing, closed at once, leaving an empty file as the obstacle.
    const HANDLE file = CreateFileW(Widen(blocker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    const std::string out = blocker + below;
    const RunOutput run = RunCommand("x \"" + Fixture("basic.7z") + "\" -o\"" + out + "\" \"*\" -hide");
    Dll().kill_owner_window(nullptr);
    EXPECT_EQ(run.code, archiver::SevenZipFailed);
    // The part of the path in the way is named, once when it is the folder itself.
    const std::string named = *below ? out + ": " + blocker : blocker;
    EXPECT_NE(run.log.find("error: cannot create the output folder " + named + ": a file of that name is in the way"),
              std::string::npos)
        << run.log;
    EXPECT_FALSE(ReachedTheTotal(Notes()));
  }
}

TEST_F(ArchiverDll, FileWithBadCrcIsNotLeftBehind) {
  ScratchFolder out;
  // No window is registered here; only the log and the files are checked.
  const RunOutput run = RunCommand(ExtractLine("crc.7z", out, "-hide"));
  EXPECT_NE(run.log.find("error: CRC failed: bad.txt"), std::string::npos) << run.log;
  EXPECT_FALSE(Exists(out.WidePath() + L"\\bad.txt"));
  EXPECT_EQ(ReadFileText(out.WidePath() + L"\\good.txt").value_or(""), "good data\r\n");
}

TEST_F(ArchiverDll, BadCommandLinesAreLoggedAndTouchNothing) {
  Register();
  // In turn: an empty line, a command other than x or e, x with no archive, an unknown switch, an
  // unclosed quote, and -o with no folder.
  for (const char* line : {"", "l archive.7z", "x", "x a.7z -unknown", "x \"a.7z -hide", "x a.7z -o"}) {
    const RunOutput run = RunCommand(line);
    EXPECT_EQ(run.code, archiver::SevenZipBadCommand) << line;
    // rfind with position 0 tests only whether the log starts with "error: ".
    EXPECT_EQ(run.log.rfind("error: ", 0), 0u) << line << ": " << run.log;
  }
  // None of these lines reaches the opening notice.
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ArchiverDll, LogStaysInsideTheCallersBuffer) {
  char buffer[32];
  // The '#' bytes past the 16 the library is told about must survive, proving the log is cut to
  // fit and NUL-terminated inside the given size.
  std::memset(buffer, '#', sizeof buffer);
  Dll().seven_zip(nullptr, "x a.7z -no-such-switch-with-a-long-name", buffer, 16);
  EXPECT_LT(std::strlen(buffer), 16u);
  for (std::size_t i = 16; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  // A null buffer of size 0 still yields the result code, with nothing written.
  EXPECT_EQ(Dll().seven_zip(nullptr, "x", nullptr, 0), archiver::SevenZipBadCommand);
}

// The cases cover a non-recursive wildcard (top-level files only), -r recursion, flat extraction
// with e (no folders), -i! adding a folder with its contents, and case-insensitive matching of
// both a mask and an -ir! include.
TEST_F(ArchiverDll, MasksSwitchesAndFlatExtraction) {
  const struct {
    const char* command;
    const char* rest;
    std::vector<const wchar_t*> present;
    std::vector<const wchar_t*> absent;
  } cases[] = {
      {"x", "\"*.txt\" -hide", {L"a.txt", L"empty.txt", L"readonly.txt"}, {L"dir"}},
      {"x", "\"*.bin\" -r -hide", {L"dir\\sub\\b.bin"}, {L"a.txt", L"dir\\emptydir"}},
      {"e", "\"*.bin\" -r -hide", {L"b.bin"}, {L"dir", L"a.txt"}},
      {"x", "a.txt -i!dir -hide -y", {L"a.txt", L"dir\\sub\\b.bin", L"dir\\emptydir"}, {L"empty.txt"}},
      {"x", "\"A.TXT\" -ir!\"B.BIN\" -hide", {L"a.txt", L"dir\\sub\\b.bin"}, {L"readonly.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.rest);
    ScratchFolder out;
    const std::string line = std::string(c.command) + " \"" + Fixture("basic.7z") + "\" -o\"" + out.Path() + "\" " + c.rest;
    const RunOutput run = RunCommand(line);
    EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
    for (const wchar_t* name : c.present) EXPECT_TRUE(Exists(out.WidePath() + L"\\" + name)) << Narrow(name);
    for (const wchar_t* name : c.absent) EXPECT_FALSE(Exists(out.WidePath() + L"\\" + name)) << Narrow(name);
  }
}

TEST_F(ArchiverDll, ExtractsIntoADriveRoot) {
  const std::wstring target = L"C:\\good.txt";
  // Removed before and after, so a leftover neither makes the test pass nor stays behind on the
  // drive.
  RemoveTree(target);
  const RunOutput run = RunCommand("x \"" + Fixture("crc.7z") + "\" -oC:\\ good.txt -hide");
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  EXPECT_EQ(ReadFileText(target).value_or(""), "good data\r\n");
  RemoveTree(target);
}

bool WriteTextFile(const std::wstring& path, const std::string& text) {
  // CREATE_ALWAYS truncates any existing file. The result is true only when every byte was
  // written.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  return wrote;
}

TEST_F(ArchiverDll, ExistingFilesAreReplaced) {
  ScratchFolder out;
  const std::wstring target = out.WidePath() + L"\\a.txt";
  ASSERT_TRUE(WriteTextFile(target, "an older and longer text"));
  // The old file is longer, read-only and hidden. The new content must replace it entirely, with
  // no tail of the old text left over.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "a.txt -hide"));
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  EXPECT_EQ(ReadFileText(target).value_or(""), "alpha\r\n");
}

// A name in the output folder that is another name (a hard link) of a read-only file
// elsewhere: the name is replaced by the new file, and the other file keeps its data
// and its read-only flag, which belongs to every name of it.
TEST_F(ArchiverDll, ReplacingAHardLinkChangesNothingOfItsOtherFile) {
  ScratchFolder out, elsewhere;
  const std::wstring kept = elsewhere.WidePath() + L"\\kept.txt";
  const std::wstring target = out.WidePath() + L"\\a.txt";
  ASSERT_TRUE(WriteTextFile(kept, "kept"));
  ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  // a.txt in the output folder becomes a second name of the read-only file elsewhere.
  ASSERT_TRUE(CreateHardLinkW(target.c_str(), kept.c_str(), nullptr));
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "a.txt -hide"));
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  EXPECT_EQ(ReadFileText(target).value_or(""), "alpha\r\n");
  EXPECT_EQ(ReadFileText(kept).value_or(""), "kept");
  // The read-only flag belongs to the file, not the name, so clearing it through a.txt would show
  // up here.
  EXPECT_EQ(GetFileAttributesW(kept.c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // Where the system cannot delete a read-only name as it is, the name was renamed
  // aside in the output folder: another name of the same file, removable once this is.
  SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

LRESULT CALLBACK WatchWindowCreation(int code, WPARAM wparam, LPARAM lparam);
// A global because the hook procedure must pass its handle to CallNextHookEx.
HHOOK g_hook = nullptr;
bool g_progress_window_seen = false;

LRESULT CALLBACK WatchWindowCreation(int code, WPARAM wparam, LPARAM lparam) {
  // HCBT_CREATEWND arrives before each window of this thread is created. lpszClass may be an atom
  // rather than a string, so it is compared only when it is a pointer.
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lparam);
    const LPCWSTR name = create->lpcs->lpszClass;
    if (!IS_INTRESOURCE(name) && std::wstring(name) == L"Tormesk.ArchiverProgress") g_progress_window_seen = true;
  }
  // Passing the call on lets creation proceed.
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

TEST_F(ArchiverDll, WithoutHideTheLibraryShowsItsOwnWindowAndCallsNothing) {
  ScratchFolder out;
  Register();
  // The hook is thread-local, so seeing the window means the library made its progress window on
  // the calling thread.
  g_hook = SetWindowsHookExW(WH_CBT, WatchWindowCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  // No -hide: the library shows its own window, and the empty Notes() below show the registered
  // callback was never called.
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "\"*\""));
  UnhookWindowsHookEx(g_hook);
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  EXPECT_TRUE(g_progress_window_seen);
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(Exists(out.WidePath() + L"\\dir\\sub\\b.bin"));
  // The progress window must be gone once the call returns.
  EXPECT_EQ(FindWindowW(L"Tormesk.ArchiverProgress", nullptr), nullptr);  // gone afterwards
}

TEST_F(ArchiverDll, SamplePayloadExtractsWithTheToolboxOnTop) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring payload = program;
  payload = payload.substr(0, payload.rfind(L'\\')) + L"\\payload\\korvenith.7z";
  ScratchFolder out;
  Register();
  const RunOutput run =
      RunCommand("x \"" + Narrow(payload) + "\" -o\"" + out.Path() + "\" \"*\" -hide");
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  const auto program_bytes = ReadFileText(out.WidePath() + L"\\Tormesk-Plumetta\u5DE5\u5177\u7BB1.exe");
  ASSERT_TRUE(program_bytes.has_value());
  // Begins with the "MZ" header of a Windows executable.
  EXPECT_EQ(program_bytes->substr(0, 2), "MZ");
  ASSERT_GE(Notes().size(), 3u);
  const auto& last = Notes()[Notes().size() - 2].record.File;
  EXPECT_GT(last.FileSize, 0u);
  EXPECT_EQ(last.WriteSize, last.FileSize);
}

TEST_F(ArchiverDll, ArchiveHeldOpenForWritingByItsOwnerStillExtracts) {
  // A caller may keep the archive open, sharing reading only, so that nobody can
  // replace it during the run.
  ScratchFolder scratch;
  const std::wstring archive = Widen(scratch / "held.7z");
  ASSERT_TRUE(CopyFileW(Widen(Fixture("basic.7z")).c_str(), archive.c_str(), FALSE));
  // Another handle has write access open, so the library's own open must share writing to succeed.
  const HANDLE held = CreateFileW(archive.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Register();
  const std::string out = scratch / "out";
  const RunOutput run = RunCommand("x \"" + Narrow(archive) + "\" -o\"" + out + "\" \"*\" -hide");
  CloseHandle(held);
  EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
  EXPECT_EQ(ReadFileText(Widen(out + "\\a.txt")).value_or(""), "alpha\r\n");
  EXPECT_TRUE(ReachedTheTotal(Notes()));
}

// Names in the folder without "." and "..", in the order FindNextFileW gives them. A missing or
// unreadable folder gives an empty list.
std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

TEST_F(ArchiverDll, NothingIsWrittenThroughALinkBelowTheOutputFolder) {
  // links\inside holds "dir", a link to links\outside, where basic.7z's dir\...
  // would land.
  const std::wstring links = Widen(Fixture("links"));
  const std::wstring inside = links + L"\\inside";
  // Without the reparse point the test would prove nothing, so it stops here.
  ASSERT_NE(GetFileAttributesW((inside + L"\\dir").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
      << "the fixture's link is not seen as one";
  // Empty beforehand, so anything found there later came from this run.
  ASSERT_TRUE(FolderNames(links + L"\\outside").empty());
  Register();
  const RunOutput run = RunCommand("x \"" + Fixture("basic.7z") + "\" -o\"" + Narrow(inside) + "\" \"*\" -hide");
  const std::vector<std::wstring> outside = FolderNames(links + L"\\outside");
  // What the run may have written beside the links goes; the links stay.
  for (const wchar_t* name : {L"a.txt", L"empty.txt", L"\u5DE5\u5177\u7BB1.txt", L"readonly.txt"}) {
    // Cleanup comes before the expectations so a failing run still leaves the fixture tree as it
    // was, the dir link included.
    RemoveTree(inside + L"\\" + name);
  }
  for (const std::wstring& name : outside) RemoveTree(links + L"\\outside\\" + name);

  EXPECT_EQ(run.code, archiver::SevenZipFailed);
  // gtest streams the message only on failure, when outside is not empty, so front() is safe
  // there.
  EXPECT_TRUE(outside.empty()) << Narrow(outside.front());
  EXPECT_NE(run.log.find("error: " + Narrow(inside) + "\\dir is a link"), std::string::npos) << run.log;
  EXPECT_FALSE(ReachedTheTotal(Notes()));
}

// A folder of 32 LZMA coders in a chain, each claiming a 1.5 GiB dictionary: each
// coder alone might pass, together they would take the process's whole memory.
std::string ChainedCoderArchive() {
  std::string header = {0x01, 0x04, 0x06, 0x00, 0x01, 0x09, 0x05, 0x00, 0x07, 0x0B, 0x01, 0x00, 0x20};
  for (int i = 0; i < 32; ++i) header += std::string{0x23, 0x03, 0x01, 0x01, 0x05, 0x5D, 0x00, 0x00, 0x00, 0x60};
  // Appends 31 pairs of neighbouring indices, (0,1) up to (30,31).
  for (int i = 0; i + 1 < 32; ++i) header += {static_cast<char>(i), static_cast<char>(i + 1)};
  // Little-endian encoding of value into size bytes. For example, le(0x60000000, 8) gives 00 00 00
  // 60 00 00 00 00, and 0x60000000 bytes is 1.5 GiB.
  auto le = [](std::uint64_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
  };
  header += 0x0C;
  for (int i = 0; i < 32; ++i) header += '\xFF' + le(0x60000000, 8);  // 1.5 GiB out of each
  header += std::string{0x00, 0x00, 0x05, 0x01, 0x11, 0x05, 0x00, 'a', 0x00, 0x00, 0x00, 0x00, 0x00};
  const std::string packed = "hello";
  // Bitwise CRC-32 with the reflected polynomial 0xEDB88320, all-ones start and final inversion.
  // 0u - (value & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
  // applied without a branch.
  auto crc = [](const std::string& data) {
    std::uint32_t value = 0xFFFFFFFFu;
    for (unsigned char c : data) {
      value ^= c;
      for (int k = 0; k < 8; ++k) value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
    }
    return ~value;
  };
  // 20 bytes: where the header starts past the packed data (packed.size()), the header's length,
  // and the header's CRC.
  const std::string start = le(packed.size(), 8) + le(header.size(), 8) + le(crc(header), 4);
  // The explicit length 8 keeps the NUL inside the prefix, which would otherwise end the C string.
  // The start's CRC follows it, then "hello" and the header.
  return std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + le(crc(start), 4) + start + packed + header;
}

TEST_F(ArchiverDll, AFolderBeyondTheMemoryLimitIsRefusedBeforeDecoding) {
  ScratchFolder scratch;
  const std::string archive = scratch / "chain.7z";
  const std::string bytes = ChainedCoderArchive();
  const HANDLE file = CreateFileW(Widen(archive).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  Register();
  const std::string out = scratch / "out";
  const RunOutput run = RunCommand("x \"" + archive + "\" -o\"" + out + "\" \"*\" -hide");
  EXPECT_EQ(run.code, archiver::SevenZipFailed);
  // The whole folder's claimed memory is checked against 512 MiB before any decoding, so the
  // output folder must stay empty or absent.
  EXPECT_NE(run.log.find("beyond the limit of 512 MiB"), std::string::npos) << run.log;
  EXPECT_TRUE(FolderNames(Widen(out)).empty());
  EXPECT_FALSE(ReachedTheTotal(Notes()));
}

// Whether this process may write a file of `bytes` bytes (a file size limit on the
// process makes larger writes fail, as a full disk does).
bool CanWriteAFileOf(const std::wstring& path, std::size_t bytes) {
  // Writes a probe of the given size and deletes it. False if the file cannot be created or fewer
  // bytes were written.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::vector<char> data(bytes, 'x');
  DWORD written = 0;
  const bool wrote = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) && written == bytes;
  CloseHandle(file);
  DeleteFileW(path.c_str());
  return wrote;
}

std::string SystemText(DWORD code) {
  char text[512] = {};
  // The system's text for the code, with trailing CR, LF and dots trimmed so it can be searched
  // inside a log line.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text, nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) message.pop_back();
  return message;
}

// Runs for real as the CTest entry wine_archiver_write_failure, which limits the
// size of the files the process may write to 2 MiB: basic.7z's 3 MiB b.bin then
// fails part way, as on a full disk.
TEST_F(ArchiverDll, AFailedWriteStopsTheRunAndLeavesNoPartialFile) {
  ScratchFolder out;
  // 3u << 20 is 3 MiB. If a probe of that size succeeds, no file size limit is in force, and the
  // test skips.
  if (CanWriteAFileOf(Widen(out / "probe.bin"), 3u << 20)) {
    GTEST_SKIP() << "needs a file size limit under 3 MiB (CTest's wine_archiver_write_failure sets one)";
  }
  Register();
  const RunOutput run = RunCommand(ExtractLine("basic.7z", out, "\"*\" -hide"));
  EXPECT_EQ(run.code, archiver::SevenZipFailed);
  const std::string failed_line = "error: cannot write " + out / "dir\\sub\\b.bin" + ": ";
  const std::size_t at = run.log.find(failed_line);
  ASSERT_NE(at, std::string::npos) << run.log;
  // The cause is the text after the failed line's prefix up to the next CRLF. If no CRLF follows,
  // npos makes the length huge, and substr takes the rest of the log.
  const std::string cause = run.log.substr(at + failed_line.size(), run.log.find("\r\n", at) - at - failed_line.size());
  EXPECT_FALSE(cause.empty());
  // The system's text for ERROR_SUCCESS would mean the cause came from a last-error value read too
  // late.
  EXPECT_EQ(cause.find(SystemText(ERROR_SUCCESS)), std::string::npos) << "a stale error code: " << cause;
  EXPECT_EQ(Count(run.log, "error: "), 1u) << "nothing is tried after the failed write\n" << run.log;
  EXPECT_FALSE(Exists(out.WidePath() + L"\\dir\\sub\\b.bin"));
  // The entries that follow b.bin in its folder are never decoded or written.
  EXPECT_TRUE(Exists(out.WidePath() + L"\\a.txt"));
  EXPECT_FALSE(Exists(out.WidePath() + L"\\readonly.txt"));
  EXPECT_FALSE(Exists(out.WidePath() + L"\\\u5DE5\u5177\u7BB1.txt"));
  EXPECT_FALSE(ReachedTheTotal(Notes()));
  EXPECT_EQ(Notes().back().state, archiver::ExtractEnd);
}

}  // namespace

// The archive file handed over is what is read, and only where the command line's
// name leads to that very file: a name that leads to another file, even one with the
// same bytes, or through a link re-pointed since, fails the run before anything is
// written.
TEST_F(ArchiverDll, TheArchiveFileHandedOverIsReadOnlyWhereItsNameLeadsToIt) {
  ScratchFolder scratch;
  const std::string held = scratch / "held.7z", copy = scratch / "copy.7z", other = scratch / "other.7z";
  const std::string link = scratch / "link";
  ASSERT_TRUE(CopyFileA(Fixture("basic.7z").c_str(), held.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(Fixture("basic.7z").c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(Fixture("crc.7z").c_str(), other.c_str(), FALSE));
  CreateDirectoryA((scratch / "to-held").c_str(), nullptr);
  CreateDirectoryA((scratch / "to-other").c_str(), nullptr);
  // A second name of held, so it must count as the file handed over.
  ASSERT_TRUE(CreateHardLinkA((scratch / "to-held\\korvenith.zip").c_str(), held.c_str(), nullptr));
  // A separate file with crc.7z's bytes, which the link is later pointed at.
  ASSERT_TRUE(CopyFileA(other.c_str(), (scratch / "to-other\\korvenith.zip").c_str(), FALSE));
  // Held as the installer holds its payload: others may read it, no one may change it.
  const HANDLE file = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Dll().set_archive_file(file));
  CloseHandle(file);  // the library keeps its own handle

  // ln -sfn replaces the link in place instead of descending into the folder it leads to. The wait
  // lasts until the file through the link has the low 32 bits of the expected file's size.
  const auto point_link = [&](const char* folder) {
    RunUnixProgram("/bin/ln", "-sfn", {scratch / folder, link});
    const std::string through = link + "\\korvenith.zip";
    const std::string expected = scratch / (std::string(folder) + "\\korvenith.zip");
    return WaitUntil([&] {
      WIN32_FILE_ATTRIBUTE_DATA a{}, b{};
      return GetFileAttributesExA(through.c_str(), GetFileExInfoStandard, &a) &&
             GetFileAttributesExA(expected.c_str(), GetFileExInfoStandard, &b) && a.nFileSizeLow == b.nFileSizeLow;
    });
  };
  const struct Road {
    const char* name;
    std::string archive;
    const char* link_to;  // where the link leads first, if the archive goes through it
    bool succeeds;
  } roads[] = {
      {"its own name", held, nullptr, true},
      {"another name of the same file", scratch / "to-held\\korvenith.zip", nullptr, true},
      {"a link that leads to it", link + "\\korvenith.zip", "to-held", true},
      {"a copy with the same bytes", copy, nullptr, false},
      {"the link re-pointed at another archive", link + "\\korvenith.zip", "to-other", false},
      {"a name where nothing stands", scratch / "missing.7z", nullptr, false},
  };
  // The order matters: the link is pointed at to-held before its first case and re-pointed at
  // to-other before the later one.
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (road.link_to) {
      ASSERT_TRUE(point_link(road.link_to));
    }
    ScratchFolder out;
    ResetRecorder();
    Register();
    const RunOutput run = RunCommand("x \"" + road.archive + "\" -o\"" + out.Path() + "\" \"*\" -hide");
    Dll().kill_owner_window(nullptr);
    if (road.succeeds) {
      EXPECT_EQ(run.code, archiver::SevenZipSucceeded) << run.log;
      EXPECT_EQ(ReadFileText(out.WidePath() + L"\\a.txt").value_or(""), "alpha\r\n");
    } else {
      EXPECT_EQ(run.code, archiver::SevenZipFailed) << run.log;
      // The error names the archive exactly as the command line gave it.
      EXPECT_NE(run.log.find("error: cannot open the archive " + road.archive), std::string::npos) << run.log;
      EXPECT_TRUE(FolderNames(out.WidePath()).empty());
      EXPECT_FALSE(ReachedTheTotal(Notes()));
    }
  }
  // Let go: the name is read as before.
  ASSERT_TRUE(Dll().set_archive_file(nullptr));
  ScratchFolder out;
  EXPECT_EQ(RunCommand("x \"" + copy + "\" -o\"" + out.Path() + "\" a.txt -hide").code, archiver::SevenZipSucceeded);
  // The link is removed with rm before the scratch folder's removal, so nothing is deleted through
  // it.
  RemoveUnixLink(link);
}

// The only error line names an entry of 40,000 characters, more than the 32 KB log:
// it is cut, not left out, and the result says the run failed.
TEST_F(ArchiverDll, AnErrorLineLongerThanTheLogIsCutAndTheRunFails) {
  ScratchFolder out;
  Register();
  const RunOutput run = RunCommand(ExtractLine("long-name.7z", out, "\"*\" -hide"));
  EXPECT_EQ(run.code, archiver::SevenZipFailed);
  // The log must fit the 0x8000-byte buffer with its NUL.
  EXPECT_LT(run.log.size(), 0x8000u);
  const std::size_t error = run.log.find("error: ");
  ASSERT_NE(error, std::string::npos) << run.log.substr(0, 300);
  // The cut is marked by "..." and CRLF after the kept part of the name, so the line is shortened
  // rather than dropped.
  EXPECT_NE(run.log.find("nnnnnnnn...\r\n", error), std::string::npos);
  // The summary still counts the one error.
  EXPECT_NE(run.log.find("errors: 1\r\n"), std::string::npos);
  EXPECT_FALSE(ReachedTheTotal(Notes()));
}

// While a folder below the output folder is being written, it and the output folder
// are held: Windows refuses to rename them. Beneath Wine a program of the system can
// still rename a folder and put a link in its place; the files that follow are made
// inside the folder held, wherever its name now is, never through the link.
struct SwapDuringWrite {
  // out is the output folder and elsewhere is the link's target. folder_move and root_move keep
  // the Windows errors, staying 0 if a rename succeeded; swapped is true only when all four Unix
  // steps finished.
  std::string out, elsewhere;
  bool tried = false;
  DWORD folder_move = 0, root_move = 0;  // the errors of Windows' renames
  bool swapped = false;
};
// A global because the during_call hook takes no arguments.
SwapDuringWrite g_swap;

std::string SwapTheFolderBeingWritten() {
  // Called on every notification; it acts once, on the first progress notice whose source names
  // a-big.dat, and always returns "".
  const Notification& note = g_recorder.notifications.back();
  if (g_swap.tried || note.state != archiver::ExtractInProcess ||
      std::string(note.record.File.SourceFileName).find("a-big.dat") == std::string::npos) {
    return "";
  }
  g_swap.tried = true;
  const std::string folder = g_swap.out + "\\dir";
  // Both Windows renames must fail with ERROR_SHARING_VIOLATION while the folder is being written;
  // GetLastError is read only on failure.
  if (!MoveFileA(folder.c_str(), (g_swap.out + "\\moved").c_str())) g_swap.folder_move = GetLastError();
  if (!MoveFileA(g_swap.out.c_str(), (g_swap.out + "-moved").c_str())) g_swap.root_move = GetLastError();
  const std::string moved = g_swap.out + "\\moved-beneath";
  // The && chain stops at the first failing step: move dir aside beneath Wine, wait, plant a link
  // at its old name, wait.
  g_swap.swapped = RunUnixProgram("/bin/mv", "", {folder, moved}) &&
                   WaitUntil([&] { return PathExists(moved) && !PathExists(folder); }) &&
                   RunUnixProgram("/bin/ln", "-s", {g_swap.elsewhere, folder}) &&
                   WaitUntil([&] { return PathExists(folder); });
  return "";
}

TEST_F(ArchiverDll, FoldersBeingWrittenCannotBeSwapped) {
  ScratchFolder scratch, elsewhere;
  g_swap = SwapDuringWrite{scratch / "out", elsewhere.Path()};
  Register();
  g_recorder.during_call = SwapTheFolderBeingWritten;
  const RunOutput run = RunCommand("x \"" + Fixture("tree.7z") + "\" -o\"" + g_swap.out + "\" \"*\" -hide");
  EXPECT_TRUE(g_swap.tried);
  EXPECT_EQ(g_swap.folder_move, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(g_swap.root_move, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ASSERT_TRUE(g_swap.swapped);
  // Nothing reached the link's target, and z-later.dat, extracted after the swap, landed in the
  // held folder under its new name.
  EXPECT_TRUE(FolderNames(elsewhere.WidePath()).empty()) << run.log;
  EXPECT_EQ(ReadFileText(Widen(g_swap.out + "\\moved-beneath\\z-later.dat")).value_or(""), "later\r\n") << run.log;
  // Removes the link before the scratch folders go, so nothing is removed through it.
  RemoveUnixLink(g_swap.out + "\\dir");
}
