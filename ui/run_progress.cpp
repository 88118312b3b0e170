#include "ui/run_progress.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <utility>

#include "base/wine_paths.h"
#include "ui/input_list.h"

namespace zantor::ui {
namespace {

QString OutputText(const std::string& output_name) {
  return QFile::decodeName(QByteArray(
      output_name.data(), static_cast<qsizetype>(output_name.size())));
}

}  // namespace

RunProgress::RunProgress(InputList* list, QStatusBar* status_bar, QStyle* style,
                         std::unique_ptr<TaskbarProgress> taskbar)
    : list_(list),
      style_(style),
      count_(new QLabel(status_bar)),
      bar_(new QProgressBar(status_bar)),
      taskbar_(std::move(taskbar)) {
  count_->setObjectName(QStringLiteral("RunCount"));
  bar_->setObjectName(QStringLiteral("RunProgressBar"));
  bar_->setTextVisible(false);
  bar_->setFixedSize(40, 10);
  status_bar->addPermanentWidget(count_);
  status_bar->addPermanentWidget(bar_);
  count_->hide();
  bar_->hide();
}

void RunProgress::Follow(RunRecord run, std::vector<std::string> list_names,
                         std::vector<size_t> places) {
  std::vector<size_t> job_of_item(list_names.size(), kNoJob);
  for (size_t k = 0; k < places.size(); ++k) {
    if (places[k] < job_of_item.size()) job_of_item[places[k]] = k;
  }
  runs_.push_back(
      Followed{OutputWatch(std::move(run), kBuildHost, WinePrefix()),
               std::move(list_names), std::move(places), std::move(job_of_item),
               0, std::nullopt});
  ShowChanges(runs_.back().list_names);
}

void RunProgress::Look(const std::vector<std::string>& names) {
  for (Followed& run : runs_) run.watch.Look();
  ShowChanges(names);
}

std::pair<size_t, size_t> RunProgress::Finish(
    const std::vector<std::string>& names) {
  size_t made = 0;
  size_t total = 0;
  for (Followed& run : runs_) {
    run.watch.Finish();
    made += run.watch.made();
    total += run.watch.total();
  }
  ShowChanges(names);
  runs_.clear();
  taskbar_->Hide();
  return {made, total};
}

void RunProgress::Clear() {
  // Runs still at work go on counting; their marks come back only if the
  // list holds their inputs as they were again.
  for (Followed& run : runs_) {
    run.shown = 0;
    run.shown_working.reset();
  }
  if (!runs_.empty()) return;
  count_->hide();
  bar_->hide();
  taskbar_->Hide();
}

void RunProgress::ShowChanges(const std::vector<std::string>& names) {
  std::vector<size_t> changed;
  for (Followed& run : runs_) {
    if (run.list_names != names) continue;
    const std::optional<size_t> working = run.watch.working();
    for (; run.shown < run.watch.settled().size(); ++run.shown) {
      changed.push_back(run.places[run.shown]);
    }
    if (working != run.shown_working) {
      if (run.shown_working) changed.push_back(run.places[*run.shown_working]);
      if (working) changed.push_back(run.places[*working]);
      run.shown_working = working;
    }
  }
  for (size_t item : changed) DrawItem(item, names);
  ShowCount();
}

void RunProgress::DrawItem(size_t item, const std::vector<std::string>& names) {
  // A tool-tip line for each of its outputs (a second Run on the same list
  // gives an item two), and the warning sign when one settled unmade.
  QStringList tips;
  bool all_made = true;
  bool working = false;
  for (const Followed& run : runs_) {
    if (run.list_names != names) continue;
    const size_t job = run.job_of_item[item];
    if (job == kNoJob) continue;
    const std::vector<JobOutcome>& settled = run.watch.settled();
    if (job < settled.size()) {
      tips << QString::fromLatin1(OutputStateName(settled[job].state).data()) +
                  QStringLiteral(": ") +
                  OutputText(settled[job].job.output_name);
      if (!settled[job].made()) all_made = false;
    } else if (run.watch.working() == job) {
      tips << QStringLiteral("working: ") +
                  OutputText(run.watch.run().jobs[job].output_name);
      working = true;
    }
  }
  const int row = static_cast<int>(item);
  if (tips.isEmpty()) {
    list_->Unmark(row);
    return;
  }
  QStyle::StandardPixmap icon =
      all_made ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning;
  if (working && all_made) icon = QStyle::SP_MediaPlay;
  list_->Mark(row, style_->standardIcon(icon), tips.join(QLatin1Char('\n')));
}

void RunProgress::ShowCount() {
  size_t settled = 0;
  size_t total = 0;
  size_t made = 0;
  for (const Followed& run : runs_) {
    settled += run.watch.settled().size();
    total += run.watch.total();
    made += run.watch.made();
  }
  if (total == 0) return;
  taskbar_->Show(settled, total, made < settled);
  count_->setText(QString::number(settled) + QLatin1Char('/') +
                  QString::number(total));
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(settled));
  count_->show();
  bar_->show();
}

}  // namespace zantor::ui
