// The titles of the desktop's top-level windows. What differs between the
// systems is in posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/window_titles.inc"
#else
#include "platform/posix/window_titles.inc"
#endif

namespace zantor {

std::unique_ptr<WindowTitles> MakeSystemWindowTitles() {
  return std::make_unique<SystemWindowTitles>();
}

}  // namespace zantor
