#pragma once
// A Run's progress on the window's taskbar button, where the desktop shows
// one (TaskbarProgress of the OS services): on Windows the button fills as
// jobs settle and turns red once an output is missing or incomplete.
// Elsewhere the taskbar shows nothing of it, and the status bar alone
// counts.

#include <memory>

#include "platform/os.h"

class QWidget;

namespace zantor::ui {

/// The taskbar progress of `window`, which must outlive it; one that shows
/// nothing where the system has none.
std::unique_ptr<TaskbarProgress> MakeTaskbarProgress(QWidget* window);

}  // namespace zantor::ui
