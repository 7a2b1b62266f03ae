// The command library: files, folders, temporary names, shortcuts, DLL functions.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "tests/wine/runtime/test_support.h"

using namespace runtime;

namespace {

Bytes ReadFileBytes(const Text& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFatalErrorHook(&ThrowOnFatalError);
    folder_ = GetSpecialFolder(11) + "runtime-commands-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override { DeleteDirectoryTree(folder_); }
  Text Path(const char* name) const { return folder_ + "\\" + name; }
  Text folder_;
};

using WriteBytesToFileTest = ScratchFolder;

TEST_F(WriteBytesToFileTest, CreatesAndReplacesNormalFiles) {
  Text path = Path("out.bin");
  EXPECT_TRUE(WriteBytesToFile(path, Bytes{1, 2, 3, 4, 5}));
  EXPECT_TRUE(WriteBytesToFile(path, Bytes{9, 8}));  // emptied first, not overlaid
  EXPECT_EQ(ReadFileBytes(path), (Bytes{9, 8}));
  EXPECT_TRUE(WriteBytesToFile(Path("empty.bin"), Bytes{}));
  EXPECT_TRUE(FileExists(Path("empty.bin")));
}

TEST_F(WriteBytesToFileTest, RefusesEmptyPathAndLeavesProtectedFilesUntouched) {
  EXPECT_FALSE(WriteBytesToFile("", Bytes{1}));
  struct Case { const char* name; DWORD attributes; };
  for (Case c : {Case{"ro.bin", FILE_ATTRIBUTE_READONLY}, Case{"hidden.bin", FILE_ATTRIBUTE_HIDDEN},
                 Case{"system.bin", FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(c.name);
    Text path = Path(c.name);
    ASSERT_TRUE(WriteBytesToFile(path, Bytes{7, 7, 7}));
    ASSERT_TRUE(SetFileAttributesText(path, c.attributes));
    EXPECT_FALSE(WriteBytesToFile(path, Bytes{1}));
    EXPECT_EQ(ReadFileBytes(path), (Bytes{7, 7, 7}));
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & c.attributes, c.attributes);
    SetFileAttributesText(path, FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_FALSE(WriteBytesToFile(folder_, Bytes{1}));  // a folder is not a file
}

TEST_F(WriteBytesToFileTest, FileOpenedByAnotherIsRefused) {
  Text path = Path("busy.bin");
  ASSERT_TRUE(WriteBytesToFile(path, Bytes{3}));
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteBytesToFile(path, Bytes{4}));
  CloseHandle(other);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{3}));
}

// What stands at the name before a write: another name (a hard link) of a file of
// someone else's keeps that file's bytes, and the name gets a file of its own. A new
// file is created only where nothing stands.
TEST_F(WriteBytesToFileTest, AHardLinkAtTheNameIsReplacedNeverWrittenThrough) {
  const Text other = Path("someone-elses.bin"), name = Path("7z.dll");
  ASSERT_TRUE(WriteBytesToFile(other, Bytes{5, 5, 5, 5}));
  ASSERT_TRUE(CreateHardLinkA(name.c_str(), other.c_str(), nullptr));
  EXPECT_TRUE(WriteBytesToFile(name, Bytes{'M', 'Z'}));
  EXPECT_EQ(ReadFileBytes(other), (Bytes{5, 5, 5, 5}));
  EXPECT_EQ(ReadFileBytes(name), (Bytes{'M', 'Z'}));

  ASSERT_TRUE(RemoveFile(name));
  ASSERT_TRUE(CreateHardLinkA(name.c_str(), other.c_str(), nullptr));
  EXPECT_FALSE(WriteBytesToNewFile(name, Bytes{'M', 'Z'}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(other), (Bytes{5, 5, 5, 5}));
}

TEST(SpecialFolder, DesktopAndTemporaryEndInABackslash) {
  for (int kind : {3, 11}) {
    Text folder = GetSpecialFolder(kind);
    ASSERT_FALSE(folder.empty()) << kind;
    EXPECT_EQ(folder.back(), '\\') << kind;
    EXPECT_NE(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << kind;
  }
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(GetSpecialFolder(11), Text(temp));
  EXPECT_EQ(GetSpecialFolder(99), "");
}

// The name tests take and occupy names in a temporary folder of their own: test
// programs running at the same time take names from the same ticks, and one of them
// finding a folder where it meant to write its file would fail.
class TemporaryFileName : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = GetSpecialFolder(11) + "temporary-names-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    for (Variable& variable : variables_) {
      char value[MAX_PATH] = {};
      const DWORD length = GetEnvironmentVariableA(variable.name, value, sizeof value);
      variable.saved = length > 0 && length < sizeof value ? Optional<Text>(value) : std::nullopt;
      SetEnvironmentVariableA(variable.name, folder_.c_str());
    }
  }
  void TearDown() override {
    for (const Variable& variable : variables_) {
      SetEnvironmentVariableA(variable.name, variable.saved ? variable.saved->c_str() : nullptr);
    }
    DeleteDirectoryTree(folder_);
  }

