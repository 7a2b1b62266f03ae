// The install run against the real archiver and the embedded payload: page 3 shows
// the end the archiver reported, the payload in the temporary folder cannot be
// redirected or swapped, and a second click never starts a second run.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wine/support/import_hook.h"
#include "tests/wine/wizard/wizard_test_support.h"
#include "wizard/install_run.h"
#include "wizard/payload_archive.h"

using namespace runtime;
using namespace wizard_test;

namespace {

constexpr const char* kProgram = "Tormesk-Plumetta工具箱.exe";

bool StartsWith(const Text& text, const Text& head) { return text.compare(0, head.size(), head) == 0; }

class InstallRun : public WizardWindow {
 protected:
  // The install button as the user clicks it, into `folder`; returns when the run is
  // over, as the handler does.
  static void Install(const Text& folder) {
    Write(Control("编辑框EX2"), EditText, folder);
    Control("按钮EX4").Raise(EventKind::Click);
  }

  static void ExpectSpinnerStopped() {
    EXPECT_EQ(ReadInt(Control("时钟1"), TimerPeriod), 0);
    EXPECT_EQ(ReadInt(Control("时钟2"), TimerPeriod), 0);
    EXPECT_FALSE(ReadInt(Control("透明标签1"), UnitVisible));
  }

  static void ExpectFinished(const Text& folder) {
    EXPECT_EQ(ReadText(Control("标签EX21"), LabelText), "完成安装");
    EXPECT_EQ(ReadText(Control("标签EX19"), LabelText), "100 %");
    EXPECT_TRUE(ReadInt(Control("按钮EX5"), ButtonVisible));
    // The close button waits for the shortcut and the association (the button to go
    // on), and the system's close stays refused until then.
    EXPECT_TRUE(ReadInt(Control("关闭"), ButtonDisabled));
    EXPECT_EQ(GetUnit("MainWindow").Raise(EventKind::CanBeClosed), std::optional<bool>(false));
    EXPECT_TRUE(IsFile(folder + "\\" + kProgram));
    ExpectSpinnerStopped();
  }

  // Failed: the cause on the status line, the way out open, the way on closed.
  static void ExpectFailed(const Text& cause) {
    const Text status = ReadText(Control("标签EX21"), LabelText);
    EXPECT_TRUE(StartsWith(status, cause)) << status;
    EXPECT_EQ(ReadText(Control("标签EX20"), LabelText), "安装失败");
    const Text percentage = ReadText(Control("标签EX19"), LabelText);
    EXPECT_NE(percentage, "90%");  // the form's placeholder
    EXPECT_EQ(percentage.substr(percentage.size() > 2 ? percentage.size() - 2 : 0), " %") << percentage;
    EXPECT_FALSE(ReadInt(Control("按钮EX5"), ButtonVisible));
    EXPECT_FALSE(ReadInt(Control("关闭"), ButtonDisabled));
    EXPECT_FALSE(GetUnit("MainWindow").Raise(EventKind::CanBeClosed).has_value());
    ExpectSpinnerStopped();
  }
};

TEST_F(InstallRun, PageThreeShowsTheEndTheArchiverReported) {
  const struct Road {
    const char* name;
    void (*plant)(const Text& folder);
    const char* cause;  // how the status line's cause starts; null for a run that succeeds
  } roads[] = {
      {"a fresh folder", [](const Text&) {}, nullptr},
      {"a file standing where the install folder goes",
       [](const Text& folder) {
         CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
         WriteText(folder, "in the way");
       },
       "cannot create the output folder "},
      // Every entry is read to the end here: the archiver may well report its total.
      {"a folder standing where the program goes",
       [](const Text& folder) {
         CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
         CreateDirectoryA(folder.c_str(), nullptr);
         CreateDirectoryA((folder + "\\" + kProgram).c_str(), nullptr);
         WriteText(folder + "\\" + kProgram + "\\inside.txt", "in the way");
       },
       "cannot create file "},
  };
  int number = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (number > 0) ReloadMainWindow();
    const Text folder = Temp() + "road" + std::to_string(++number) + "\\korvenith";
    road.plant(folder);
    Install(folder);
    EXPECT_EQ(ReadInt(Control("选择夹EX1"), TabCurrentPage), 3);
    if (!road.cause) {
      ExpectFinished(folder);
    } else {
      ExpectFailed(road.cause);
    }
    EXPECT_FALSE(PathFileExistsA(PayloadPath().c_str()));
  }
}

