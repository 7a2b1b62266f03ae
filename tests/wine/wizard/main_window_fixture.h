// MainWindow as the installer loads it, for tests that raise its events through the
// run time as clicks and timers raise them. The loading animation runs only where a
// test raises it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/runtime/runtime.h"
#include "wizard/globals.h"

namespace wizard_test {

inline void ThrowOnFatal(const Text& what) { throw std::runtime_error(what); }

inline runtime::Unit& Control(const char* name) { return runtime::GetUnit("MainWindow", name); }

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runtime::SetFatalErrorHook(&ThrowOnFatal);
    static const bool started = [] {
      runtime::StartRunTime();
      CreateGlobalObjects();
      return true;
    }();
    (void)started;
  }
  void SetUp() override {
    ASSERT_TRUE(runtime::LoadWindow("MainWindow", std::nullopt, false));
    runtime::Write(Control("程序加载"), runtime::TimerPeriod, 0);
  }
  void TearDown() override { runtime::DestroyWindowUnit("MainWindow"); }

  static HWND MainWindowHandle() { return runtime::GetWindowHandle(runtime::GetUnit("MainWindow")); }
  static std::optional<bool> Click(const char* control) { return Control(control).Raise(runtime::EventKind::Click); }
  static void Tick(const char* timer) { Control(timer).Raise(runtime::EventKind::Periodic); }
};

}  // namespace wizard_test
