// Page 2's custom option with a stand-in for the shell's folder browser: the space
// shown for a picked folder against the drive's own figures, in the custom option's
// controls, and a page that agrees with itself whatever the user did on MainWindow
// while the browser (which has no owner) was open.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/wine/wizard/wizard_test_support.h"
#include "wizard/folder_choice.h"
#include "wizard/install_run.h"

using namespace runtime;
using namespace wizard_test;

namespace {

constexpr const char* kDefaultFolder = "C:\\Program Files\\Ossel\\korvenith";

// One opening of the browser: what the user does on MainWindow while it is open,
// then the folder picked (ending in a backslash) or, when empty, a cancel.
struct Browse {
  std::function<void()> meanwhile;
  Text pick;
};
std::deque<Browse> browses;
int browses_opened = 0;

PIDLIST_ABSOLUTE WINAPI StandInBrowser(LPBROWSEINFOA info) {
  ++browses_opened;
  if (browses.empty()) return nullptr;
  const Browse browse = browses.front();
  browses.pop_front();
  if (browse.meanwhile) browse.meanwhile();
  if (browse.pick.empty()) return nullptr;  // cancelled: the name buffer stays as it was
  const Text folder = browse.pick.substr(0, browse.pick.size() - 1);
  const Text name = folder.substr(folder.rfind('\\') + 1);
  lstrcpynA(info->pszDisplayName, name.c_str(), MAX_PATH);
  return ILCreateFromPathA(folder.c_str());
}

void Click(const char* control) { Control(control).Raise(EventKind::Click); }

// GetDiskFreeSpaceExA on the folder's drive, as the drive itself reports it.
struct DriveFigures {
  std::uint64_t free_for_user = 0, total = 0, total_free = 0;
};
DriveFigures Measure(const Text& folder) {
  ULARGE_INTEGER available{}, total{}, total_free{};
  EXPECT_TRUE(GetDiskFreeSpaceExA(folder.substr(0, 3).c_str(), &available, &total, &total_free));
  return {available.QuadPart, total.QuadPart, total_free.QuadPart};
}

// A number followed by a unit, as the free-space label shows it, in bytes' terms: the
// shown count must lie between what the drive reported before and after.
bool ShownBetween(std::int64_t shown, std::int64_t a, std::int64_t b) {
  return shown >= std::min(a, b) && shown <= std::max(a, b);
}

class FolderChoice : public WizardWindow {
 protected:
  void SetUp() override {
    WizardWindow::SetUp();
    wizard::FolderBrowser = &StandInBrowser;
    browses.clear();
    browses_opened = 0;
    folder_a_ = Temp() + "pick-a\\";
    folder_b_ = Temp() + "pick-b\\";
    CreateDirectoryA(folder_a_.c_str(), nullptr);
    CreateDirectoryA(folder_b_.c_str(), nullptr);
    ShowPageTwo();
  }
  void TearDown() override {
    wizard::FolderBrowser = &SHBrowseForFolderA;
    WizardWindow::TearDown();
  }

  // The ticked option, its labels and 编辑框EX2 name one folder: the default one, or
  // the custom `folder` (picked, ending in a backslash).
  static void ExpectPageAgrees(const Text& custom_folder) {
    const bool custom = !custom_folder.empty();
    EXPECT_EQ(ReadInt(Control("选择框EX1"), CheckBoxChecked), custom ? 0 : 1);
    EXPECT_EQ(ReadInt(Control("选择框EX2"), CheckBoxChecked), custom ? 1 : 0);
    const Text install = custom ? custom_folder + "korvenith" : Text(kDefaultFolder);
    EXPECT_EQ(ReadText(Control("编辑框EX2"), EditText), install);
    if (custom) {
      EXPECT_EQ(ReadText(Control("标签EX14"), LabelText), install);
      EXPECT_EQ(CustomInstallPath, install);
    } else {
      EXPECT_EQ(ReadText(Control("标签EX13"), LabelText), kDefaultFolder);
    }
  }

