#pragma once
// The batch run of zantor-cli: the window's Run command and the ticks of
// its timer, driven by a loop.

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/string_list.h"
#include "cli/commands.h"
#include "core/encoder_settings.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/run_result.h"
#include "core/run_session.h"
#include "platform/os.h"
#include "platform/power_requests.h"

namespace zantor::cli {

/// The OS services that the run uses and its pace; the program hands in
/// the real ones, tests fakes.
struct RunServices {
  Launcher& launcher;
  WindowTitles& titles;
  SoundPlayer& sound;
  /// Waits one interval between two ticks.
  std::function<void(int milliseconds)> wait;
  /// Whether to draw the progress line on the error stream (a terminal).
  bool progress_line = false;
  /// The interrupts (Ctrl-C) the user has given so far.
  std::function<int()> interrupts = [] { return 0; };
  /// The time now, which the session's deadlines are measured in.
  std::function<RunSession::Clock::time_point()> now = [] {
    return RunSession::Clock::now();
  };
  /// The system's power management, which keeps the system awake while
  /// the Run works where the settings ask (EncoderSettings::keep_awake);
  /// none: nothing is asked.
  PowerRequests* power = nullptr;
  /// The folder of the Run logs (RunLogFolder()); empty: no log.
  std::string log_folder = {};
};

/// The reason the system is given for keeping awake during a Run of
/// `jobs` jobs: "zantor is running a batch of 3 jobs".
std::string KeepAwakeReason(size_t jobs);

/// Runs the encoder as the window's Run does and waits for its end: writes
/// the job list for `inputs` to the work file in `locations.app_dir`,
/// starts one encoder of `encoder` on each job, as many at once as it
/// says, a new one as soon as one has ended, and prints each command line
/// started, then "wait." at every tick (one every `interval_ms`) while an
/// encoder works, then "complete.", and plays the completion sound. Each
/// job's line (PrintOutcome) comes in job order, once the job and every
/// job before it are settled (core/run_session.h); then "<made> of <all>
/// outputs made". The first interrupt starts no further job and says so on
/// `io.err`; the encoders at work finish theirs. The second ends the
/// encoders at work with everything they started (their jobs fail). After
/// an interrupt the run ends with the Run's own encoders, whatever other
/// windows' titles hold. With `services.progress_line`, the error stream
/// shows ProgressText, drawn anew at every tick and wiped at the end.
/// While the Run works the system is kept from sleeping on idle
/// (`services.power`, where `encoder.keep_awake`); where it cannot be, one
/// note on `io.err` says why and the Run goes on. The Run's log
/// (core/run_journal.h) is written in `services.log_folder`; a log that
/// cannot be begun is one note too. Returns kExitOk when every output was
/// made, else kExitOutputMissing.
/// When the first encoder cannot be started, writes the reason (naming the
/// command line) to `io.err` and returns kExitFailed, having printed,
/// watched and played nothing. Raises what MakeJobList raises, before
/// anything is started.
int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, const EncoderSettings& encoder,
               int interval_ms, RunServices& services, Io& io);

/// Prints the line of one job, its fields separated by a tab: the job
/// number, its state ("made", "missing", "incomplete" or "failed"), the
/// output name and the output file's size in bytes ("-" when there is no
/// file); for a failed job then the reason, its control characters turned
/// into blanks so that it stays on the line. A `state` that is not empty
/// stands in the place of the outcome's own (check prints the state of a
/// queued job that has not run so).
void PrintOutcome(const JobOutcome& outcome, std::ostream& out,
                  std::string_view state = {});

/// The progress line: "3/10 jobs, 2 made" (settled jobs, all jobs, made
/// outputs), and " · 47%" where the encoder tells how far the job at work
/// is (`percent`).
std::string ProgressText(const RunSession& session,
                         std::optional<int> percent = std::nullopt);

}  // namespace zantor::cli
