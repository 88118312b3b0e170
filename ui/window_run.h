#pragma once
// The window's side of a Run: it starts a Run of what the window holds (the
// question about outputs already made, the check against the Runs still at
// work), drives the watch with the window's two timers, draws what each look
// reports (the status line, the marks and the count on the input list, each
// job's times in its tool tip), and steers the Runs at work through the
// controls of RunControls: stop after the jobs at work, stop now, pause and
// resume, the encoders' priority, what follows the end, the system kept awake
// while they work. Every Run writes its log (core/run_log.h).
//
// What it does not: check the window's inputs or build the job list's
// values (the window hands them in), decide anything of a Run (core/), or
// place its controls (the window lays them out).

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/string_list.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/run_journal.h"
#include "core/run_watch.h"
#include "platform/os.h"
#include "platform/power_requests.h"
#include "ui/dialogs.h"
#include "ui/handler_guard.h"
#include "ui/run_controls.h"
#include "ui/run_progress.h"

class QStatusBar;
class QTimer;
class QWidget;

namespace zantor::ui {

class InputList;

/// The question before the window closes while a Run works or is paused.
inline constexpr char kCloseDuringRunQuestion[] =
    "A batch is running: stop it and close?";
/// The check message of "last run's log" before any Run has written one.
inline constexpr char kNoRunLogText[] = "No Run has written a log yet.";

class WindowRun : public QObject {
 public:
  /// What of the window a Run uses; every part must outlive this.
  struct Window {
    /// The window: the parent of the boxes; closed for "quit zantor".
    QWidget* window;
    /// Where the Run's controls are made (the window then places them).
    QWidget* area;
    InputList* list;
    /// Its right side shows the count of the Runs' jobs.
    QStatusBar* status_bar;
    /// The full look at every interval, and the quick look in between.
    QTimer* timer;
    QTimer* poll;
    /// Shows a text in the status line.
    std::function<void(const QString&)> show_status;
  };
  /// The OS services of a Run.
  struct Services {
    Dialogs& dialogs;
    Launcher& launcher;
    WindowTitles& window_titles;
    SoundPlayer& sound_player;
    PowerRequests& power;
  };

  /// `log_folder` is where the logs of the Runs go (ending with the
  /// separator); empty for RunLogFolder().
  WindowRun(Window window, Services services, std::string log_folder,
            HandlerGuard guard);
  ~WindowRun() override;

  /// Run, once the window's checks have passed: where some outputs are
  /// already complete, asks whether to run only the other jobs; refuses
  /// (the check message) a Run that would write an output that a Run at
  /// work still writes; then starts the Run of `inputs` with the program
  /// folders `locations`, the settings `settings`, `encoders` encoders at
  /// once and the priority chosen, follows it on the list (whose items are
  /// the Run's inputs) and shows the command line started. A Run during a
  /// watch joins it. Raises what StartRun and ReadEncoderSettings raise;
  /// nothing is started then.
  void Start(const JobListInputs& inputs, const Locations& locations,
             const TStringList& settings, int encoders);
  /// The full look at every tick of the timer; the end of the watch: the
  /// sound, the notice, then what the user chose for the end.
  void Tick();
  /// The quick look between two ticks.
  void Poll();

  /// Whether the window may close now: true when no Run works; else asks
  /// kCloseDuringRunQuestion and, where the answer is yes, ends the
  /// encoders at work (their jobs fail "stopped" in the log) first.
  bool MayClose();
  /// Opens the newest log of the log folder with the system's viewer;
  /// the check message kNoRunLogText where there is none.
  void OpenLastLog();

  RunControls& controls() { return *controls_; }
  const RunWatch& watch() const { return watch_; }
  /// The log of the last Run started here; empty before any.
  const std::string& last_log() const { return last_log_; }

 private:
  struct Journaled {
    const RunSession* session;
    std::unique_ptr<RunJournal> journal;
  };

  /// The inputs of the Run to start: nullopt for Cancel, and for Yes when
  /// no job is left.
  std::optional<JobListInputs> JobsToRun(const JobListInputs& inputs);
  /// The journal of the session just started, with its log where one can
  /// be written (a log that cannot be begun is named in the status line).
  void Journal(const RunSession& session,
               std::chrono::system_clock::time_point start,
               const JobListInputs& inputs, const EncoderSettings& encoder);
  /// Hands `looks` to the journals and the marks.
  void Take(const std::vector<RunWatch::Look>& looks);
  /// The status line after a look: the command line of the last encoder
  /// started, else what the Run does ("wait.", stopping, paused).
  void ShowLooks(const std::vector<RunWatch::Look>& looks);
  /// The watch has ended.
  void Finish(const std::vector<RunWatch::Look>& looks);
  const JobTimes* TimesOf(const RunSession* session, size_t place) const;

  Window window_;
  Services services_;
  std::string log_folder_;
  HandlerGuard guard_;
  // One watch for every Run: a Run during a watch joins it.
  RunWatch watch_;
  std::unique_ptr<RunProgress> progress_;
  std::unique_ptr<RunControls> controls_;
  std::vector<Journaled> journals_;
  // The completion sound of the last Run started.
  std::string sound_;
  std::string last_log_;
  // Why the Run just started writes no log; empty where it does.
  QString log_note_;
};

}  // namespace zantor::ui
