#pragma once
// One Run of the encoder: it writes the work file, starts one encoder for
// every job, on a list that holds that job alone, finds their error boxes,
// settles every job and answers each look with one report. The window's
// timer and zantor-cli's loop drive it; neither repeats its steps.
//
// A job's encoder is its outcome: its error box, its crash or a status
// other than 0 fail the job, and an encoder that ends well leaves the job
// as its output is. `encoders` of them work at once, the jobs started in
// job order. Every job's list is cut from the bytes written to the work
// file, so the template is read once, when the Run starts.
//
// What it does not: keep time or show anything. The caller looks at its
// own pace (Poll often, Tick at every interval) and shows the reports.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bregexp.h"
#include "base/file_io.h"
#include "core/encoder_settings.h"
#include "core/encoder_text.h"
#include "core/job_list.h"
#include "core/run_result.h"
#include "platform/os.h"

namespace zantor {

/// Where a Run writes what the encoders read.
struct WorkFiles {
  /// The work file, which receives the whole list.
  std::string list;
  /// The folder of the lists of one job each that the encoders are started
  /// on, ending with the separator. A Run empties it when it starts;
  /// nothing else is ever deleted.
  std::string parts;
  /// Keeps the two from every other Run while the Run and its encoders
  /// last (LeaseWorkFiles); none where nothing else can run.
  std::shared_ptr<FileLock> lock;
};

/// The work file "temp.jobs" and the folder "temp-jobs" in `app_dir` (which
/// ends with the separator), unlocked.
WorkFiles WorkFilesIn(std::string_view app_dir);

/// The work files of a new Run in `app_dir`: "temp.jobs" and "temp-jobs",
/// unless another Run (of this program, or of another copy that shares the
/// program folder) may still have an encoder reading them; then
/// "temp2.jobs" and "temp2-jobs", and so on. They are the caller's while
/// the returned lock lives, and as long as an encoder that the Run starts
/// with it lives (the lock file "temp.lock", "temp2.lock", ...). Only a
/// lock that another holds moves the Run on to the next name: raises
/// EFCreateError naming a lock file that cannot be made, EFLockError naming
/// one that cannot be locked.
WorkFiles LeaseWorkFiles(std::string_view app_dir);

/// How long an encoder may take to end after its error box was answered
/// before it is ended.
inline constexpr std::chrono::seconds kBoxGrace{15};

/// The reasons of jobs that failed without a message of the encoder's.
inline constexpr std::string_view kEndedWithoutFinishing =
    "the encoder ended without finishing";
inline constexpr std::string_view kStopped = "stopped";

/// Whether `window` is an error box of the encoder whose process owns it:
/// a dialog (on Windows a message box) whose title ends with one of the
/// titles the encoder gives its error boxes: " Error" after the program's
/// name ("VirtualDubMod Error", "VirtualDub Internal Error", Wine's
/// "Program Error") or "Sylia script error". A title that merely holds the
/// word (the status window "VirtualDub Status - [error.mpg]") is none. A
/// window of a program that the encoder started in its turn counts only
/// where it is Wine's crash dialog ("Program Error").
bool IsErrorBox(const DesktopWindow& window);

/// The running job's percentage that an encoder's minimized main window
/// shows in front of its title ("47% [a.mpg] - VirtualDub 1.5.4" gives 47);
/// nullopt for any other title.
std::optional<int> TitlePercent(std::string_view title);

/// What one look at a Run found.
struct RunReport {
  /// Whether encoders still work or jobs still wait for one.
  bool busy = false;
  /// The jobs settled by this look (their places in the Run), in the order
  /// they settled.
  std::vector<size_t> settled;
  /// The jobs being written now, in job order.
  std::vector<size_t> working;
  /// How far the first of them is, where its encoder's title tells.
  std::optional<int> percent;
  /// The command lines of the encoders started since the last report.
  std::vector<std::string> started;
  /// The jobs (their places) whose encoders those are, in the same order.
  std::vector<size_t> begun;
};

class RunSession {
 public:
  using Clock = std::chrono::steady_clock;

  RunSession(Launcher& launcher, WindowTitles& windows,
             EncoderSettings settings, WorkFiles files);
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  /// Starts the Run of `inputs`, which started at `start` by this
  /// machine's clock, or earlier by the clock of a file system that holds
  /// an output folder (FileSystemNow): writes the whole job list (the
  /// template from `job_dir`, the values in the form `text` gives) to the
  /// work file, makes the folders of outputs beside their inputs
  /// (CreateOutputFolders), and starts the first jobs' encoders, each on a
  /// list of its own with PartCommandLine (minimized where several work at
  /// once), handing them the work files' lock. Returns the command lines
  /// started; a job whose encoder cannot be started fails, and the next
  /// report gives it. Raises what MakeJobList raises before anything is
  /// written or started; ECreateFolderError and, when the first job's
  /// encoder cannot be started, EStartError, the work file written and
  /// nothing started.
  std::vector<std::string> Start(const JobListInputs& inputs,
                                 const std::string& job_dir,
                                 const EncoderText& text,
                                 std::chrono::system_clock::time_point start);

