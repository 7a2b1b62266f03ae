// The installer itself, linked with its exit routine watched: the link sends the
// start routine's registration of CleanUpGlobals here, and after the real routine has
// run this writes what it left of the global objects and texts into the file named on
// the command line ("cleaned" when nothing is left).
//   installer_probe <marker file>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "wizard/globals.h"

extern "C" void __real__Z14CleanUpGlobalsv();

extern "C" void __wrap__Z14CleanUpGlobalsv() {
  __real__Z14CleanUpGlobalsv();
  Text left;
  if (ShadowImage5 || ShadowImage10) left += " shadow pictures";
  if (SnapshotBlur) left += " blur layer";
  if (TaskbarObject) left += " taskbar object";
  if (!ProductPromptName.empty() || !CustomInstallPath.empty() || !DefaultInstallPath.empty()) left += " texts";
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 2) return;
  if (FILE* marker = _wfopen(arguments[1], L"ab")) {
    std::fputs(left.empty() ? "cleaned" : ("left:" + left).c_str(), marker);
    std::fclose(marker);
  }
}
