#pragma once
// A Run's progress on the window's taskbar button, where the desktop shows
// one: on Windows the button fills as jobs settle and turns red once an
// output is missing or incomplete (ITaskbarList3). Elsewhere the taskbar
// shows nothing of it, and the status bar alone counts.

#include <cstddef>
#include <memory>

class QWidget;

namespace zantor::ui {

class TaskbarProgress {
 public:
  virtual ~TaskbarProgress() = default;

  /// Shows `settled` of `total` jobs done, in the error state when
  /// `failed` (an output missing or incomplete). Returns whether the
  /// taskbar took it.
  virtual bool Show(size_t settled, size_t total, bool failed) = 0;
  /// Takes the progress away.
  virtual void Hide() = 0;
};

/// The taskbar progress of `window` on this system; one that shows nothing
/// where the system has none.
std::unique_ptr<TaskbarProgress> MakeTaskbarProgress(QWidget* window);

}  // namespace zantor::ui
