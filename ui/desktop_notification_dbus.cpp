#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "ui/desktop_notification.h"

namespace zantor::ui {

void NotifyDesktop(const QString& text) {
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
}

}  // namespace zantor::ui
