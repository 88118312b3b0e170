// The entry of the windowed program: builds the main window beside its
// executable and runs it until it is closed. The names it is started with
// (files dropped on the program's icon, "Send to", "Open with") go into the
// input list. The exit status is 0 in every case, also after a failure that
// it has shown.

#include <QCoreApplication>
#include <exception>
#include <memory>

#include "platform/os.h"
#include "platform/power_requests.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/remembered_values.h"

int main(int argc, char** argv) {
  zantor::ui::QtDialogs dialogs;
  // Takes away the arguments that are Qt's own.
  zantor::ui::Application application(argc, argv, dialogs);
  QCoreApplication::setOrganizationName(
      QString::fromLatin1(zantor::ui::kSettingsOrganisation));
  QCoreApplication::setApplicationName(
      QString::fromLatin1(zantor::ui::kSettingsApplication));
  try {
    const zantor::ui::AppContext context{
        zantor::ExecutablePath(), zantor::ui::ProgramArguments(argc, argv)};
    const std::unique_ptr<zantor::Launcher> launcher =
        zantor::MakeSystemLauncher();
    const std::unique_ptr<zantor::WindowTitles> window_titles =
        zantor::MakeSystemWindowTitles();
    const std::unique_ptr<zantor::SoundPlayer> sound_player =
        zantor::MakeSystemSoundPlayer();
    const std::unique_ptr<zantor::PowerRequests> power =
        zantor::MakeSystemPowerRequests();
    return zantor::ui::RunMainWindow(context, dialogs, *launcher,
                                     *window_titles, *sound_player, *power);
  } catch (...) {
    dialogs.ShowError(nullptr,
                      zantor::ui::ExceptionMessage(std::current_exception()));
  }
  return 0;
}
