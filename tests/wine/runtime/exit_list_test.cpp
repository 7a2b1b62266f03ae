// How the process ends: runs the probe program and looks at its exit code and at what
// its exit routines wrote.
#include <windows.h>

#include <gtest/gtest.h>


#include "platform/runtime/commands.h"
#include "tests/wine/support/probe_files.h"

namespace {

PROCESS_INFORMATION StartProbe(const Text& arguments) {
  Text line = "\"" + BesideMe("runtime_exit_probe.exe") + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "probe did not start: " << GetLastError();
  }
  return process;
}

DWORD WaitForProbe(PROCESS_INFORMATION process) {
  if (!process.hProcess) return 0xDEAD;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0xDEAD;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

DWORD RunProbe(const Text& arguments) { return WaitForProbe(StartProbe(arguments)); }

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
  char text[512] = {};
  GetWindowTextA(child, text, sizeof text);
  *reinterpret_cast<Text*>(texts) += text;
  return TRUE;
}

// An empty marker file that no other process can be handed: a name merely chosen in
// the shared temporary folder may be taken meanwhile by another program of the run
// (an installer writes its blur library under such a name), and the probe would then
// append to that.
Text NewMarkerFile() {
  char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return GetTempFileNameA(folder, "xl", 0, name) ? Text(name) : Text();
}

struct Case {
  const char* mode;
  DWORD exit_code;
  const char* marker;
};

class ExitList : public ::testing::TestWithParam<Case> {};

TEST_P(ExitList, RunsOnOrdinaryEndsInOrderOnceAndNeverAfterAFatalError) {
  Case c = GetParam();
  Text marker = NewMarkerFile();
  ASSERT_FALSE(marker.empty());
  EXPECT_EQ(RunProbe(Text(c.mode) + " \"" + marker + "\""), c.exit_code);
  EXPECT_EQ(ReadFileText(marker), c.marker);
  DeleteFileA(marker.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ends, ExitList,
                         ::testing::Values(Case{"end", 7, "AB"},                        // EndProgram
                                           Case{"close", 0, "loop-ended:AB"},           // last window closed
                                           Case{"fatal", 0xFFFFFFFF, "fatal:probe failure"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The probe's error box once its text is filled in: the box exists a moment before
// its text does, and other test programs may show boxes of their own. Empty if the
// probe ends or a minute passes first.
struct ErrorBox {
  HWND window = nullptr;
  Text texts;
};

ErrorBox WaitForErrorBox(const PROCESS_INFORMATION& probe, const char* expected) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 60000) {
    for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", "运行时错误"); box;
         box = FindWindowExA(nullptr, box, "#32770", "运行时错误")) {
      DWORD owner = 0;
      GetWindowThreadProcessId(box, &owner);
      if (owner != probe.dwProcessId) continue;
      ErrorBox found{box, {}};
      EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&found.texts));
      if (found.texts.find(expected) != Text::npos) return found;
    }
    if (WaitForSingleObject(probe.hProcess, 50) == WAIT_OBJECT_0) break;
  }
  return {};
}

TEST(FatalError, BoxNamesWhatFailedAndTheProcessEndsWithMinusOneWithoutTheExitList) {
  Text marker = NewMarkerFile();
  ASSERT_FALSE(marker.empty());
  PROCESS_INFORMATION probe = StartProbe("fatal-box \"" + marker + "\"");
  ASSERT_NE(probe.hProcess, nullptr);
  const ErrorBox box = WaitForErrorBox(probe, "probe failure");
  EXPECT_NE(box.window, nullptr) << "no error box naming the failure";
  if (box.window) {
    PostMessageA(box.window, WM_COMMAND, IDOK, 0);
  } else {
    TerminateProcess(probe.hProcess, 0xDEAD);  // so that the wait below ends
  }
  EXPECT_EQ(WaitForProbe(probe), 0xFFFFFFFFu);
  EXPECT_EQ(ReadFileText(marker), "");  // neither routine of the exit list ran
  DeleteFileA(marker.c_str());
}

TEST(DllSearch, APlantedDllIsNotFoundByNameAfterTheRestriction) {
  Text folder = runtime::GetSpecialFolder(11) + "planted-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  Text library = BesideMe("runtime_probe_library.dll");
  ASSERT_TRUE(CopyFileA(library.c_str(), (folder + "\\plantedA.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(library.c_str(), (folder + "\\plantedB.dll").c_str(), FALSE));
  EXPECT_EQ(RunProbe("planted \"" + folder + "\""), 0u);
  runtime::DeleteDirectoryTree(folder);
}

}  // namespace
