// Page 2: the default and the custom install folder, each with the space on its drive,
// and the verdict whether enough is free. The verdict is shown only: the install
// button does not look at it.
#include "wizard/folder_choice.h"

#include <shlobj.h>

#include "platform/runtime/runtime.h"
#include "wizard/core/disk_space.h"
#include "wizard/globals.h"
#include "wizard/install_run.h"
#include "wizard/main_window.h"
#include "wizard/own_run.h"
#include "wizard/page_transitions.h"

using namespace runtime;

namespace wizard {
namespace {

constexpr const char* kCustomPathPlaceholder = "点击选择自定义路径";
constexpr Colour kGreen = 0x8000, kRed = 0xFF, kLightGreen = 0xE080, kOrange = 0x80FF;

struct SpaceDisplay {
  const char* free_label;
  const char* used_label;
  const char* bar;
};
constexpr SpaceDisplay kDefaultDisplay{"标签EX12", "标签EX11", "进度条EX1"};
constexpr SpaceDisplay kCustomDisplay{"标签EX15", "标签EX16", "进度条EX2"};

// Every value is measured afresh: the space on a drive changes while the page shows.
void ShowDriveSpace(const Text& path, const SpaceDisplay& display, Colour enough_colour,
                    Colour short_colour) {
  Write(Control(display.free_label), LabelText, FormatFreeSpace(path) + " 可用");
  Write(Control(display.used_label), LabelText, std::to_string(GetUsedSpaceGb(path)) + " GB 已使用");
  Write(Control(display.bar), ProgressMaximum, GetTotalSpaceGb(path));
  Write(Control(display.bar), ProgressPosition, GetUsedSpaceGb(path));
  const bool enough = IsEnoughSpace(GetFreeSpaceMb(path), RequiredFreeMb);
  Write(Control("标签EX18"), LabelText, enough ? "空间足够可以安装" : "空间不足无法安装");
  Write(Control("标签EX18"), LabelTextColour, static_cast<std::int32_t>(enough ? enough_colour : short_colour));
}

void ShowDefaultOption(Colour enough_colour, Colour short_colour) {
  ShowDriveSpace(DefaultInstallPath, kDefaultDisplay, enough_colour, short_colour);
  Write(Control("标签EX13"), LabelText, DefaultInstallPath);
}

void OnInfoNextButtonClick() {
  const OwnRun run(page_change_under_way);
  if (!run.Entered()) return;
  SlideToPage(2, "标签EX2", "标签EX3", 40, true);
  ProductPromptName = "Ossel测试";
  DefaultInstallPath = kDefaultInstallPath;
  RequiredFreeMb = 20;
  if (ReadInt(Control("选择框EX1"), CheckBoxChecked) == 1) {
    ShowDefaultOption(kGreen, kRed);
  } else {
    ShowDriveSpace(CustomInstallPath, kCustomDisplay, kLightGreen, kOrange);
  }
}

// Ticking the default option makes it the install folder again: the path box follows
// what the page shows as chosen.
void ChooseDefaultFolder() {
  Write(Control("选择框EX2"), CheckBoxChecked, false);
  Write(Control("选择框EX1"), CheckBoxChecked, true);
  ShowDefaultOption(kLightGreen, kOrange);
  Write(Control("编辑框EX2"), EditText, DefaultInstallPath.empty() ? Text(kDefaultInstallPath)
                                                                   : DefaultInstallPath);
}

bool DefaultOptionTicked() { return ReadInt(Control("选择框EX1"), CheckBoxChecked) == 1; }

// The custom option with the folder picked last: ticked, shown, and the install
// folder. With no folder ever picked there is no custom folder to install into, so
// the default one is chosen and shows as such.
void ShowCustomChoice() {
  CustomInstallPath = ReadText(Control("标签EX14"), LabelText);
  if (CustomInstallPath == kCustomPathPlaceholder) {
    ChooseDefaultFolder();
    return;
  }
  Write(Control("选择框EX2"), CheckBoxChecked, true);
  Write(Control("选择框EX1"), CheckBoxChecked, false);
  Write(Control("编辑框EX2"), EditText, CustomInstallPath);
  ShowDriveSpace(CustomInstallPath, kCustomDisplay, kLightGreen, kOrange);
}

// The browser has no owner, so MainWindow stays usable while it is open: the user may
// tick the default option, open another browser or start the install meanwhile. When
// it closes, the page is made to agree with itself again: the ticked option, its
// labels and space, and the install folder in 编辑框EX2 name the same folder.
void ChooseCustomFolder() {
  Write(Control("选择框EX2"), CheckBoxChecked, true);
  Write(Control("选择框EX1"), CheckBoxChecked, false);
  const Text prompt = "你想将〝" + ProductPromptName + "〞安装到哪个文件夹";
  const Text folder = BrowseForFolder(std::nullopt, prompt, false, std::nullopt);
  if (InstallRunStarted()) {
    // The run took its folder when it began and the finishing steps point the
    // shortcut and the association there: a late pick cannot move it. The ticks
    // follow the folder the run uses.
    const bool custom = ReadText(Control("编辑框EX2"), EditText) == ReadText(Control("标签EX14"), LabelText);
    Write(Control("选择框EX2"), CheckBoxChecked, custom);
    Write(Control("选择框EX1"), CheckBoxChecked, !custom);
    return;
  }
  if (folder != "\\") {
    Write(Control("标签EX14"), LabelText, folder + "korvenith");
  } else if (DefaultOptionTicked()) {
    // Cancelled after the default option was ticked meanwhile: that choice is the
    // user's last word, and its own handler has already shown it.
    return;
  }
  // A pick, or a cancel that keeps the folder picked last.
  ShowCustomChoice();
}

void OnDefaultFolderCheckClick() { ChooseDefaultFolder(); }
void OnDefaultFolderButtonClick() { ChooseDefaultFolder(); }
void OnCustomFolderButtonClick() { ChooseCustomFolder(); }
void OnCustomFolderCheckClick() { ChooseCustomFolder(); }

HandlerRegistration info_next("OnInfoNextButtonClick", &OnInfoNextButtonClick);
HandlerRegistration default_check("OnDefaultFolderCheckClick", &OnDefaultFolderCheckClick);
HandlerRegistration default_button("OnDefaultFolderButtonClick", &OnDefaultFolderButtonClick);
HandlerRegistration custom_button("OnCustomFolderButtonClick", &OnCustomFolderButtonClick);
HandlerRegistration custom_check("OnCustomFolderCheckClick", &OnCustomFolderCheckClick);

// GetDiskFreeSpaceExA on the first three bytes of the path, every count 0 on failure.
struct DriveTotals {
  std::int64_t total = 0, total_free = 0;
};
DriveTotals QueryDriveTotals(const Text& path) {
  ULARGE_INTEGER available{}, total{}, total_free{};
  GetDiskFreeSpaceExA(path.substr(0, 3).c_str(), &available, &total, &total_free);
  return {static_cast<std::int64_t>(total.QuadPart), static_cast<std::int64_t>(total_free.QuadPart)};
}

}  // namespace

FolderBrowserFunction FolderBrowser = &SHBrowseForFolderA;

Bytes PathToWideBytes(const Text& text) {
  const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  Bytes bytes(static_cast<std::size_t>(units) * 2, 0);
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, reinterpret_cast<wchar_t*>(bytes.data()), units);
  return bytes;
}

