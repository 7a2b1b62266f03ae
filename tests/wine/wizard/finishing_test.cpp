// The finish button: the first ticked of web site, program and folder, in that order
// (not the boxes' order on the page), then the end of the program with code 0. The
// shell, process and exit calls are caught at the program's imports, so nothing is
// opened or started and the test program goes on.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/wine/support/import_hook.h"
#include "tests/wine/wizard/main_window_fixture.h"

namespace {

using namespace runtime;
using wizard_test::Control;

std::vector<std::string> calls;

HINSTANCE WINAPI RecordShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT show) {
  calls.push_back(std::string(verb ? verb : "(none)") + " " + (file ? file : "") + " show " + std::to_string(show));
  return reinterpret_cast<HINSTANCE>(33);
}

BOOL WINAPI RecordCreateProcess(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES,
                                LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA startup,
                                LPPROCESS_INFORMATION) {
  calls.push_back(std::string("run ") + (application ? "(application given) " : "") + command_line + " show " +
                  std::to_string(startup->wShowWindow));
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

struct ProgramEnded {
  UINT code;
};
void WINAPI EndInsteadOfExit(UINT code) { throw ProgramEnded{code}; }

class Finishing : public wizard_test::MainWindowTest {};

TEST_F(Finishing, TheFirstTickedOfWebProgramAndFolderIsDoneThenTheProgramEnds) {
  const std::string folder = "D:\\Tools Folder\\korvenith";
  const std::string web = "open https://";
  const std::string program = "run \"" + folder + "\\Tormesk-Plumetta工具箱.exe\" show 1";
  const std::string explore = "explore " + folder + " show 1";
  const struct {
    bool web_box, folder_box, program_box;  // 选择框EX3, EX4, EX5: left to right on the page
    std::string expected;                   // the call made, "" for none
  } cases[] = {
      {false, false, false, ""},     {true, false, false, web},    {false, true, false, explore},
      {false, false, true, program}, {true, true, false, web},     {true, false, true, web},
      {false, true, true, program},  {true, true, true, web},
  };
  ImportHook shell_execute("shell32.dll", "ShellExecuteA", reinterpret_cast<void*>(&RecordShellExecute));
  ImportHook create_process("kernel32.dll", "CreateProcessA", reinterpret_cast<void*>(&RecordCreateProcess));
  ImportHook exit_process("kernel32.dll", "ExitProcess", reinterpret_cast<void*>(&EndInsteadOfExit));
  Write(Control("编辑框EX2"), EditText, folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "web " << c.web_box << ", folder " << c.folder_box << ", program "
                                    << c.program_box);
    Write(Control("选择框EX3"), CheckBoxChecked, c.web_box);
    Write(Control("选择框EX4"), CheckBoxChecked, c.folder_box);
    Write(Control("选择框EX5"), CheckBoxChecked, c.program_box);
    calls.clear();
    UINT exit_code = 0xDEAD;
    try {
      Click("按钮EX6");
    } catch (const ProgramEnded& ended) {
      exit_code = ended.code;
    }
    EXPECT_EQ(exit_code, 0u) << "the finish button did not end the program with 0";
    if (c.expected.empty()) {
      EXPECT_TRUE(calls.empty()) << calls.front();
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].compare(0, c.expected.size(), c.expected), 0) << calls[0];
    }
  }
}

}  // namespace
