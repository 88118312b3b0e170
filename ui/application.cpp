/*
 * Turns exceptions into error boxes, command-line names into full paths, and runs the main window
 * until its loop ends. Exceptions from the window's constructor pass outside notify, so
 * RunMainWindow catches them itself. Both places get their text from ExceptionMessage and show it
 * through Dialogs.
 */
#include "ui/application.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <exception>
#include <memory>

namespace zantor::ui {

Application::Application(int& argc, char** argv, Dialogs& dialogs)
    : QApplication(argc, argv), dialogs_(dialogs) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    const QString message = ExceptionMessage(std::current_exception());
    try {
      // activeWindow() is null while no window of the program has the focus, which ShowError
      // accepts.
      dialogs_.ShowError(activeWindow(), message);
    } catch (...) {
      // Nothing is left to show it with; the loop goes on.
    }
    return false;
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> names;
  const QByteArray folder =
      QFile::encodeName(QDir::toNativeSeparators(QDir::currentPath()));
  for (int i = 1; i < argc; ++i) {
    const QByteArray name(argv[i]);
    if (name.isEmpty()) continue;
    if (QDir::isAbsolutePath(QFile::decodeName(name))) {
      names.push_back(name.toStdString());
      continue;
    }
    QByteArray full = folder;
    // A root folder already ends in a separator: "/" and "a.txt" give "/a.txt", while "/work"
    // needs one added to give "/work/a.txt".
    if (!full.endsWith('/') && !full.endsWith('\\')) {
      full += QDir::separator().toLatin1();
    }
    names.push_back((full + name).toStdString());
  }
  return names;
}

int RunMainWindow(const AppContext& context, Dialogs& dialogs,
                  Launcher& launcher, WindowTitles& window_titles,
                  SoundPlayer& sound_player, PowerRequests& power) {
  // Declared outside the try so that the window lives until the message loop has returned.
  std::unique_ptr<TForm1> form;
  try {
    form = std::make_unique<TForm1>(context, dialogs, launcher, window_titles,
                                    sound_player, power);
  } catch (...) {
    dialogs.ShowError(nullptr, ExceptionMessage(std::current_exception()));
    return 0;
  }
  // The window has placed itself (WindowPlace).
  form->show();
  QApplication::exec();
  return 0;
}

}  // namespace zantor::ui
