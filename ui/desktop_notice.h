#pragma once
// The notice at the end of a batch, where the user looks: besides the
// completion sound, a desktop notification and the window asking for
// attention. People leave a long batch running and come back to it.

#include <QString>
#include <cstddef>

class QWidget;

namespace zantor::ui {

/// The notice's text: "zantor: 9 of 10 outputs made".
QString EndNoticeText(size_t made, size_t total);

/// Tells the desktop that a batch has ended: EndNoticeText as a desktop
/// notification through the freedesktop notification service
/// (org.freedesktop.Notifications) on the session bus, where the build and
/// the desktop have one (none is no error, and nothing waits for an
/// answer); and asks for the user's attention on `window` (its taskbar
/// button flashes, the urgency hint is set) when it is not the active
/// window.
void AnnounceEnd(QWidget* window, size_t made, size_t total);

}  // namespace zantor::ui
