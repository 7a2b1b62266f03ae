// The command library's shortcut, process and shell-execute commands.
#include <shlobj.h>
#include <shellapi.h>

#include "platform/runtime/commands.h"
#include "platform/runtime/internal.h"

namespace runtime {

namespace {

// The shell link as its file holds it, through its stream form; empty on failure.
Bytes SavedLinkBytes(IShellLinkA* link) {
  Bytes bytes;
  IPersistStream* persist = nullptr;
  IStream* stream = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) && SUCCEEDED(persist->Save(stream, TRUE))) {
    HGLOBAL memory = nullptr;
    ULARGE_INTEGER size{};
    const LARGE_INTEGER here{};
    if (SUCCEEDED(stream->Seek(here, STREAM_SEEK_CUR, &size)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
      if (const auto* data = static_cast<const std::uint8_t*>(GlobalLock(memory))) {
        bytes.assign(data, data + size.QuadPart);
        GlobalUnlock(memory);
      }
    }
  }
  if (stream) stream->Release();
  if (persist) persist->Release();
  return bytes;
}

}  // namespace

int CreateShortcut(const Text& link_file, const Text& target, Optional<Text> description,
                   Optional<Text> arguments, Optional<Text> working_folder) {
  // Works on a thread where COM is not yet initialised too, for that call only.
  HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkA* link = nullptr;
  int saved = 0;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(target.c_str());
    link->SetShowCmd(SW_SHOW);
    if (description) link->SetDescription(description->c_str());
    if (arguments) link->SetArguments(arguments->c_str());
    if (working_folder) link->SetWorkingDirectory(working_folder->c_str());
    Text file = link_file;
    if (file.find('.') == Text::npos) file += ".lnk";
    // The shell's own save opens the file for writing as it finds it, through any link
    // planted at the name. The link's bytes are made in memory instead, the same bytes
    // that save writes, and go into a file created new.
    const Bytes bytes = SavedLinkBytes(link);
    saved = !bytes.empty() && WriteBytesToFile(file, bytes) ? 1 : 0;
    link->Release();
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return saved;
}

int RunProgram(const Text& command_line, bool wait, int show_mode) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_mode);
  PROCESS_INFORMATION process{};
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 0;
  }
  if (wait) {
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    WaitForInputIdle(process.hProcess, 1000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}

HINSTANCE ShellExecuteVerb(int operation, const Text& file, Optional<Text> parameters, Optional<Text> folder,
                           Optional<int> show) {
  static const char* const verbs[] = {"edit", "explore", "find", "open", "print"};
  if (operation < 1 || operation > 5) {
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_NOASSOC));
  }
  Text directory = folder.value_or(Text());
  return ShellExecuteA(nullptr, verbs[operation - 1], file.c_str(), parameters ? parameters->c_str() : nullptr,
                       directory.c_str(), show.value_or(SW_SHOWNORMAL));
}

}  // namespace runtime