 private:
  struct Variable {
    const char* name;
    Optional<Text> saved;
  };
  Variable variables_[2] = {{"TMP", std::nullopt}, {"TEMP", std::nullopt}};
  Text folder_;
};

TEST_F(TemporaryFileName, FreshHexNamesInTheTemporaryFolderNoneCreated) {
  Text folder = GetSpecialFolder(11);
  std::set<Text> names;
  for (int i = 0; i < 20; ++i) {
    Text name = MakeTemporaryFileName();
    ASSERT_EQ(name.compare(0, folder.size(), folder), 0) << name;
    Text file = name.substr(folder.size());
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file.substr(file.size() - 4), ".tmp");
    EXPECT_EQ(file.find_first_not_of("0123456789abcdef"), file.size() - 4) << file;
    EXPECT_FALSE(FileExists(name));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);  // same tick, different names
}

// TMP and TEMP are the user's to set: one too long for a path leaves no temporary
// folder, and no name, rather than a name relative to the current folder.
TEST_F(TemporaryFileName, NoneWithoutATemporaryFolder) {
  const Text too_long = "C:\\" + Text(300, 'a');
  SetEnvironmentVariableA("TMP", too_long.c_str());
  SetEnvironmentVariableA("TEMP", too_long.c_str());
  EXPECT_EQ(GetSpecialFolder(11), "");
  EXPECT_EQ(MakeTemporaryFileName(), "");
}

TEST_F(TemporaryFileName, SkipsNamesThatExist) {
  // Occupy the next twenty candidates whatever the tick: the name found is past them.
  Text folder = GetSpecialFolder(11);
  Text first = MakeTemporaryFileName();
  unsigned base = std::stoul(first.substr(folder.size()), nullptr, 16);
  std::vector<Text> taken;
  for (unsigned n = base; n < base + 400; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%x.tmp", n);
    taken.push_back(folder + name);
    CreateDirectoryA(taken.back().c_str(), nullptr);  // a folder of that name counts too
  }
  Text next = MakeTemporaryFileName();
  unsigned chosen = std::stoul(next.substr(folder.size()), nullptr, 16);
  EXPECT_FALSE(FileExists(next));
  EXPECT_TRUE(chosen >= base + 400 || chosen < base) << next;
  for (const Text& path : taken) RemoveDirectoryA(path.c_str());
}

using DirectoryTreeTest = ScratchFolder;

TEST_F(DirectoryTreeTest, DeletesNestedFilesAndFoldersReadOnlyIncluded) {
  Text tree = Path("tree");
  CreateDirectoryA(tree.c_str(), nullptr);
  CreateDirectoryA((tree + "\\a").c_str(), nullptr);
  CreateDirectoryA((tree + "\\a\\b").c_str(), nullptr);
  ASSERT_TRUE(WriteBytesToFile(tree + "\\one.txt", Bytes{1}));
  ASSERT_TRUE(WriteBytesToFile(tree + "\\a\\b\\two.txt", Bytes{2}));
  SetFileAttributesText(tree + "\\a\\b\\two.txt", FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteDirectoryTree(tree));
  EXPECT_FALSE(FileExists(tree));
  EXPECT_FALSE(DeleteDirectoryTree(tree));
  EXPECT_FALSE(DeleteDirectoryTree(""));
}

using ShortcutTest = ScratchFolder;