  /// A quick look at the encoders' processes alone: settles the jobs of the
  /// encoders that have ended and starts the next jobs in their places.
  RunReport Poll(Clock::time_point now);
  /// The full look: Poll, then the desktop's `windows`: an error box of an
  /// encoder fails its job (the reason the box's text, else its title) and
  /// is answered, an encoder still there kBoxGrace after its box is ended;
  /// the titles tell how far a job is.
  RunReport Tick(const std::vector<DesktopWindow>& windows,
                 Clock::time_point now);

  /// Starts no further job; the encoders at work finish theirs, which are
  /// settled as usual. The jobs never begun are settled as their outputs
  /// are once the last encoder has ended. A paused Run is resumed first:
  /// its encoders could not finish otherwise.
  void StopStarting();
  /// Ends the encoders at work now, with everything they started
  /// (Launcher::End): their jobs fail (kStopped) at the next look. Starts
  /// no further job; a paused Run is paused no more.
  void StopEncoders();

  /// Suspends the encoders at work, with everything they started
  /// (Launcher::Suspend), at `now`, and starts no job until Resume. The
  /// looks go on: an encoder that ends meanwhile (ended from outside) is
  /// settled as usual, and a paused time does not count towards the grace
  /// of an encoder's box. Nothing for a Run that is paused already or has
  /// no work left.
  void Pause(Clock::time_point now = Clock::now());
  /// Lets the suspended encoders go on (Launcher::Resume) and jobs start
  /// again; nothing for a Run that is not paused.
  void Resume(Clock::time_point now = Clock::now());
  /// Whether the Run is paused.
  bool paused() const { return paused_at_.has_value(); }

  /// Whether encoders work or jobs wait for one.
  bool busy() const;
  const RunRecord& record() const { return record_; }
  /// The outcome of the job at `place`; nullopt while it is not settled.
  const std::optional<JobOutcome>& outcome(size_t place) const {
    return outcomes_[place];
  }
  size_t total() const { return record_.jobs.size(); }
  size_t settled() const { return settled_; }
  size_t made() const { return made_; }
  const EncoderSettings& settings() const { return settings_; }
  /// The jobs being written now, in job order.
  std::vector<size_t> working() const;
  /// The command line that started the encoder of the job at `place`;
  /// empty while none was started for it, and for a job whose encoder could
  /// not be started.
  const std::string& command_line(size_t place) const {
    return command_lines_[place];
  }

 private:
  struct Encoder {
    Encoder(Launcher::ProcessId process, size_t place)
        : process(process), place(place) {}

    Launcher::ProcessId process = 0;
    // The place in the Run of its one job.
    size_t place = 0;
    // The reason of its error box, once one was seen.
    std::optional<std::string> box;
    std::optional<Clock::time_point> box_answered;
    bool ended_by_us = false;
    bool minimized = false;
    std::optional<int> percent;
  };

  std::chrono::system_clock::time_point OutputFoldersNow() const;
  // Starts the encoder of the job at `place`; raises what the start raises.
  void StartEncoder(size_t place);
  void StartWaiting(RunReport& report);
  void CollectEnded(RunReport& report);
  void LookAtWindows(const std::vector<DesktopWindow>& windows,
                     Clock::time_point now);
  // The outcome of the job of `encoder`, which has ended.
  JobOutcome Outcome(const Encoder& encoder);
  void SetOutcome(size_t place, JobOutcome outcome, RunReport& report);
  // The outcome of the job at `place` as its output is (CheckOutput), and
  // that outcome failed for `reason`.
  JobOutcome Check(size_t place) const;
  JobOutcome Failed(size_t place, const std::string& reason) const;
  void SettleNeverBegun(RunReport& report);
  RunReport Report(RunReport report);

  Launcher& launcher_;
  WindowTitles& windows_;
  EncoderSettings settings_;
  WorkFiles files_;
  std::optional<EncoderText> text_;
  TBRegExp regexp_;
  // The work file's bytes, which every job's list is cut from.
  WrittenJobList written_;
  RunRecord record_;
  std::vector<std::optional<JobOutcome>> outcomes_;
  std::vector<std::string> command_lines_;
  size_t settled_ = 0;
  size_t made_ = 0;
  // The place of the next job to start.
  size_t next_ = 0;
  std::vector<Encoder> encoders_;
  bool stop_starting_ = false;
  std::vector<std::string> started_;
  std::vector<size_t> begun_;
  // When the Run was paused; nullopt while it is not.
  std::optional<Clock::time_point> paused_at_;
  // Jobs settled between two reports (a start that failed in Start).
  std::vector<size_t> settled_since_report_;
  // The width of the job numbers in the names of the lists.
  size_t number_width_ = 1;
};

}  // namespace zantor