  Text folder_a_, folder_b_;
};

TEST_F(FolderChoice, APickedFolderShowsItsDrivesSpaceInTheCustomOptionsControls) {
  // The default option's display, which the custom option must leave alone.
  for (const char* label : {"标签EX12", "标签EX11"}) Write(Control(label), LabelText, "untouched");
  Write(Control("进度条EX1"), ProgressMaximum, 77);
  Write(Control("进度条EX1"), ProgressPosition, 33);

  const DriveFigures before = Measure(folder_a_);
  browses = {{nullptr, folder_a_}};
  Click("按钮EX3");
  const DriveFigures after = Measure(folder_a_);
  ExpectPageAgrees(folder_a_);

  const std::int64_t kb_before = static_cast<std::int64_t>(before.free_for_user >> 10);
  const std::int64_t kb_after = static_cast<std::int64_t>(after.free_for_user >> 10);
  const Text free_text = ReadText(Control("标签EX15"), LabelText);
  long long shown = -1;
  char unit[8] = {};
  ASSERT_EQ(std::sscanf(free_text.c_str(), "%lld %2s", &shown, unit), 2) << free_text;
  if (std::string(unit) == "GB") {
    EXPECT_TRUE(ShownBetween(shown, kb_before / 1048576, kb_after / 1048576)) << free_text;
    EXPECT_GE(std::max(kb_before, kb_after), 1048576);
  } else {
    EXPECT_EQ(std::string(unit), "MB") << free_text;
    EXPECT_TRUE(ShownBetween(shown, kb_before / 1024, kb_after / 1024)) << free_text;
    EXPECT_LT(std::min(kb_before, kb_after), 1048576);
  }
  EXPECT_NE(free_text.find(" 可用"), Text::npos) << free_text;

  const auto used_gb = [](const DriveFigures& d) {
    return static_cast<std::int64_t>((d.total - d.total_free) / 1073741824);
  };
  const Text used_text = ReadText(Control("标签EX16"), LabelText);
  long long used = -1;
  ASSERT_EQ(std::sscanf(used_text.c_str(), "%lld", &used), 1) << used_text;
  EXPECT_TRUE(ShownBetween(used, used_gb(before), used_gb(after))) << used_text;
  EXPECT_EQ(used_text.substr(used_text.find(' ')), " GB 已使用");
  EXPECT_EQ(ReadInt(Control("进度条EX2"), ProgressMaximum), static_cast<std::int32_t>(before.total / 1073741824));
  EXPECT_TRUE(ShownBetween(ReadInt(Control("进度条EX2"), ProgressPosition), used_gb(before), used_gb(after)));

  const bool enough = std::min(kb_before, kb_after) / 1024 > 20;
  EXPECT_EQ(ReadText(Control("标签EX18"), LabelText), enough ? "空间足够可以安装" : "空间不足无法安装");
  EXPECT_EQ(ReadInt(Control("标签EX18"), LabelTextColour), enough ? 0xE080 : 0x80FF);

  for (const char* label : {"标签EX12", "标签EX11"}) EXPECT_EQ(ReadText(Control(label), LabelText), "untouched");
  EXPECT_EQ(ReadInt(Control("进度条EX1"), ProgressMaximum), 77);
  EXPECT_EQ(ReadInt(Control("进度条EX1"), ProgressPosition), 33);
}

TEST_F(FolderChoice, AfterTheBrowserClosesThePageNamesOneFolder) {
  const auto tick_default = [] { Click("选择框EX1"); };
  const Text a = folder_a_, b = folder_b_;
  const struct Case {
    const char* name;
    std::vector<Browse> browses;  // the custom option is clicked once for each first-level entry
    int clicks;
    Text expected;  // the custom folder, or empty for the default one
  } cases[] = {
      {"a cancel keeps the folder picked last", {{nullptr, a}, {nullptr, ""}}, 2, a},
      {"the default ticked while a second browser is open, then a cancel", {{nullptr, a}, {tick_default, ""}}, 2, ""},
      {"the default ticked while a second browser is open, then a pick", {{nullptr, a}, {tick_default, b}}, 2, b},
      {"the default ticked while the first browser is open, then a cancel", {{tick_default, ""}}, 1, ""},
      {"a cancel before any pick", {{nullptr, ""}}, 1, ""},
      {"a browser opened inside another picks, the outer one is cancelled",
       {{nullptr, a}, {[] { Click("按钮EX3"); }, ""}, {nullptr, b}}, 2, b},
      {"the default, then the custom option again while a browser is open",
       {{nullptr, a}, {[] { Click("选择框EX1"); Click("选择框EX2"); }, ""}, {nullptr, ""}}, 2, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Page 2 as first entered: the default option, no custom folder picked yet.
    Write(Control("标签EX14"), LabelText, "点击选择自定义路径");
    Click("选择框EX1");
    browses.assign(c.browses.begin(), c.browses.end());
    browses_opened = 0;
    for (int i = 0; i < c.clicks; ++i) Click(i % 2 ? "选择框EX2" : "按钮EX3");
    EXPECT_TRUE(browses.empty());
    EXPECT_EQ(browses_opened, static_cast<int>(c.browses.size()));
    ExpectPageAgrees(c.expected);
  }
}

// The install run takes its folder when it begins; a folder picked in a browser that
// stayed open meanwhile must not move the shortcut and the association elsewhere.
TEST_F(FolderChoice, AFolderPickedAfterTheInstallBeganDoesNotMoveIt) {
  const Text planted = folder_a_ + "korvenith";
  WriteText(planted, "the run fails at once here");
  browses = {{nullptr, folder_a_}, {[] { Click("按钮EX4"); }, folder_b_}};
  Click("按钮EX3");
  Click("按钮EX3");
  EXPECT_TRUE(wizard::InstallRunStarted());
  EXPECT_EQ(ReadText(Control("编辑框EX2"), EditText), planted);
  EXPECT_EQ(ReadText(Control("标签EX14"), LabelText), planted);
  EXPECT_EQ(ReadInt(Control("选择框EX2"), CheckBoxChecked), 1);
  EXPECT_EQ(ReadInt(Control("选择框EX1"), CheckBoxChecked), 0);
}

}  // namespace
