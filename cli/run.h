#pragma once
// The batch run of zantor-cli: the same start and completion watch as the
// window's Run command and its timer, driven by a loop.

#include <functional>
#include <string>

#include "cli/commands.h"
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

/// Starts the encoder with `command_line` and watches it: prints the
/// command line, then "wait." at every tick while the encoder works, then
/// "complete.", and plays `sound_path`. Returns kExitOk then. When the
/// encoder cannot be started, writes the reason (naming the command line)
/// to `io.err` and returns kExitFailed, having printed, watched and played
/// nothing.
int WatchEncoder(const std::string& command_line, const std::string& sound_path,
                 int interval_ms, RunServices& services, Io& io);

}  // namespace zantor::cli
