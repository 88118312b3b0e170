/*
 * Joins what the watch reports of several Runs into marks on the input list, one count and one
 * bar. Follow adds a Run; Show, and at the end Finish, pass the looks to ShowChanges, which
 * updates each Run's entry, gathers the items whose jobs changed and has DrawItem build each of
 * them anew from all the Runs, before ShowCount sums up. Two numberings meet here, a job's place
 * in its Run and an item's place in the list; places and job_of_item lead from one to the other.
 * Marks need the list a Run was started on, the count does not.
 */
#include "ui/run_progress.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "base/wine_paths.h"
#include "ui/input_list.h"

namespace zantor::ui {
namespace {

// An output name holds bytes in the file system's encoding, hence decodeName; the failure reasons
// and times below are read in the local 8-bit encoding.
QString OutputText(const std::string& output_name) {
  return QFile::decodeName(QByteArray(
      output_name.data(), static_cast<qsizetype>(output_name.size())));
}

}  // namespace

// The label and the bar are children of `status_bar`, which deletes them; both stay hidden until a
// Run is followed.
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

void RunProgress::Follow(const RunSession* session,
                         std::vector<std::string> list_names,
                         std::vector<size_t> places, JobTimesOf times) {
  // Turns `places` round: for three items and places {2, 0} it becomes {1, kNoJob, 0}. Of two jobs
  // at one place the later one counts.
  std::vector<size_t> job_of_item(list_names.size(), kNoJob);
  for (size_t k = 0; k < places.size(); ++k) {
    if (places[k] < job_of_item.size()) job_of_item[places[k]] = k;
  }
  // The moves come only now, since the map above is built from both lists.
  runs_.push_back(Followed{session, std::move(times), std::move(list_names),
                           std::move(places), std::move(job_of_item),
                           session->working(), std::nullopt, false});
  const Followed& run = runs_.back();
  // Drawn against the Run's own names, so the comparison in DrawItem holds for it; this takes the
  // list to be still the one it was started on.
  for (size_t job : run.working) DrawItem(run.places[job], run.list_names);
  ShowCount();
}

void RunProgress::Show(const std::vector<RunWatch::Look>& looks,
                       const std::vector<std::string>& names) {
  ShowChanges(looks, names);
}

// The sums are taken before runs_ is cleared. The label and the bar keep the final count until
// Clear finds no Run followed.
std::pair<size_t, size_t> RunProgress::Finish(
    const std::vector<RunWatch::Look>& looks,
    const std::vector<std::string>& names) {
  ShowChanges(looks, names);
  size_t made = 0;
  size_t total = 0;
  for (const Followed& run : runs_) {
    made += run.session->made();
    total += run.session->total();
  }
  runs_.clear();
  taskbar_->Hide();
  return {made, total};
}

void RunProgress::Clear() {
  // Runs still at work go on counting; their marks come back only if the
  // list holds their inputs as they were again.
  for (Followed& run : runs_) run.unshown = true;
  if (!runs_.empty()) return;
  count_->hide();
  bar_->hide();
  taskbar_->Hide();
}

void RunProgress::ShowChanges(const std::vector<RunWatch::Look>& looks,
                              const std::vector<std::string>& names) {
  std::vector<size_t> changed;
  for (Followed& run : runs_) {
    const auto look = std::find_if(
        looks.begin(), looks.end(),
        [&run](const auto& look) { return look.session == run.session; });
    // A Run that `looks` does not mention keeps its last jobs at work and its percentage.
    if (look != looks.end()) {
      const RunReport& report = look->report;
      // The old jobs at work are gathered before the new ones replace them; otherwise one that is
      // no longer written would keep its "working" mark.
      for (size_t job : run.working) changed.push_back(run.places[job]);
      run.working = report.working;
      run.percent = report.percent;
      for (size_t job : report.settled) changed.push_back(run.places[job]);
      for (size_t job : run.working) changed.push_back(run.places[job]);
    }
    // On a changed list the Run's figures are up to date by now, but its marks stay away. Items
    // gathered above are still drawn, from the Runs that do match.
    if (run.list_names != names) continue;
    if (run.unshown) {
      // The list holds the Run's inputs again: every mark comes back.
      run.unshown = false;
      changed.insert(changed.end(), run.places.begin(), run.places.end());
    }
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first: {4, 2, 4} becomes
  // {2, 4}, and item 4 is drawn once.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (size_t item : changed) {
    if (item < names.size()) DrawItem(item, names);
  }
  ShowCount();
}

void RunProgress::DrawItem(size_t item, const std::vector<std::string>& names) {
  // A tool-tip line for each of its outputs (a second Run on the same list
  // gives an item two), and the worst sign among them.
  QStringList tips;
  bool failed = false;
  bool all_made = true;
  bool working = false;
  for (const Followed& run : runs_) {
    // Equal lists also keep the index below in range, as job_of_item has one entry for each name.
    if (run.list_names != names || run.unshown) continue;
    const size_t job = run.job_of_item[item];
    if (job == kNoJob) continue;
    if (const std::optional<JobOutcome>& outcome = run.session->outcome(job)) {
      if (outcome->state == OutputState::kFailed) {
        tips << QStringLiteral("failed: ") +
                    QString::fromLocal8Bit(
                        outcome->reason.data(),
                        static_cast<qsizetype>(outcome->reason.size()));
        failed = true;
      } else {
        tips << QString::fromLatin1(OutputStateName(outcome->state).data()) +
                    QStringLiteral(": ") + OutputText(outcome->job.output_name);
      }
      if (run.times) {
        if (const JobTimes* times = run.times(job)) {
          tips << QString::fromLocal8Bit(
              JobTimesText(*outcome, *times).c_str());
        }
      }
      if (!outcome->made()) all_made = false;
    } else if (std::find(run.working.begin(), run.working.end(), job) !=
               run.working.end()) {
      tips << QStringLiteral("working: ") +
                  OutputText(run.session->record().jobs[job].output_name);
      working = true;
    }
  }
  const int row = static_cast<int>(item);
  // No matching Run has settled this item's job or is writing it, so an earlier mark goes.
  if (tips.isEmpty()) {
    list_->Unmark(row);
    return;
  }
  // The tick is left only when nothing failed, is short of made or is at work. An item made by one
  // Run and being written by another shows the play sign; had the first left it incomplete, the
  // warning would win.
  QStyle::StandardPixmap icon = QStyle::SP_DialogApplyButton;
  if (failed) {
    icon = QStyle::SP_MessageBoxCritical;
  } else if (!all_made) {
    icon = QStyle::SP_MessageBoxWarning;
  } else if (working) {
    icon = QStyle::SP_MediaPlay;
  }
  list_->Mark(row, style_->standardIcon(icon), tips.join(QLatin1Char('\n')));
}

void RunProgress::ShowCount() {
  size_t settled = 0;
  size_t total = 0;
  size_t made = 0;
  std::optional<int> percent;
  for (const Followed& run : runs_) {
    settled += run.session->settled();
    total += run.session->total();
    made += run.session->made();
    // Percentages are not added up: the first Run that has one supplies it.
    if (!percent) percent = run.percent;
  }
  // With no jobs to count, the display stays as it is; hiding it is left to Clear.
  if (total == 0) return;
  // A settled job that was not made turns the last argument true: Runs at 3 of 10 and 1 of 5 with
  // 3 made in all show "4/15" and pass true, as 3 < 4.
  taskbar_->Show(settled, total, made < settled);
  QString count =
      QString::number(settled) + QLatin1Char('/') + QString::number(total);
  if (percent) {
    count += QStringLiteral(" \u00b7 ") + QString::number(*percent) +
             QLatin1Char('%');
  }
  count_->setText(count);
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(settled));
  count_->show();
  bar_->show();
}

}  // namespace zantor::ui
