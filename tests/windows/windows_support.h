#pragma once
// What the Win32 tests share: Windows paths in a test's folder, waiting
// for another process, and the code page that the run was started with.

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/file_io.h"
#include "base/file_status.h"
#include "tests/support/temp_dir.h"

namespace zantor::testing {

/// `path` with "\" for every "/": a TempDir path as Windows writes it.
inline std::string Win(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

/// A path of the build tree as this program reaches it. Cross-built on
/// Linux and run under Wine, the build machine's "/..." is Wine's "Z:\...".
inline std::string BuildTreePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return Win(path);
  return "Z:" + Win(path);
}

/// Creates one folder by its ANSI name (std::filesystem would read the
/// name's bytes in another code page). Raises when it cannot.
inline void MakeFolder(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    throw std::runtime_error("cannot create the folder " + path);
  }
}

/// Copies a file by ANSI names. Raises when it cannot.
inline void CopyByAnsiNames(const std::string& from, const std::string& to) {
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy " + from + " to " + to);
  }
}

/// Polls `condition` until it holds, at most `timeout_ms`; whether it came
/// to hold.
inline bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  while (!condition()) {
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
  return true;
}

// A folder that refuses every writer: under Wine, Linux's sysfs through
// drive Z: (root may not create files there either); on Windows the
// programs folder, which a user who is no elevated administrator may not
// write.
inline std::optional<std::string> RefusingFolder() {
  std::string candidates[] = {"Z:\\sys\\", ""};
  char program_files[MAX_PATH];
  const DWORD n =
      GetEnvironmentVariableA("ProgramFiles", program_files, MAX_PATH);
  if (n > 0 && n < MAX_PATH) candidates[1] = std::string(program_files) + "\\";
  for (const std::string& folder : candidates) {
    if (!folder.empty() && IsFolder(folder) && !FolderWritable(folder))
      return folder;
  }
  return std::nullopt;
}

/// The ANSI code page that the test run was started with (the test script
/// sets ZANTOR_EXPECTED_ACP for each run), or 0 when it does not say.
inline UINT ExpectedAcp() {
  const char* value = std::getenv("ZANTOR_EXPECTED_ACP");
  return value ? static_cast<UINT>(std::atoi(value)) : 0;
}

}  // namespace zantor::testing
