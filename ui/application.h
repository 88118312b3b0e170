#pragma once
// The application object and the program's start: the one place that shows
// a failure nobody else caught, and the road from start-up to the end of
// the message loop.

#include <QApplication>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/power_requests.h"
#include "ui/dialogs.h"
#include "ui/zantor1.h"

namespace zantor::ui {

/// The application: every failure that leaves the handling of an event is
/// shown in the error box, and the message loop goes on, so the command
/// that failed is abandoned and the window stays usable.
class Application : public QApplication {
 public:
  /// `dialogs` shows the failures; it must outlive the application.
  Application(int& argc, char** argv, Dialogs& dialogs);

  /// Delivers `event`; a failure that leaves its handling is shown in the
  /// error box, and the event then counts as not handled (false).
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Dialogs& dialogs_;
};

/// The names after the program's own in `argv` (what is left once Qt took
/// its own options), as bytes; a relative name is made full against the
/// working folder, as a drop names files by their full paths.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Builds the main window for `context`, shows it where it was last time
/// (or centred on the screen; WindowPlace) and runs the message loop until the
/// window is closed. A failure while the window is built is shown in one error
/// box, and the window is never shown. Returns 0 in every case: the program's
/// exit status.
int RunMainWindow(const AppContext& context, Dialogs& dialogs,
                  Launcher& launcher, WindowTitles& window_titles,
                  SoundPlayer& sound_player, PowerRequests& power);

}  // namespace zantor::ui
