/*
 * Sends a finished batch's counts to the desktop and flags the window.
 */
#include "ui/desktop_notice.h"

#include <QApplication>
#include <QWidget>

#include "ui/desktop_notification.h"

namespace zantor::ui {

QString EndNoticeText(size_t made, size_t total) {
  return QStringLiteral("zantor: %1 of %2 outputs made").arg(made).arg(total);
}

void AnnounceEnd(QWidget* window, size_t made, size_t total) {
  NotifyDesktop(EndNoticeText(made, total));
  // The notification above goes out even when the window is active.
  if (!window->isActiveWindow()) QApplication::alert(window);
}

}  // namespace zantor::ui
