// The running program's own file, and full paths from the working folder. What
// differs between the systems is in posix/ and win32/.

#include "platform/os.h"

namespace zantor {
namespace {

// A drive, a colon and a separator, or two separators (a server's share).
bool IsWindowsWholePath(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) {
    const char drive = path[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  }
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace
}  // namespace zantor

#ifdef _WIN32
#include "platform/win32/executable_path.inc"
#else
#include "platform/posix/executable_path.inc"
#endif
