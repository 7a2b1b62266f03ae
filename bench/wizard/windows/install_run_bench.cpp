// Times the install run as the user starts it: from the click on the install button
// to the finished page (the 100 % notification, "完成安装" and the button to go on),
// with the 40 MB sample payload, into a fresh folder each time; and the check that
// the held payload holds the embedded bytes, on its own. The run without the check
// costs the first figure less the second: the check must not make the install
// noticeably slower.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "wizard/globals.h"
#include "wizard/payload_archive.h"

using namespace runtime;

namespace {

constexpr int kRuns = 5;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Unit& Control(const char* name) { return GetUnit("MainWindow", name); }

void LoadMainWindow() {
  LoadWindow("MainWindow", std::nullopt, false);
  Write(Control("程序加载"), TimerPeriod, 0);
}

void UnloadMainWindow() {
  DestroyWindowUnit("MainWindow");
  DelayWithEvents(1);
}

}  // namespace

int main() {
  StartRunTime();
  CreateGlobalObjects();
  const Text base = GetSpecialFolder(11) + "install-bench\\";
  DeleteDirectoryTree(base);
  CreateDirectoryA(base.c_str(), nullptr);

  std::vector<double> runs, checks;
  for (int i = 0; i < kRuns; ++i) {
    LoadMainWindow();
    const Text folder = base + "run" + std::to_string(i) + "\\korvenith";
    Write(Control("编辑框EX2"), EditText, folder);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    Control("按钮EX4").Raise(EventKind::Click);
    QueryPerformanceCounter(&end);
    if (ReadText(Control("标签EX19"), LabelText) != "100 %" || !ReadInt(Control("按钮EX5"), ButtonVisible)) {
      std::printf("run %d did not finish: %s\n", i, ReadText(Control("标签EX21"), LabelText).c_str());
      return 1;
    }
    runs.push_back(Seconds(start, end));
    UnloadMainWindow();
    DeleteDirectoryTree(base + "run" + std::to_string(i));
  }
  for (int i = 0; i < kRuns; ++i) {
    LoadMainWindow();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const bool intact = wizard::PayloadArchiveIsIntact();
    QueryPerformanceCounter(&end);
    if (!intact) {
      std::printf("the payload check failed\n");
      return 1;
    }
    checks.push_back(Seconds(start, end));
    wizard::RemovePayloadArchive();
    UnloadMainWindow();
  }
  DeleteDirectoryTree(base);

  const double run = Median(runs), check = Median(checks);
  std::printf("install click to 100 %% (slide, extraction, payload check), median of %d: %.3f s\n", kRuns, run);
  std::printf("payload check alone (read back 40 MB and compare), median of %d: %.1f ms\n", kRuns, check * 1000);
  std::printf("install click to 100 %% without the check: %.3f s (check is %.1f %% of the run)\n", run - check,
              100.0 * check / run);
  return 0;
}
