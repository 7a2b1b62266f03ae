// The files a test shares with the probe programs it starts: the probes are built
// beside the test program, and leave what they saw in files the test reads back.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>

#include "platform/common/types.h"

// A file in the test program's own folder.
inline Text BesideMe(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  Text text = path;
  return text.substr(0, text.find_last_of('\\') + 1) + name;
}

// The whole file, or empty when it cannot be read.
inline Text ReadFileText(const Text& path) {
  std::ifstream in(path, std::ios::binary);
  return Text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