Text BrowseForFolder(Optional<HWND> owner, Optional<Text> prompt, Optional<bool> include_files,
                     Optional<Text> root_folder) {
  const HWND owner_window = owner.value_or(nullptr);
  PIDLIST_ABSOLUTE root = nullptr;
  SHGetFolderLocation(owner_window, CSIDL_DESKTOP, nullptr, 0, &root);
  if (root_folder) {
    const Bytes wide = PathToWideBytes(*root_folder);
    CoTaskMemFree(root);
    root = ILCreateFromPathW(reinterpret_cast<const wchar_t*>(wide.data()));
  }
  const Text title = prompt.value_or("请选择文件夹路径");
  char display_name[MAX_PATH + 1];
  memset(display_name, ' ', MAX_PATH);
  display_name[MAX_PATH] = 0;

  BROWSEINFOA info{};
  info.hwndOwner = owner_window;
  info.pidlRoot = root;
  info.pszDisplayName = display_name;
  info.lpszTitle = title.c_str();
  info.ulFlags = 0x77 | (include_files.value_or(false) ? BIF_BROWSEINCLUDEFILES : 0);
  PIDLIST_ABSOLUTE item = FolderBrowser(&info);

  Optional<Text> item_path;
  if (item) {
    char path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListA(item, path)) item_path = Text(path);
  }
  const Text result = ShapeBrowseResult(display_name, item != nullptr, item_path);
  CoTaskMemFree(item);
  CoTaskMemFree(root);
  return result;
}

std::int64_t GetDiskFreeKb(const Text& path) {
  char letter = DriveLetterOf(path);
  if (letter == 0) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    letter = DriveLetterOf(current);
  }
  const char root[] = {letter, ':', '\\', 0};
  ULARGE_INTEGER available{};
  if (letter == 0 || !GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) return -1;
  return static_cast<std::int64_t>(available.QuadPart >> 10);
}

Text FormatFreeSpace(const Text& path) {
  if (path.empty()) return Text();
  const std::int64_t kb = GetDiskFreeKb(path);
  return FormatFreeSpaceKb(kb < 0 ? 0 : kb);
}

std::int32_t GetFreeSpaceMb(const Text& path) {
  if (path.empty()) return 0;
  const std::int64_t kb = GetDiskFreeKb(path);
  return FreeMbFromKb(kb < 0 ? 0 : kb);
}

std::int32_t GetUsedSpaceGb(const Text& path) {
  const DriveTotals totals = QueryDriveTotals(path);
  return UsedGb(totals.total, totals.total_free);
}

std::int32_t GetTotalSpaceGb(const Text& path) { return TotalGb(QueryDriveTotals(path).total); }

}  // namespace wizard
