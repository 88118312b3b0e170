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
};

/// Runs the encoder as the window's Run does and waits for its end: writes
/// the job list for `inputs` to the work file in `locations.app_dir`,
/// starts the encoder of the settings on it with the command line for
/// `host` and prints that line, then "wait." at every tick (one every
/// `interval_ms`) while the encoder works, then "complete.", and plays the
/// completion sound. Then it prints a line per job (PrintOutcomes), the
/// outputs looked up as the encoder on `host` names them (under Wine
/// through the drive table of `wine_prefix`), and returns kExitOk when
/// every output was made, else kExitOutputMissing. When the encoder cannot
/// be started, writes the reason (naming the command line) to `io.err` and
/// returns kExitFailed, having printed, watched and played nothing. Raises
/// what MakeJobList raises, before anything is started.
int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, EncoderHost host,
               const std::string& wine_prefix, int interval_ms,
               RunServices& services, Io& io);

/// Prints one line per job of `outcomes`, its fields separated by a tab:
/// the job number, "made" or "missing", the output name and the output
/// file's size in bytes ("-" when there is no file); then
/// "<made> of <all> outputs made". Returns whether every output was made.
bool PrintOutcomes(const std::vector<JobOutcome>& outcomes, std::ostream& out);

}  // namespace zantor::cli
