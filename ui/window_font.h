#pragma once
// The program's one font: the window, its menu and its message boxes.

#include <QFont>

namespace zantor::ui {

/// The proportional Gothic face of Japanese Windows where it is installed,
/// else a Latin face whose captions fit the layout, at 12 pixels.
QFont WindowFont();

}  // namespace zantor::ui
