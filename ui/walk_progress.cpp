/*
 * Runs ExpandInputs on a worker thread and, if it outlasts `moment`, keeps the window painting
 * through a nested event loop behind a progress dialog. The worker writes its counts into a shared
 * block of atomics and reads the stop flag from it; a 100 ms timer on the calling thread shows the
 * counts and ends the loop once the future is ready. Both ways out go through walk.get(), which
 * hands over the result or rethrows.
 */
#include "ui/walk_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <future>
#include <utility>

namespace zantor::ui {
namespace {

// How often the dialog shows the count anew.
constexpr std::chrono::milliseconds kCountInterval{100};

QString CountText(size_t folders, size_t files) {
  return QStringLiteral(
             "looking through the folders: %1 folder(s), %2 "
             "video file(s) so far")
      .arg(folders)
      .arg(files);
}

}  // namespace

QString WalkStoppedNote(size_t files) {
  return QStringLiteral(
             "the walk through the folders was stopped: %1 file(s) found "
             "until then were added")
      .arg(files);
}

ExpandedInputs ExpandWithProgress(QWidget* parent, PackedStrings inputs,
                                  const InputTypes& types,
                                  std::chrono::milliseconds moment) {
  // What the walk has got to, read by this thread; whether to stop, set
  // by it.
  struct Shared {
    std::atomic<size_t> folders{0};
    std::atomic<size_t> files{0};
    std::atomic<bool> stop{false};
  };
  auto shared = std::make_shared<Shared>();
  // `types` is captured by reference, which holds because the function cannot return before the
  // walk has ended: get() waits for it, and so does the destructor of a future from std::async.
  std::future<ExpandedInputs> walk = std::async(
      std::launch::async,
      [shared, &types, inputs = std::move(inputs)]() mutable {
        return ExpandInputs(std::move(inputs), types,
                            [&shared = *shared](size_t folders, size_t files) {
                              shared.folders = folders;
                              shared.files = files;
                              // The stop flag is read only here, so a press of the button takes
                              // effect at the walk's next report.
                              return !shared.stop.load();
                            });
      });
  if (walk.wait_for(moment) == std::future_status::ready) return walk.get();

  QProgressDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("walkProgress"));
  dialog.setWindowTitle(QStringLiteral("folders"));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setCancelButtonText(QStringLiteral("stop"));
  // A count with no end known: the bar moves to and fro.
  dialog.setRange(0, 0);
  dialog.setMinimumDuration(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setLabelText(CountText(shared->folders, shared->files));
  QEventLoop loop;
  QTimer count;
  QObject::connect(&count, &QTimer::timeout, &loop, [&] {
    dialog.setLabelText(CountText(shared->folders, shared->files));
    // A zero wait only asks whether the result is there. The stop button does not leave the loop;
    // this check does, once the worker has returned.
    if (walk.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      loop.quit();
    }
  });
  QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
    shared->stop = true;
    dialog.setLabelText(QStringLiteral("stopping..."));
  });
  count.start(kCountInterval);
  dialog.show();
  loop.exec();
  dialog.hide();
  return walk.get();
}

}  // namespace zantor::ui
