#pragma once
// The batch run of zantor-cli: the window's Run command and the ticks of
// its timer, driven by a loop.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/string_list.h"
#include "cli/commands.h"
#include "core/encoder_command.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/output_watch.h"
#include "core/run_result.h"
#include "platform/os.h"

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
};

/// Runs the encoder as the window's Run does and waits for its end: writes
/// the job list for `inputs` to the work file in `locations.app_dir`,
/// starts the encoder of the settings on it with the command line for
/// `host` and prints that line, then "wait." at every tick (one every
/// `interval_ms`) while the encoder works, then "complete.", and plays the
/// completion sound. Each job's line (PrintOutcome) comes as soon as the
/// job is settled (OutputWatch), in job order: after the "wait." of the
/// tick that settled it, or after "complete." for the jobs the end
/// settles; then "<made> of <all> outputs made". The outputs are looked up
/// as the encoder on `host` names them (under Wine through the drive table
/// of `wine_prefix`). With `services.progress_line`, the error stream
/// shows ProgressText, drawn anew at every tick and wiped at the end.
/// Returns kExitOk when every output was made, else kExitOutputMissing. When
/// the encoder cannot be started, writes the reason (naming the command line)
/// to `io.err` and returns kExitFailed, having printed, watched and played
/// nothing. Raises what MakeJobList raises, before anything is started.
int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, EncoderHost host,
               const std::string& wine_prefix, int interval_ms,
               RunServices& services, Io& io);

/// Prints the line of one job, its fields separated by a tab: the job
/// number, its state ("made", "missing" or "incomplete"), the output name
/// and the output file's size in bytes ("-" when there is no file).
void PrintOutcome(const JobOutcome& outcome, std::ostream& out);

/// The progress line: "3/10 jobs, 2 made" (settled jobs, all jobs, made
/// outputs).
std::string ProgressText(const OutputWatch& watch);

}  // namespace zantor::cli
