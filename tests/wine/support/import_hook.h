// Replaces a function that the test program imports from a system DLL, for the life
// of one ImportHook. Every call the program's own code makes goes through its import
// table (the program is linked statically), so a hook sees exactly the calls that the
// code under test makes, and none that Windows' own DLLs make among themselves.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

// The system's own function, for a replacement to pass calls on: the replacement is
// compiled into the program, so calling the function by name would call itself.
template <typename Function>
Function SystemFunction(const char* dll, const char* function) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), function)));
}

// SYSTEM_FUNCTION("gdi32.dll", DeleteObject): the system's DeleteObject, typed.
#define SYSTEM_FUNCTION(dll, function) SystemFunction<decltype(&function)>(dll, #function)

class ImportHook {
 public:
  // `dll` is compared without regard to case ("KERNEL32.dll"); throws when the program
  // does not import `function` from it.
  ImportHook(const char* dll, const char* function, void* replacement) {
    slot_ = FindSlot(dll, function);
    if (!slot_) throw std::runtime_error(std::string("not imported: ") + dll + "!" + function);
    original_ = *slot_;
    Store(replacement);
  }
  ~ImportHook() { Store(original_); }
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;

  // Whether the program imports `function` from `dll` at all.
  static bool Imports(const char* dll, const char* function) { return FindSlot(dll, function) != nullptr; }

  // The address range of the test program itself: a caller inside it is the code
  // under test, one outside it is Windows.
  static bool InProgram(const void* address) {
    auto* base = reinterpret_cast<const std::uint8_t*>(GetModuleHandleA(nullptr));
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    auto* at = static_cast<const std::uint8_t*>(address);
    return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
  }

 private:
  static void** FindSlot(const char* dll, const char* function) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleA(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return nullptr;
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + import->Name), dll) != 0) continue;
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
          return reinterpret_cast<void**>(&slots->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void Store(void* value) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
    *slot_ = value;
    VirtualProtect(slot_, sizeof(void*), protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot_, sizeof(void*));
  }

  void** slot_ = nullptr;
  void* original_ = nullptr;
};
