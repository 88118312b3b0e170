#include "ui/desktop_notice.h"

#include <QApplication>
#include <QWidget>

#ifdef ZANTOR_DESKTOP_NOTIFICATIONS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#endif

namespace zantor::ui {
namespace {

void NotifyDesktop([[maybe_unused]] const QString& text) {
#ifdef ZANTOR_DESKTOP_NOTIFICATIONS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("Notify"));
  // Application name, the notice it replaces (none), icon, summary, body,
  // actions, hints, and the server's own time-out.
  notify << QStringLiteral("zantor") << 0u << QString() << text << QString()
         << QStringList() << QVariantMap() << -1;
  // Sent without waiting: a desktop without the service answers with an
  // error that nobody needs to read.
  bus.send(notify);
#endif
}

}  // namespace

QString EndNoticeText(size_t made, size_t total) {
  return QStringLiteral("zantor: %1 of %2 outputs made").arg(made).arg(total);
}

void AnnounceEnd(QWidget* window, size_t made, size_t total) {
  NotifyDesktop(EndNoticeText(made, total));
  if (!window->isActiveWindow()) QApplication::alert(window);
}

}  // namespace zantor::ui