// What stands at the payload's name when the window is created: a hidden read-only
// file an earlier run or anyone left goes, and a link is never written through. (A
// link to an existing file is left out: Wine resolves links at every open, so no
// program under Wine can remove one as itself, which Windows does for the opening
// of the entry as a reparse point.)
TEST_F(InstallRun, WhatStandsAtThePayloadsNameBeforeStartIsReplacedAndNeverFollowed) {
  const Bytes payload = LoadResourceBytes("PAYLOAD_7Z");
  ASSERT_GT(payload.size(), 1000000u);

  wizard::RemovePayloadArchive();  // the one written for this test, let go and deleted
  ASSERT_TRUE(WriteBytesToFile(PayloadPath(), Bytes{'P', 'K'}));
  ASSERT_TRUE(SetFileAttributesA(PayloadPath().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  ReloadMainWindow();
  const DWORD attributes = GetFileAttributesA(PayloadPath().c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                          FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(ReadAll(PayloadPath()) == payload);

  // Another name (a hard link) of a read-only file elsewhere: the name is freed and the
  // payload written, and the other file keeps its data and its read-only flag, which
  // belong to every name of it.
  const Text kept = Temp() + "kept.txt";
  const std::string kept_text = "someone else's";
  wizard::RemovePayloadArchive();
  WriteText(kept, kept_text);
  ASSERT_TRUE(SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateHardLinkA(PayloadPath().c_str(), kept.c_str(), nullptr));
  ReloadMainWindow();
  EXPECT_EQ(GetFileAttributesA(kept.c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ReadAll(kept), Bytes(kept_text.begin(), kept_text.end()));
  EXPECT_TRUE(ReadAll(PayloadPath()) == payload);
  // Where the system cannot delete a read-only name as it is, the name was renamed
  // aside: the same file, which goes with the folder once it may be written.
  SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);

  // A link to a place where nothing stands yet: the write must not create it there.
  const Text elsewhere = Temp() + "elsewhere.zip";
  wizard::RemovePayloadArchive();
  ASSERT_TRUE(PlantDanglingLink(PayloadPath(), elsewhere));
  ReloadMainWindow();
  EXPECT_FALSE(PathFileExistsA(elsewhere.c_str()));
  // Windows code cannot remove a dangling link under Wine.
  RunUnixProgram("/bin/rm", "-f", {PayloadPath()});
}

// The file held since start, changed in one byte and no more: the same size, other
// bytes. Only the comparison of every byte tells it from the embedded archive.
TEST_F(InstallRun, APayloadOfTheRightSizeWithOtherBytesIsNotInstalled) {
  const HANDLE held = wizard::HeldPayloadArchive();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{}, middle{};
  ASSERT_TRUE(GetFileSizeEx(held, &size));
  middle.QuadPart = size.QuadPart / 2;
  unsigned char byte = 0;
  DWORD done = 0;
  ASSERT_TRUE(SetFilePointerEx(held, middle, nullptr, FILE_BEGIN));
  ASSERT_TRUE(ReadFile(held, &byte, 1, &done, nullptr) && done == 1);
  byte ^= 0x01;
  ASSERT_TRUE(SetFilePointerEx(held, middle, nullptr, FILE_BEGIN));
  ASSERT_TRUE(WriteFile(held, &byte, 1, &done, nullptr) && done == 1);
  LARGE_INTEGER after{};
  ASSERT_TRUE(GetFileSizeEx(held, &after));
  ASSERT_EQ(after.QuadPart, size.QuadPart);

  const Text folder = Temp() + "one-byte-off\\korvenith";
  Install(folder);
  ExpectFailed("临时文件夹中的安装包无法写入或已被改动");
  EXPECT_FALSE(PathFileExistsA(folder.c_str()));
}

// The file's attributes are hidden alone. A new file also carries the archive flag on
// Windows; Wine reports that flag on every file and keeps only hidden and system, so
// what is asked of the system is watched: the held file's attributes set to hidden.
std::vector<DWORD> g_attributes_set;

BOOL WINAPI RecordingSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                                 DWORD size) {
  static const auto set = SYSTEM_FUNCTION("kernel32.dll", SetFileInformationByHandle);
  if (kind == FileBasicInfo && size >= sizeof(FILE_BASIC_INFO)) {
    g_attributes_set.push_back(static_cast<const FILE_BASIC_INFO*>(information)->FileAttributes);
  }
  return set(file, kind, information, size);
}

TEST_F(InstallRun, ThePayloadIsMadeHiddenAloneThroughItsHandle) {
  g_attributes_set.clear();
  {
    ImportHook hook("kernel32.dll", "SetFileInformationByHandle",
                    reinterpret_cast<void*>(&RecordingSetFileInformationByHandle));
    ReloadMainWindow();
  }
  ASSERT_NE(wizard::HeldPayloadArchive(), INVALID_HANDLE_VALUE);
  ASSERT_FALSE(g_attributes_set.empty());
  EXPECT_EQ(g_attributes_set.back(), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_NE(GetFileAttributesA(PayloadPath().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// TMP and TEMP too long for a path leave no temporary folder: nothing is written in
// its place (the name would lead to the root of the current drive), and the install
// says why it cannot go on.
TEST_F(InstallRun, WithoutATemporaryFolderNothingIsWrittenAndTheRunSaysWhy) {
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  const Text at_root = Text(current, 3) + "korvenith.zip";
  ASSERT_FALSE(PathFileExistsA(at_root.c_str())) << at_root;
  const Text too_long = "C:\\" + Text(300, 't');
  SetEnvironmentVariableA("TMP", too_long.c_str());
  SetEnvironmentVariableA("TEMP", too_long.c_str());
  ReloadMainWindow();
  const bool written_at_root = PathFileExistsA(at_root.c_str());
  const HANDLE held = wizard::HeldPayloadArchive();
  const Text folder = Temp() + "no-temp\\korvenith";
  Install(folder);
  SetEnvironmentVariableA("TMP", Temp().c_str());
  SetEnvironmentVariableA("TEMP", Temp().c_str());
  if (written_at_root) {
    SetFileAttributesA(at_root.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(at_root.c_str());
  }
  EXPECT_FALSE(written_at_root) << at_root;
  EXPECT_EQ(held, INVALID_HANDLE_VALUE);
  ExpectFailed("无法使用临时文件夹，安装包未能写入");
  EXPECT_FALSE(PathFileExistsA(folder.c_str()));
}

// A folder at the payload's name, with something in it or empty, is nobody's to
// remove: it stays, and the run says that the payload could not be written.
TEST_F(InstallRun, APayloadThatCouldNotBeWrittenIsReportedAndNothingIsExtracted) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "an empty folder" : "a folder with a file");
    wizard::RemovePayloadArchive();
    ASSERT_TRUE(CreateDirectoryA(PayloadPath().c_str(), nullptr));
    if (!empty) WriteText(PayloadPath() + "\\kept.txt", "someone else's");
    ReloadMainWindow();
    const Text folder = Temp() + (empty ? "unwritten-empty" : "unwritten") + "\\korvenith";
    Install(folder);
    ExpectFailed("临时文件夹中的安装包");
    EXPECT_FALSE(PathFileExistsA(folder.c_str()));
    EXPECT_NE(GetFileAttributesA(PayloadPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    if (!empty) {
      EXPECT_TRUE(IsFile(PayloadPath() + "\\kept.txt"));
    }
    runtime::DeleteDirectoryTree(PayloadPath());
  }
}

TEST_F(InstallRun, ThePayloadCannotBeChangedAfterStartAndOnlyItIsInstalled) {
  // Another archive, whose files must never reach the install folder.
  const Text other = Temp() + "other.7z";
  ASSERT_TRUE(CopyFileA(OTHER_ARCHIVE, other.c_str(), FALSE)) << OTHER_ARCHIVE;
  const Text aside = Temp() + "aside.zip";
  // What any program of the user can try, the installer running elevated or not.
  const HANDLE writer = CreateFileA(PayloadPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  SetFileAttributesA(PayloadPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(CopyFileA(other.c_str(), PayloadPath().c_str(), FALSE));
  EXPECT_FALSE(MoveFileExA(other.c_str(), PayloadPath().c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileExA(PayloadPath().c_str(), aside.c_str(), 0));
  EXPECT_FALSE(DeleteFileA(PayloadPath().c_str()));
  if (!PathFileExistsA(PayloadPath().c_str())) CopyFileA(other.c_str(), PayloadPath().c_str(), FALSE);

  const Text folder = Temp() + "swapped\\korvenith";
  Install(folder);
  ExpectFinished(folder);
  EXPECT_FALSE(PathFileExistsA((folder + "\\a.txt").c_str()));
}

// The temporary folder is reached through a link (TMP and TEMP are the user's to
// set), and the link is re-pointed after start at a folder whose korvenith.zip is
// another archive: the archiver is handed the file written and checked at start, so
// it reads nothing else, and the run fails rather than follow the name. The file
// written at start is removed where it is, and the other one is left alone.
TEST_F(InstallRun, ATemporaryFolderLinkRepointedAfterStartInstallsNothingElse) {
  const Text ours = Temp() + "ours", other = Temp() + "other", link = Temp() + "link";
  ASSERT_TRUE(CreateDirectoryA(ours.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(OTHER_ARCHIVE, (other + "\\korvenith.zip").c_str(), FALSE)) << OTHER_ARCHIVE;
  const Bytes other_bytes = ReadAll(other + "\\korvenith.zip");
  const auto wait_until = [](auto condition) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(20)) {
      if (condition()) return true;
    }
    return false;
  };
  ASSERT_TRUE(RunUnixProgram("/bin/ln", "-s", {ours, link}));
  ASSERT_TRUE(wait_until([&] { return IsDirectory(link); }));
  struct TemporaryFolder {
    explicit TemporaryFolder(const Text& folder) { Set(folder); }
    ~TemporaryFolder() { Set(Temp()); }
    static void Set(const Text& folder) {
      SetEnvironmentVariableA("TMP", folder.c_str());
      SetEnvironmentVariableA("TEMP", folder.c_str());
    }
  } through_link(link + "\\");
  ReloadMainWindow();
  ASSERT_TRUE(IsFile(ours + "\\korvenith.zip"));

  ASSERT_TRUE(RunUnixProgram("/bin/ln", "-sfn", {other, link}));
  ASSERT_TRUE(wait_until([&] { return ReadAll(link + "\\korvenith.zip") == other_bytes; }));
  const Text folder = Temp() + "relinked\\korvenith";
  Install(folder);
  ExpectFailed("cannot open the archive ");
  EXPECT_FALSE(PathFileExistsA((folder + "\\a.txt").c_str()));
  EXPECT_FALSE(PathFileExistsA((ours + "\\korvenith.zip").c_str()));
  EXPECT_TRUE(ReadAll(other + "\\korvenith.zip") == other_bytes);
  RunUnixProgram("/bin/rm", "-f", {link});
  EXPECT_TRUE(wait_until([&] { return !PathFileExistsA(link.c_str()); }));
}

// A second copy of the installer started while the first holds its payload cannot
// free the name. It says so, rather than blame the file; and when the first has ended
// by the time of the install, it writes its payload then and installs.
TEST_F(InstallRun, APayloadHeldByAnotherInstallerIsSaidSo) {
  const Bytes payload = LoadResourceBytes("PAYLOAD_7Z");
  const struct Road {
    const char* name;
    bool holds_the_payload;  // else some other content
    bool ends_before_the_install;
    const char* cause;       // null for a run that succeeds
  } roads[] = {
      {"another installer, to the end", true, false, "另一个安装程序正在使用临时文件夹中的安装包"},
      {"another program", false, false, "临时文件夹中的安装包正被其他程序占用"},
      {"another installer that ends before the install", true, true, nullptr},
  };
  int number = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    wizard::RemovePayloadArchive();
    ASSERT_TRUE(WriteBytesToFile(PayloadPath(), road.holds_the_payload ? payload : Bytes{'P', 'K'}));
    // Held as an installer holds its payload: readable, not writable or deletable.
    const HANDLE held = CreateFileA(PayloadPath().c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ReloadMainWindow();
    if (road.ends_before_the_install) {
      FILE_DISPOSITION_INFO disposition{TRUE};
      SetFileInformationByHandle(held, FileDispositionInfo, &disposition, sizeof disposition);
      CloseHandle(held);
    }
    const Text folder = Temp() + "second" + std::to_string(++number) + "\\korvenith";
    Install(folder);
    if (road.cause) {
      ExpectFailed(road.cause);
      EXPECT_FALSE(PathFileExistsA(folder.c_str()));
      // The holder's file is left as it was.
      EXPECT_EQ(ReadAll(PayloadPath()).size(), road.holds_the_payload ? payload.size() : 2u);
      CloseHandle(held);
      DeleteFileA(PayloadPath().c_str());
    } else {
      ExpectFinished(folder);
    }
    if (number < 3) ReloadMainWindow();
  }
}

// A second click on the same button, delivered from inside the first click's run
// while its page area is on the way up, as the run time delivers a quick second
// click of the user: the timer's ticks come in the run's delays.
struct SecondClick {
  const char* button = nullptr;
  int page = 0;  // the page the first click started from
  bool delivered = false;
  bool switched_page = false;  // the second click ran a slide of its own to its midpoint
};
SecondClick second_click;

void CALLBACK DeliverSecondClick(HWND, UINT, UINT_PTR, DWORD) {
  Unit& pages = Control("选择夹EX1");
  if (second_click.delivered || ReadInt(pages, UnitTop) >= 27 || ReadInt(pages, TabCurrentPage) != second_click.page) {
    return;
  }
  second_click.delivered = true;
  Control(second_click.button).Raise(EventKind::Click);
  second_click.switched_page = ReadInt(pages, TabCurrentPage) != second_click.page;
}

TEST_F(InstallRun, ASecondClickWhileItsOwnRunGoesOnDoesNothing) {
  const Text folder = Temp() + "twice\\korvenith";
  const struct Case {
    const char* button;
    int page;  // the page its click starts from
    int page_after;
  } cases[] = {{"按钮EX1", 1, 2}, {"返回", 2, 1}, {"按钮EX4", 2, 3}, {"按钮EX5", 3, 4}};
  Control("程序加载").Raise(EventKind::Periodic);
  Write(Control("编辑框EX2"), EditText, folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (c.page == 2 && ReadInt(Control("选择夹EX1"), TabCurrentPage) != 2) Control("按钮EX1").Raise(EventKind::Click);
    ASSERT_EQ(ReadInt(Control("选择夹EX1"), TabCurrentPage), c.page);
    second_click = SecondClick{c.button, c.page};
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &DeliverSecondClick);
    Control(c.button).Raise(EventKind::Click);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(second_click.delivered);
    EXPECT_FALSE(second_click.switched_page);
    EXPECT_EQ(ReadInt(Control("选择夹EX1"), TabCurrentPage), c.page_after);
    EXPECT_EQ(ReadInt(Control("选择夹EX1"), UnitTop), 27);
    if (c.page_after == 3) ExpectFinished(folder);  // not failed over a good install
  }
  // What the button to go on wrote for the run in this temporary folder.
  DeleteFileA((GetSpecialFolder(3) + "Tormesk★Plumetta工具箱.lnk").c_str());
  SHDeleteKeyA(HKEY_CLASSES_ROOT, "korvenith");
  SHDeleteKeyA(HKEY_CLASSES_ROOT, ".korvenith");
}

}  // namespace
