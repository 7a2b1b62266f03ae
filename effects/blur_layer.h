// The blur layer: writes the embedded StackBlur.dll to a fresh temporary file, loads
// it without an import of LoadLibraryA of its own (kernel32.dll found among the loaded
// modules, LoadLibraryA in its export directory, called through its address), and
// blurs pictures through its StackBlurHost export.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/types.h"

// The GUI thread only. Construct() on a new instance settles once whether it can blur.
// The virtual operations keep the order of the object's table: Destroy, Copy, BlurImage.
class BlurLayer final {
 public:
  BlurLayer() = default;
  BlurLayer(const BlurLayer&) = delete;
  BlurLayer& operator=(const BlurLayer&) = delete;
  ~BlurLayer() = default;

  // Starts GDI+ for the layer, writes StackBlur.dll under a fresh temporary name,
  // checks what was written and loads exactly that file, and looks up StackBlurHost.
  // A failure leaves the layer answering every blur with empty bytes.
  void Construct();
  // Frees the two path texts; the library stays loaded and its file on disk.
  virtual void Destroy();
  // A new layer with the same entry and module and copies of the texts.
  virtual std::unique_ptr<BlurLayer> Copy() const;
  // Decodes `picture`, blurs the rectangle (the whole picture when none is given)
  // with `radius` (10 when none is given) and returns the bitmap as BMP bytes, which
  // also replace `picture`. Without a blur entry: empty bytes, `picture` untouched.
  // Bytes that do not decode, a rectangle that is empty or not wholly inside the
  // picture, or a GDI+ failure: empty bytes, which also replace `picture`.
  virtual Bytes BlurImage(Bytes& picture, Optional<std::int32_t> radius = {},
                          Optional<Gdiplus::Rect> rectangle = {});

  std::uintptr_t GetBlurEntry() const { return BlurEntry; }
  const Optional<Text>& GetBlurDllPath() const { return BlurDllPath; }
  const Optional<Text>& GetCudaDllPath() const { return CudaDllPath; }
  std::uintptr_t GetCudaModule() const { return CudaModule; }

 private:
  std::uintptr_t BlurEntry = 0;
  Optional<Text> BlurDllPath;
  // StackBlur.dll of this project imports no CUDA run time, so no cudart.dll is
  // carried or written: this path stays absent and the module 0.
  Optional<Text> CudaDllPath;
  std::uintptr_t CudaModule = 0;
};

// Starts GDI+ for the blur layer once, into the global BlurGdiplusToken; returns it.
ULONG_PTR StartGdiplusForBlur();

// LoadLibraryA(path) reached through kernel32.dll's export directory; 0 on failure.
std::uintptr_t LoadLibraryByPath(const Text& path);
// The export `name` of the module that LoadLibraryByPath(path) loads; 0 on failure.
std::uintptr_t LoadLibraryExport(const Text& path, const Text& name);
// The base of the first module, in load order, whose base name matches: ASCII letters
// in either case, the whole name. 0 when none does.
std::uintptr_t FindModuleBase(const Text& name);
// The address of the export `name` (exact, case-sensitive) of the module at `base`;
// 0 when the base is 0 or no such export exists. A forwarded export is followed to
// its target when the target module is loaded, else 0.
std::uintptr_t FindExportAddress(std::uintptr_t base, const Text& name);
// Calls the routine with the arguments, the first one first. When `caller_pops` is
// true the C calling convention applies, else the standard Windows one (the same on
// 64-bit). At most kMaxCallArguments; more, or routine 0: 0 without a call.
constexpr std::size_t kMaxCallArguments = 12;
std::intptr_t CallWithArgumentArray(std::uintptr_t routine, const std::vector<std::intptr_t>& arguments,
                                    Optional<bool> caller_pops = {});
// The pointer-sized value stored at the address.
std::uintptr_t ReadPointerAt(std::uintptr_t address);
