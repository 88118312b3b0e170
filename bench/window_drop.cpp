// The window as a user fills it: a drop of many file names on the input
// list, timed from the drop until the counter shows them all and the list
// has painted them. Prints the seconds.
//
//   window_drop PROGRAM_FOLDER NAMES_FILE
//
// PROGRAM_FOLDER holds zantor.ini and job/, as beside the program; the
// values the window keeps go to a file there, not to the user's own.
// NAMES_FILE holds one name a line, as a file manager offers them. The
// window is the program's own, with its defaults, on the display of the
// environment.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "platform/os.h"
#include "platform/power_requests.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/zantor1.h"

namespace {

// Counts the paints of the object it watches.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Handles events until `done` holds.
template <typename Done>
void WaitFor(const Done& done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char** argv) {
  zantor::ui::QtDialogs dialogs;
  zantor::ui::Application application(argc, argv, dialogs);
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_drop PROGRAM_FOLDER NAMES_FILE\n");
    return 2;
  }
  const QString folder = QFile::decodeName(argv[1]);
  QFile names_file(QFile::decodeName(argv[2]));
  if (!names_file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  QList<QUrl> urls;
  while (!names_file.atEnd()) {
    QByteArray line = names_file.readLine();
    if (line.endsWith('\n')) line.chop(1);
    if (!line.isEmpty())
      urls.append(QUrl::fromLocalFile(QFile::decodeName(line)));
  }

  const zantor::ui::AppContext context{
      (folder + QStringLiteral("/zantor")).toStdString(),
      {},
      folder + QStringLiteral("/kept-values.ini")};
  const std::unique_ptr<zantor::Launcher> launcher =
      zantor::MakeSystemLauncher();
  const std::unique_ptr<zantor::WindowTitles> window_titles =
      zantor::MakeSystemWindowTitles();
  const std::unique_ptr<zantor::SoundPlayer> sound_player =
      zantor::MakeSystemSoundPlayer();
  const std::unique_ptr<zantor::PowerRequests> power =
      zantor::MakeSystemPowerRequests();
  zantor::ui::TForm1 form(context, dialogs, *launcher, *window_titles,
                          *sound_player, *power);
  form.show();
  WaitFor([&form] {
    return form.windowHandle() && form.windowHandle()->isExposed();
  });
  QWidget* viewport = form.lstFiles->viewport();
  PaintCounter counter;
  viewport->installEventFilter(&counter);
  const QString count =
      QString::number(urls.size()) + QStringLiteral(" file(s)");

  // What a file manager's drag hands over: the names as URLs and as text.
  QMimeData mime;
  mime.setUrls(urls);
  QStringList lines;
  for (const QUrl& url : urls) lines.append(url.toLocalFile());
  mime.setText(lines.join(QLatin1Char('\n')));
  const QPoint at = viewport->rect().center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

  QElapsedTimer timer;
  timer.start();
  QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  const int paints_before = counter.paints;
  WaitFor([&] {
    return form.lblCnt->text() == count && counter.paints > paints_before;
  });
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

  if (form.lstFiles->count() != urls.size()) {
    std::fprintf(stderr, "the list holds %d names, not %lld\n",
                 form.lstFiles->count(), static_cast<long long>(urls.size()));
    return 1;
  }
  std::printf("%.3f\n", seconds);
  return 0;
}
