// The last two steps: after the extraction, the shortcut and the file association;
// on the last page, at most one of the offered actions, then the end.
#include <windows.h>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "wizard/main_window.h"
#include "shell/file_association.h"
#include "shell/shell_open.h"
#include "wizard/own_run.h"
#include "wizard/page_transitions.h"
#include "wizard/taskbar_forwarders.h"

using namespace runtime;

namespace wizard {
namespace {

constexpr const char* kLinkFileName = "Tormesk★Plumetta工具箱.lnk";
constexpr const char* kProgramFileSuffix = "\\Tormesk-Plumetta工具箱.exe";
constexpr const char* kFileTypeDescription = "Tormesk高级主题包";
constexpr const char* kExtensions = "korvenith";
constexpr const char* kMakerWebAddress = "https://www.ossel.example.com/korvenith/";

Text InstallFolder() { return ReadText(Control("编辑框EX2"), EditText); }
Text ProgramPath() { return InstallFolder() + kProgramFileSuffix; }
bool Ticked(const char* box) { return ReadInt(Control(box), CheckBoxChecked) == 1; }

void OnProgressNextButtonClick() {
  const OwnRun run(page_change_under_way);
  if (!run.Entered()) return;
  SetTaskbarProgressState(GetUnit("MainWindow"), 0);
  CreateShortcut(GetSpecialFolder(3) + kLinkFileName, ProgramPath(), std::nullopt, std::nullopt,
                 InstallFolder());
  SetFileAssociation(ProgramPath(), kExtensions, Text(ProgramPath()), Text(kFileTypeDescription),
                     std::nullopt);
  Write(Control("关闭"), ButtonDisabled, false);
  SlideToPage(4, "标签EX4", "标签EX5", 13, false);
}

// The precedence is web site, then program, then folder: not the boxes' order on the
// page.
void OnFinishButtonClick() {
  static bool under_way = false;
  const OwnRun run(under_way);
  if (!run.Entered()) return;
  if (Ticked("选择框EX3")) {
    ShellOpen(kMakerWebAddress);
  } else if (Ticked("选择框EX5")) {
    RunProgram("\"" + ProgramPath() + "\"", false, SW_SHOWNORMAL);
  } else if (Ticked("选择框EX4")) {
    ShellExecuteVerb(2, InstallFolder(), std::nullopt, std::nullopt, SW_SHOWNORMAL);
  }
  EndProgram(0);
}

HandlerRegistration progress_next("OnProgressNextButtonClick", &OnProgressNextButtonClick);
HandlerRegistration finish("OnFinishButtonClick", &OnFinishButtonClick);

}  // namespace
}  // namespace wizard
