#pragma once
// The batch run: starting the encoder on a job list and watching for its
// end. One piece of logic that the window's timer and the command line's
// loop both drive, tick by tick.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace zantor {

/// The word that an encoder window's title holds while it works.
inline constexpr std::string_view kEncoderTitleWord = "VirtualDubMod";
/// The time between two looks at the desktop, in milliseconds.
inline constexpr int kWatchIntervalMs = 3000;
/// How much of a title the watch reads: the encoder's word counts only
/// when it lies wholly within the first 255 bytes.
inline constexpr size_t kTitleBytesSeen = 255;

/// The command line that starts the encoder on `work_file`: `vdmdir`,
/// "\VirtualDubMod.exe /s", the work file's path, " /c /x /r". A program
/// path that holds a blank is put in double quotes, and so is a work file
/// path that holds a blank (as /s"path"); without blanks nothing is quoted.
std::string EncoderCommandLine(std::string_view vdmdir,
                               std::string_view work_file);

/// The path by which the encoder reaches `path`, an absolute path: on
/// Windows the path itself; elsewhere, where the encoder runs under Wine,
/// "Z:" followed by the path with "\" separators.
std::string EncoderPath(std::string_view path);

/// Whether any of `titles` contains the encoder's word (case-sensitive,
/// within its first kTitleBytesSeen bytes); false for no titles.
bool AnyEncoderWindow(const std::vector<std::string>& titles);

/// The completion watch over the encoders that Start() started.
class BatchRun {
 public:
  BatchRun(Launcher& launcher, WindowTitles& titles);

  /// Starts an encoder with `command_line`. Raises EStartError when it
  /// cannot be started; nothing else changes then. A start during a watch
  /// joins it: EncoderBusy() then covers every encoder started.
  void Start(const std::string& command_line);

  /// One tick of the watch: true while the encoder works (a top-level
  /// window's title holds the word, or a process that Start() started is
  /// still running), false once it has finished; false also when nothing
  /// was started and no title holds the word. Processes that have ended are
  /// collected and forgotten.
  bool EncoderBusy();

 private:
  Launcher& launcher_;
  WindowTitles& titles_;
  std::vector<Launcher::ProcessId> started_;
};

}  // namespace zantor
