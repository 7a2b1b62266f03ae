// What the install-run and folder-choice tests share: MainWindow as the installer
// loads it, in a temporary folder of the test process's own (the payload's name is
// fixed, and test processes run side by side), and small file helpers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "tests/wine/support/unix_program.h"
#include "tests/wine/wizard/main_window_fixture.h"

namespace wizard_test {

inline bool IsDirectory(const Text& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
inline bool IsFile(const Text& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
inline void WriteText(const Text& path, const std::string& text) {
  ASSERT_TRUE(runtime::WriteBytesToFile(path, Bytes(text.begin(), text.end()))) << path;
}
inline Bytes ReadAll(const Text& path) {
  Bytes bytes;
  // The installer holds its payload with the right to delete it by handle.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char piece[65536];
  DWORD read = 0;
  while (ReadFile(file, piece, sizeof piece, &read, nullptr) && read > 0) bytes.insert(bytes.end(), piece, piece + read);
  CloseHandle(file);
  return bytes;
}

// A link to `target` that does not exist (yet), as Wine sees one: Wine 8 makes no
// Windows links (CreateSymbolicLink does nothing) but follows a link of the file
// system beneath as Windows follows a symbolic link, so the link is made there.
// Made to an existing file first, so that the link can be seen through, and the
// file then deleted.
inline bool PlantDanglingLink(const Text& link, const Text& target) {
  if (!runtime::WriteBytesToFile(target, Bytes{'x'}) || !RunUnixProgram("/bin/ln", "-s", {target, link})) return false;
  bool planted = false;
  for (DWORD start = GetTickCount(); !planted && GetTickCount() - start < 30000; Sleep(20)) {
    planted = GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  return DeleteFileA(target.c_str()) && planted;
}

// MainWindow loaded afresh for each test, in a temporary folder made for this process
// (the payload is written there as "korvenith.zip" when the window is created).
class WizardWindow : public MainWindowTest {
 protected:
  static void SetUpTestSuite() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    own_temp_ = Text(temp) + "wizard-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount()) + "\\";
    runtime::DeleteDirectoryTree(own_temp_);
    CreateDirectoryA(own_temp_.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", own_temp_.c_str());
    SetEnvironmentVariableA("TEMP", own_temp_.c_str());
    MainWindowTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    // The blur library loaded from here stays loaded; what can go, goes.
    runtime::DeleteDirectoryTree(own_temp_);
  }
  void SetUp() override {
    ASSERT_EQ(runtime::GetSpecialFolder(11), own_temp_);
    MainWindowTest::SetUp();
  }

  void LoadMainWindow() { MainWindowTest::SetUp(); }
  void ReloadMainWindow() {
    runtime::DestroyWindowUnit("MainWindow");
    runtime::DelayWithEvents(1);
    LoadMainWindow();
  }
  // Page 1 as the loading animation leaves it, then page 2 through its button.
  static void ShowPageTwo() {
    Tick("程序加载");
    Click("按钮EX1");
  }

  static Text Temp() { return own_temp_; }
  static Text PayloadPath() { return own_temp_ + "korvenith.zip"; }

 private:
  static inline Text own_temp_;
};

}  // namespace wizard_test
