#pragma once
// One Run of the encoder: it writes the work file, starts the encoders,
// gives each the whole list or one job, finds their error boxes, settles
// every job and answers each look with one report. The window's timer and
// zantor-cli's loop drive it; neither repeats its steps.
//
// With one encoder, the encoder runs the whole list as one script and stops
// at the first error: the job at work then fails alone (an error box, a
// crash), and the encoder starts again on the jobs after it, each keeping
// its number. With several, every job has a list of its own and its own
// encoder, and a job's outcome is taken when its encoder ends.
//
// What it does not: keep time or show anything. The caller looks at its
// own pace (Poll often, Tick at every interval) and shows the reports.

#include <chrono>
#include <cstddef>
#include <deque>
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
#include "core/output_watch.h"
#include "core/run_result.h"
#include "platform/os.h"

namespace zantor {

/// Where a Run writes what the encoders read.
struct WorkFiles {
  /// The work file, which receives the whole list.
  std::string list;
  /// The folder of the lists that hold part of the Run (one job each, or
  /// the jobs after a failed one), ending with the separator. A Run empties
  /// it when it starts; nothing else is ever deleted.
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
/// the returned lock lives, and on POSIX as long as an encoder started
/// meanwhile lives (the lock file "temp.lock", "temp2.lock", ...). Raises
/// EFCreateError naming a lock file that cannot be made.
WorkFiles LeaseWorkFiles(std::string_view app_dir);

/// How long an encoder may take to end after its error box was answered
/// before it is ended.
inline constexpr std::chrono::seconds kBoxGrace{15};

/// The reasons of jobs that failed without a message of the encoder's.
inline constexpr std::string_view kEndedWithoutFinishing =
    "the encoder ended without finishing";
inline constexpr std::string_view kStopped = "stopped";

/// Whether `window` is an error box: a dialog whose title holds "Error" or
/// "error". Whose box it is, the caller tells by the window's process.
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
  /// an output folder (FileSystemNow): writes the whole
  /// job list (the template from `job_dir`, the values in the form `text`
  /// gives) to the work file, makes the folders of outputs beside their
  /// inputs (CreateOutputFolders), and starts the first encoders: one on
  /// the work file with EncoderCommandLine, or with several, one on each
  /// of the first jobs with its own list and PartCommandLine, minimized.
  /// Returns the command lines started. Raises what MakeJobList raises
  /// before anything is written or started; ECreateFolderError and, when
  /// the first encoder cannot be started, EStartError, the work file
  /// written and nothing started.
  std::vector<std::string> Start(const JobListInputs& inputs,
                                 const std::string& job_dir,
                                 const EncoderText& text,
                                 std::chrono::system_clock::time_point start);

  /// A quick look at the encoders' processes alone: settles the jobs of the
  /// encoders that have ended and gives their places to the jobs waiting.
  RunReport Poll(Clock::time_point now);
  /// The full look: Poll, then the desktop's `windows`: an error box of an
  /// encoder fails its job (the reason the box's text, else its title) and
  /// is answered, an encoder still there kBoxGrace after its box is ended;
  /// the outputs written so far settle the jobs before them; the titles
  /// tell how far a job is.
  RunReport Tick(const std::vector<DesktopWindow>& windows,
                 Clock::time_point now);

  /// No further job starts; the encoders at work go on.
  void StopStarting();
  /// Ends every encoder at work: their jobs fail (kStopped). No further job
  /// starts.
  void StopEncoders();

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
  /// The jobs being written now, in job order, as the last look saw them.
  std::vector<size_t> working() const;

 private:
  struct Encoder {
    Encoder(Launcher::ProcessId process, size_t first, OutputWatch watch)
        : process(process), first(first), watch(std::move(watch)) {}

    Launcher::ProcessId process = 0;
    // Its jobs are the Run's from `first` on, as many as the watch has.
    size_t first = 0;
    OutputWatch watch;
    // The watch's settled jobs already taken into the Run's outcomes.
    size_t taken = 0;
    // The job it stopped at, and why.
    std::optional<size_t> failed;
    std::string reason;
    std::optional<Clock::time_point> box_answered;
    bool ended_by_us = false;
    bool minimized = false;
    std::optional<int> percent;

    size_t end() const { return first + watch.total(); }
  };
  using Range = std::pair<size_t, size_t>;

  std::chrono::system_clock::time_point OutputFoldersNow() const;
  std::string StartEncoder(Range jobs, bool whole);
  void StartWaiting(RunReport& report);
  void CollectEnded(RunReport& report);
  void LookAtWindows(const std::vector<DesktopWindow>& windows,
                     Clock::time_point now);
  void Settle(Encoder& encoder, RunReport& report);
  void FailAt(Encoder& encoder, size_t place, const std::string& reason,
              RunReport& report);
  void TakeSettled(Encoder& encoder, RunReport& report);
  void SetOutcome(size_t place, JobOutcome outcome, RunReport& report);
  void FailRange(Range jobs, const std::string& reason, RunReport& report);
  // The outcome of the job at `place` as its output is (CheckOutput), and
  // that outcome failed for `reason`.
  JobOutcome Check(size_t place) const;
  JobOutcome Failed(size_t place, const std::string& reason) const;
  void SettleLeftOver(RunReport& report);
  std::optional<size_t> JobAtWork(const Encoder& encoder) const;
  RunReport Report(RunReport report);
  std::string PartFile(Range jobs) const;

  Launcher& launcher_;
  WindowTitles& windows_;
  EncoderSettings settings_;
  WorkFiles files_;
  JobListInputs inputs_;
  std::string job_dir_;
  std::optional<EncoderText> text_;
  TBRegExp regexp_;
  RunRecord record_;
  std::vector<std::optional<JobOutcome>> outcomes_;
  size_t settled_ = 0;
  size_t made_ = 0;
  // The jobs that wait for an encoder, in job order.
  std::deque<Range> waiting_;
  std::vector<Encoder> encoders_;
  bool stop_starting_ = false;
  std::vector<std::string> started_;
  // The width of the job numbers in the names of the parts.
  size_t number_width_ = 1;
};

}  // namespace zantor
