// The install run against the real archiver and the embedded payload: page 3 shows
// the end the archiver reported, the payload in the temporary folder cannot be
// redirected or swapped, and a second click never starts a second run.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_TRUE(StartsWith(status, "安装失败：" + cause)) << status;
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
    bool succeeds;
  } roads[] = {
      {"a fresh folder", [](const Text&) {}, true},
      {"a file standing where the install folder goes",
       [](const Text& folder) {
         CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
         WriteText(folder, "in the way");
       },
       false},
      // Every entry is read to the end here: the archiver may well report its total.
      {"a folder standing where the program goes",
       [](const Text& folder) {
         CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
         CreateDirectoryA(folder.c_str(), nullptr);
         CreateDirectoryA((folder + "\\" + kProgram).c_str(), nullptr);
         WriteText(folder + "\\" + kProgram + "\\inside.txt", "in the way");
       },
       false},
  };
  int number = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (number > 0) ReloadMainWindow();
    const Text folder = Temp() + "road" + std::to_string(++number) + "\\korvenith";
    road.plant(folder);
    Install(folder);
    EXPECT_EQ(ReadInt(Control("选择夹EX1"), TabCurrentPage), 3);
    if (road.succeeds) {
      ExpectFinished(folder);
    } else {
      ExpectFailed("error:");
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

  // A link to a place where nothing stands yet: the write must not create it there.
  const Text elsewhere = Temp() + "elsewhere.zip";
  wizard::RemovePayloadArchive();
  ASSERT_TRUE(PlantDanglingLink(PayloadPath(), elsewhere));
  ReloadMainWindow();
  EXPECT_FALSE(PathFileExistsA(elsewhere.c_str()));
  // Windows code cannot remove a dangling link under Wine.
  RunUnixProgram("/bin/rm", "-f", {PayloadPath()});
}

TEST_F(InstallRun, APayloadThatCouldNotBeWrittenIsReportedAndNothingIsExtracted) {
  wizard::RemovePayloadArchive();
  ASSERT_TRUE(CreateDirectoryA(PayloadPath().c_str(), nullptr));
  WriteText(PayloadPath() + "\\kept.txt", "someone else's");
  ReloadMainWindow();
  const Text folder = Temp() + "unwritten\\korvenith";
  Install(folder);
  ExpectFailed("临时文件夹中的安装包");
  EXPECT_FALSE(PathFileExistsA(folder.c_str()));
  EXPECT_TRUE(IsFile(PayloadPath() + "\\kept.txt"));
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
