#pragma once
// The batch run of zantor-cli: the window's Run command and the ticks of
// its timer, driven by a loop.

#include <functional>
#include <string>

#include "base/string_list.h"
#include "cli/commands.h"
#include "core/encoder_command.h"
#include "core/job_list.h"
#include "core/locations.h"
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
/// starts the encoder of the setting vdmdir on it with the command line
/// for `host` and prints that line, then "wait." at every tick (one every
/// `interval_ms`) while the encoder works, then "complete.", and plays the
/// completion sound. Returns kExitOk then. When the encoder cannot be
/// started, writes the reason (naming the command line) to `io.err` and
/// returns kExitFailed, having printed, watched and played nothing. Raises
/// what MakeJobList raises, before anything is started.
int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, EncoderHost host, int interval_ms,
               RunServices& services, Io& io);

}  // namespace zantor::cli
