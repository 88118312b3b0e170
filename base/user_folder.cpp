/*
 * Chooses the Windows or POSIX part at compile time by textual inclusion, after the helper so that
 * either part can call it.
 */
#include "base/user_folder.h"

#include <string_view>

#include "base/errors.h"
#include "base/text.h"

namespace zantor {
namespace {

std::string WithSeparator(std::string_view folder) {
  std::string path(folder);
  if (path.back() != kPathDelim && path.back() != '/') path += kPathDelim;
  return path;
}

}  // namespace
}  // namespace zantor

#ifdef _WIN32
#include "base/win32/user_folder.inc"
#else
#include "base/posix/user_folder.inc"
#endif
