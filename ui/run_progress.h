#pragma once
// The progress of the Runs that the window's watch covers, shown on the
// input list and the status bar while the encoder works: each input is
// marked as its job settles (a tick for made, a warning sign for missing
// or incomplete, the output name and its state as tool tip), the job being
// written now gets a "working" mark, and the status bar's right side shows
// the settled jobs of all ("3/10") with a small progress bar, which the
// window's taskbar button shows too where the system has one (red once an
// output is missing or incomplete).
//
// What it does not: decide when the encoder has finished (core/batch_run.h)
// or when a job is settled (core/output_watch.h); the status line's texts
// stay the window's.

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/output_watch.h"
#include "core/run_result.h"
#include "ui/taskbar_progress.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QStyle;

namespace zantor::ui {

class InputList;

// A QObject only to be the context of the list's signal, which then ends
// with it.
class RunProgress : public QObject {
 public:
  /// Shows the marks on `list`, the count on the right side of
  /// `status_bar` and on `taskbar`, the icons from `style`.
  RunProgress(InputList* list, QStatusBar* status_bar, QStyle* style,
              std::unique_ptr<TaskbarProgress> taskbar);

  /// Follows the jobs of `run`, started on the input list `list_names`,
  /// whose k-th job is that of the item at `places[k]`.
  void Follow(RunRecord run, std::vector<std::string> list_names,
              std::vector<size_t> places);
  /// A tick while the encoder works: looks at the outputs (OutputWatch)
  /// and shows what settled. `names` is the input list as it is now: a Run
  /// marks the list only while it holds the Run's inputs as they were.
  void Look(const std::vector<std::string>& names);
  /// The watch has ended: settles every job left, shows the outcomes, and
  /// forgets the Runs; the taskbar shows no progress any more. Returns the
  /// outputs made and the jobs of all the Runs.
  std::pair<size_t, size_t> Finish(const std::vector<std::string>& names);
  /// The list changed (the list itself took the marks away): the marks
  /// come back only when it holds a Run's inputs as they were; the count
  /// goes unless a Run is still followed.
  void Clear();

  QLabel* count_label() const { return count_; }
  QProgressBar* progress_bar() const { return bar_; }

 private:
  struct Followed {
    OutputWatch watch;
    std::vector<std::string> list_names;
    std::vector<size_t> places;
    // The place in the Run of each item's job, or kNoJob.
    std::vector<size_t> job_of_item;
    // How many of its settled jobs the list shows, and the working job it
    // shows.
    size_t shown = 0;
    std::optional<size_t> shown_working;
  };
  static constexpr size_t kNoJob = static_cast<size_t>(-1);

  // Shows what settled since the last time: only the items whose jobs
  // changed are drawn anew, so a tick costs what changed, not the list's
  // length.
  void ShowChanges(const std::vector<std::string>& names);
  // Draws item `item` from every Run that marks the list.
  void DrawItem(size_t item, const std::vector<std::string>& names);
  void ShowCount();

  InputList* list_;
  QStyle* style_;
  QLabel* count_;
  QProgressBar* bar_;
  std::unique_ptr<TaskbarProgress> taskbar_;
  std::vector<Followed> runs_;
};

}  // namespace zantor::ui