TEST_F(ShortcutTest, SavesTheLinkAndAddsLnkOnlyWhenTheNameHasNoDot) {
  // The target need not exist for the link to be saved.
  Text target = Path("program.exe");
  struct Case { Text given, saved; };
  Text dotted_folder = Path("v1.2");
  CreateDirectoryA(dotted_folder.c_str(), nullptr);
  Text plain_folder = folder_;  // may hold no dot at all
  for (const Case& c : {Case{Path("named.lnk"), Path("named.lnk")},
                        Case{dotted_folder + "\\nodot", dotted_folder + "\\nodot"}}) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(CreateShortcut(c.given, target, std::nullopt, std::nullopt, folder_), 1);
    EXPECT_TRUE(FileExists(c.saved));
  }
  if (plain_folder.find('.') == Text::npos) {
    EXPECT_EQ(CreateShortcut(plain_folder + "\\bare", target, Text("d"), Text("-x"), std::nullopt), 1);
    EXPECT_TRUE(FileExists(plain_folder + "\\bare.lnk"));
  }
  EXPECT_EQ(CreateShortcut(Path("missing-folder\\x.lnk"), target, std::nullopt, std::nullopt, std::nullopt), 0);
}

// The shortcut file is made anew: a hard link planted at its name keeps its other
// file untouched, and what is saved is a link the shell reads back to its target.
TEST_F(ShortcutTest, ALinkAtTheNameIsReplacedAndTheSavedLinkLeadsToTheTarget) {
  const Text other = Path("someone-elses.txt"), name = Path("tool.lnk"), target = Path("program.exe");
  ASSERT_TRUE(WriteBytesToFile(other, Bytes{'k', 'e', 'p', 't'}));
  ASSERT_TRUE(CreateHardLinkA(name.c_str(), other.c_str(), nullptr));
  ASSERT_EQ(CreateShortcut(name, target, Text("about"), std::nullopt, folder_), 1);
  EXPECT_EQ(ReadFileBytes(other), (Bytes{'k', 'e', 'p', 't'}));

  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                         reinterpret_cast<void**>(&link))));
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  std::wstring wide(name.begin(), name.end());
  EXPECT_TRUE(SUCCEEDED(file->Load(wide.c_str(), STGM_READ)));
  char read_target[MAX_PATH] = {}, read_folder[MAX_PATH] = {}, read_description[64] = {};
  link->GetPath(read_target, MAX_PATH, nullptr, SLGP_RAWPATH);
  link->GetWorkingDirectory(read_folder, MAX_PATH);
  link->GetDescription(read_description, sizeof read_description);
  EXPECT_EQ(Text(read_target), target);
  EXPECT_EQ(Text(read_folder), folder_);
  EXPECT_EQ(Text(read_description), "about");
  file->Release();
  link->Release();
  CoUninitialize();
}

TEST(DllFunctions, BoundByFullPathOrFromSystem32Only) {
  SetFatalErrorHook(&ThrowOnFatalError);
  EXPECT_NE(FindDllFunction("kernel32.dll", "GetTickCount"), nullptr);
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  Text full = Text(system) + "\\kernel32.dll";
  EXPECT_EQ(FindDllFunction(full, "GetTickCount"), FindDllFunction("kernel32.dll", "GetTickCount"));
  EXPECT_EQ(FindDllFunction(full, "NoSuchFunction"), nullptr);
  EXPECT_EQ(FindDllFunction("some\\relative.dll", "Anything"), nullptr);
  EXPECT_EQ(FindDllFunction("C:\\no\\such\\library.dll", "Anything"), nullptr);
  try {
    BindDllFunction("C:\\no\\such\\7z.dll", "SevenZip");
    ADD_FAILURE() << "a missing DLL function must be fatal";
  } catch (const FatalErrorRaised& error) {
    Text what = error.what();
    EXPECT_NE(what.find("7z.dll"), Text::npos) << what;
    EXPECT_NE(what.find("SevenZip"), Text::npos) << what;
  }
}

TEST(Resources, MissingResourceGivesNoBytes) { EXPECT_TRUE(LoadResourceBytes("NO_SUCH_RESOURCE").empty()); }

}  // namespace
