// The install run: slide to page 3, start the spinner, extract the payload into the
// chosen folder with the archiver, and show its progress as it comes.
#include "wizard/install_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "wizard/archive_module.h"
#include "wizard/core/archive_command.h"
#include "wizard/core/install_progress.h"
#include "wizard/globals.h"
#include "wizard/main_window.h"
#include "wizard/own_run.h"
#include "wizard/page_transitions.h"
#include "wizard/payload_archive.h"
#include "wizard/spinner.h"
#include "wizard/status_line.h"
#include "wizard/taskbar_forwarders.h"

using namespace runtime;

namespace wizard {
namespace {

enum class RunState { NotStarted, UnderWay, Succeeded, Failed };
RunState run_state = RunState::NotStarted;
// The percentage last shown in this run; -1 before the first notification.
int shown_percentage = -1;

constexpr const char* kPayloadUnusable = "临时文件夹中的安装包无法写入或已被改动";
constexpr const char* kPayloadUsedByInstaller = "另一个安装程序正在使用临时文件夹中的安装包，请关闭它后重新运行";
constexpr const char* kPayloadUsedByProgram = "临时文件夹中的安装包正被其他程序占用";
constexpr const char* kNoTemporaryFolder = "无法使用临时文件夹，安装包未能写入";
constexpr const char* kLibraryUnusable = "解压组件 7z.dll 无法使用";
constexpr const char* kNoCause = "文件未能全部解压";

void ShowPercentage(int percentage) {
  shown_percentage = percentage;
  Unit& bar = Control("进度条EX3");
  Write(bar, ProgressPosition, percentage);
  Write(Control("标签EX19"), LabelText, std::to_string(percentage) + " %");
  SetTaskbarProgressValue(GetUnit("MainWindow"), ReadInt(bar, ProgressPosition), ReadInt(bar, ProgressMaximum));
}

void ShowCompletion() {
  run_state = RunState::Succeeded;
  if (shown_percentage != 100) ShowPercentage(100);  // an archive with nothing to write
  Write(Control("标签EX21"), LabelText, "完成安装");
  Write(Control("按钮EX5"), ButtonVisible, true);
  StopSpinner();
}

// The run stopped short, or the payload was not ours to extract: say so with the
// cause, stop the spinner and let the user leave by the close button. The button to
// go on is hidden, whatever showed it before, so no shortcut and no association
// point at a missing program.
void ShowFailure(const Text& cause) {
  run_state = RunState::Failed;
  if (shown_percentage < 0) ShowPercentage(0);
  Write(Control("标签EX20"), LabelText, "安装失败");
  const Text shown_cause =
      cause.empty() ? Text(kNoCause) : FitCauseToLabel(Control("标签EX21"), cause, ReadText(Control("编辑框EX2"), EditText));
  // The heading says that it failed; the status line has its whole width for why.
  Write(Control("标签EX21"), LabelText, shown_cause);
  StopSpinner();
  Write(Control("按钮EX5"), ButtonVisible, false);
  SetTaskbarProgressState(GetUnit("MainWindow"), 0);
  Write(Control("关闭"), ButtonDisabled, false);
}

void DisableCloseButton() { Write(Control("关闭"), ButtonDisabled, true); }

void OnInstallButtonClick() {
  // A click during another slide or the loading animation, during this run or after
  // it does nothing: one run writes the folder, and its end alone decides what the
  // page shows.
  const OwnRun page_change(page_change_under_way);
  if (!page_change.Entered() || loading_animation_under_way || run_state != RunState::NotStarted) return;
  run_state = RunState::UnderWay;
  shown_percentage = -1;
  SlideToPage(3, "标签EX3", "标签EX4", 13, false, &DisableCloseButton);
  Write(Control("标签EX21"), LabelText, "开始安装..请稍后...");
  Write(Control("标签EX21"), LabelText, "解压文件到：" + ReadText(Control("编辑框EX2"), EditText));
  StartSpinner();
  // An earlier installation is not cleared: the archiver writes over its files, and no
  // folder is removed that the user did not choose to give up.
  std::vector<ArchiveFileEntry> files(1);
  files[0].Name = "*";
  const Text archive = PayloadArchivePath();
  const Text output = ReadText(Control("编辑框EX2"), EditText);
  // The file has been held against change since it was written, its bytes are proven
  // to be ours, and the archiver is handed that very file: it reads nothing else into
  // a folder that the installer writes with its rights, whatever the name leads to.
  Text cause;
  int result = ArchiveFailed;
  const PayloadState payload = PreparePayloadArchive();
  if (payload == PayloadState::Intact) {
    result = ExtractArchive(nullptr, archive, ArchivePassword, files, false, true, output, false,
                            &ExtractionCallbackEntry, std::nullopt, &cause, HeldPayloadArchive());
  } else {
    cause = payload == PayloadState::UsedByAnotherInstaller ? kPayloadUsedByInstaller
            : payload == PayloadState::UsedByAnotherProgram ? kPayloadUsedByProgram
            : payload == PayloadState::NoTemporaryFolder    ? kNoTemporaryFolder
                                                            : kPayloadUnusable;
  }
  RemovePayloadArchive();
  if (result == ArchiveLibraryUnusable && cause.empty()) cause = kLibraryUnusable;
  if (result == ArchiveSucceeded) {
    ShowCompletion();
  } else {
    ShowFailure(cause);
  }
}

HandlerRegistration install_click("OnInstallButtonClick", &OnInstallButtonClick);

}  // namespace

void ResetInstallRun() {
  run_state = RunState::NotStarted;
  shown_percentage = -1;
}

bool InstallRunStarted() { return run_state != RunState::NotStarted; }
bool InstallRunUnderWay() { return run_state == RunState::UnderWay; }
bool InstallRunFailed() { return run_state == RunState::Failed; }

int OnExtractionProgress(HWND, UINT, UINT, const void* record) {
  if (record == nullptr) return 1;
  std::uint32_t file_size = 0, write_size = 0;
  std::memcpy(&file_size, static_cast<const char*>(record) + 0, 4);
  std::memcpy(&write_size, static_cast<const char*>(record) + 4, 4);
  const int percentage = ComputeInstallPercentage(write_size, file_size);
  ShowPercentage(percentage);
  if (percentage == 50) Write(Control("标签EX21"), LabelText, "已安装 50% 请稍后....");
  // 100 % says the archiver has come to the end of its total, not that every entry was
  // written: the completion waits for its result (OnInstallButtonClick).
  return 1;
}

// The archiver calls this on its worker thread; every change it makes belongs to the
// GUI thread, which sits in the archiver's message loop and takes it there, in the
// order of the notifications and never inside another handler.
BOOL CALLBACK ExtractionCallbackEntry(HWND window, UINT message, UINT state,
                                      archiver::ExtractionRecord* record) {
  int result = 1;
  RunOnGuiThread([&] { result = OnExtractionProgress(window, message, state, record); });
  return result;
}

}  // namespace wizard
