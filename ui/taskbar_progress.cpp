/*
 * Hands the system's taskbar progress a callback that reads the window's native id when called.
 */
#include "ui/taskbar_progress.h"

#include <QWidget>

namespace zantor::ui {

std::unique_ptr<TaskbarProgress> MakeTaskbarProgress(QWidget* window) {
  return MakeSystemTaskbarProgress(
      [window] { return static_cast<uint64_t>(window->winId()); });
}

}  // namespace zantor::ui
