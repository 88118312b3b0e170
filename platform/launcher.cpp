// Starting programs from a command line, never through a shell. What
// differs between the systems is in posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/launcher.inc"
#else
#include "platform/posix/launcher.inc"
#endif

namespace zantor {

std::unique_ptr<Launcher> MakeSystemLauncher() {
  return std::make_unique<SystemLauncher>();
}

}  // namespace zantor
