// A Run's progress on the taskbar button. What differs between the systems
// is in posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/taskbar_progress.inc"
#else
#include "platform/posix/taskbar_progress.inc"
#endif

namespace zantor {

std::unique_ptr<TaskbarProgress> MakeSystemTaskbarProgress(
    WindowHandle window) {
  return std::make_unique<SystemTaskbarProgress>(std::move(window));
}

}  // namespace zantor
