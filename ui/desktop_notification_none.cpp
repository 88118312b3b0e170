/*
 * Discards the text, so callers need no platform check of their own.
 */
#include "ui/desktop_notification.h"

namespace zantor::ui {

void NotifyDesktop(const QString&) {}

}  // namespace zantor::ui
