// The program's start routine, the module start routines and the GDI+ starts.
#include <float.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "platform/runtime/runtime.h"
#include "wizard/archive_module.h"
#include "wizard/globals.h"

namespace {

void StartGdiplusA() {
  auto* input = new Gdiplus::GdiplusStartupInput();
  input->GdiplusVersion = 1;
  input->DebugEventCallback = nullptr;
  input->SuppressBackgroundThread = FALSE;
  input->SuppressExternalCodecs = FALSE;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, input, nullptr);
  delete input;
  GdiplusTokenA = token;
}

void StartGdiplusB() {
  if (GdiplusTokenB != 0) return;
  auto* input = new Gdiplus::GdiplusStartupInput();
  input->GdiplusVersion = 1;
  input->DebugEventCallback = nullptr;
  input->SuppressBackgroundThread = FALSE;
  input->SuppressExternalCodecs = FALSE;
  Gdiplus::GdiplusStartup(&GdiplusTokenB, input, nullptr);
  delete input;
}

// The module start routines that act; the other modules have nothing to start.
int StartModuleA() {
  if (GdiplusTokenA == 0) StartGdiplusA();
  return 0;
}

int StartModuleB() {
  StartGdiplusB();
  return 0;
}

}  // namespace

int StartProgram() {
  // Before any library is loaded by name: an installer run from a downloads folder
  // must not pick up a DLL planted there under a system name.
  runtime::RestrictDllSearchPath();
  runtime::StartRunTime();
  // Floating-point exceptions masked: a division by zero gives an infinity.
  _fpreset();
  _controlfp(_MCW_EM, _MCW_EM);
  CreateGlobalObjects();
  runtime::RegisterExitRoutine(&CleanUpGlobals);
  StartModuleA();
  StartModuleB();
  StartArchiveModule();
  runtime::LoadStartupWindow("StartupWindow");
  runtime::RunMessageLoop();
  return 0;
}
