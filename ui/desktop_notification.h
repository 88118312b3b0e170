#pragma once
// A desktop notification, where the build and the desktop have a service
// for them: the freedesktop notification service on the session bus
// (desktop_notification_dbus.cpp, Linux). A build without it
// (desktop_notification_none.cpp, Windows, where the taskbar button asks
// for attention instead) shows nothing.

#include <QString>

namespace zantor::ui {

/// Shows `text` as a notification of the desktop; nothing where there is
/// no service, and nothing waits for an answer.
void NotifyDesktop(const QString& text);

}  // namespace zantor::ui
