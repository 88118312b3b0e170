#pragma once
// The progress of the Runs that the window's watch covers, shown on the
// input list and the status bar while the encoders work: each input is
// marked as its job settles (a tick for made, a warning sign for missing
// or incomplete, an error sign for failed, the output name and its state
// or the failure's reason as tool tip), the jobs being written now get a
// "working" mark, and the status bar's right side shows the settled jobs
// of all ("3/10", "3/10 · 47%" where the encoder tells how far the job at
// work is) with a small progress bar, which the window's taskbar button
// shows too where the system has one (red once a job has not made its
// output).
//
// What it does not: decide when the encoders have finished or when a job
// is settled (core/run_session.h); the status line's texts stay the
// window's.

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_log.h"
#include "core/run_result.h"
#include "core/run_session.h"
#include "core/run_watch.h"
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

  /// When the job at a place of a Run ran; nullptr where nobody kept it.
  using JobTimesOf = std::function<const JobTimes*(size_t place)>;

  /// Follows the jobs of `session`, started on the input list
  /// `list_names`, whose k-th job is that of the item at `places[k]`; a
  /// settled job's tool tip tells how long it ran as `times` says
  /// (JobTimesText). The session, and what `times` reads, must stay until
  /// Finish.
  void Follow(const RunSession* session, std::vector<std::string> list_names,
              std::vector<size_t> places, JobTimesOf times = {});
  /// A look of the watch while the encoders work: shows what `looks`
  /// found. `names` is the input list as it is now: a Run marks the list
  /// only while it holds the Run's inputs as they were.
  void Show(const std::vector<RunWatch::Look>& looks,
            const std::vector<std::string>& names);
  /// The watch has ended: shows the last `looks` and forgets the Runs; the
  /// taskbar shows no progress any more. Returns the outputs made and the
  /// jobs of all the Runs.
  std::pair<size_t, size_t> Finish(const std::vector<RunWatch::Look>& looks,
                                   const std::vector<std::string>& names);
  /// The list changed (the list itself took the marks away): the marks
  /// come back only when it holds a Run's inputs as they were; the count
  /// goes unless a Run is still followed.
  void Clear();

  QLabel* count_label() const { return count_; }
  QProgressBar* progress_bar() const { return bar_; }

 private:
  struct Followed {
    const RunSession* session;
    JobTimesOf times;
    std::vector<std::string> list_names;
    std::vector<size_t> places;
    // The place in the Run of each item's job, or kNoJob.
    std::vector<size_t> job_of_item;
    // The jobs shown as being written.
    std::vector<size_t> working;
    std::optional<int> percent;
    // Whether the list shows none of its marks (it changed since).
    bool unshown = false;
  };
  static constexpr size_t kNoJob = static_cast<size_t>(-1);

  // Shows what `looks` found: only the items whose jobs changed are drawn
  // anew, so a look costs what changed, not the list's length.
  void ShowChanges(const std::vector<RunWatch::Look>& looks,
                   const std::vector<std::string>& names);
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
