// Programs of the system beneath Wine, for tests that change files as another user's
// program could, past Windows' own rules (a link re-pointed, a folder renamed while
// Windows code holds it).
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// Starts a program of the system beneath Wine with `options` and then `paths`,
// Windows paths handed over as that system's paths. Wine does not wait for such a
// program: callers wait for what it makes.
inline bool RunUnixProgram(const char* program, const char* options, std::initializer_list<std::string> paths) {
  using UnixName = char*(CDECL*)(const WCHAR*);
  const auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) return false;
  std::string command = std::string(program) + " " + options;
  for (const std::string& path : paths) {
    const std::wstring wide(path.begin(), path.end());  // the tests' paths are ASCII
    char* name = unix_name(wide.c_str());
    command += std::string(" \"") + (name ? name : "") + "\"";
    HeapFree(GetProcessHeap(), 0, name);
  }
  std::string windows_program = "Z:" + std::string(program);
  for (char& c : windows_program) c = c == '/' ? '\\' : c;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(windows_program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
