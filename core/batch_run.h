#pragma once
// The batch run: starting the encoder on a job list and watching for its
// end. One piece of logic that the window's timer and the command line's
// loop both drive, tick by tick. The command line itself is built in
// core/encoder_command.h, the run's steps in core/command_rules.h.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_result.h"
#include "platform/os.h"

namespace zantor {

/// The word that an encoder window's title holds while it works, unless
/// the setting titleword names another.
inline constexpr std::string_view kEncoderTitleWord = "VirtualDubMod";
/// The time between two looks at the desktop, in milliseconds.
inline constexpr int kWatchIntervalMs = 3000;
/// How much of a title the watch reads: the encoder's word counts only
/// when it lies wholly within the first 255 bytes.
inline constexpr size_t kTitleBytesSeen = 255;

/// Whether any of `titles` contains the encoder's word `word`
/// (case-sensitive, within its first kTitleBytesSeen bytes); false for no
/// titles.
bool AnyEncoderWindow(const std::vector<std::string>& titles,
                      std::string_view word = kEncoderTitleWord);

/// The completion watch over the encoders that Start() started.
class BatchRun {
 public:
  BatchRun(Launcher& launcher, WindowTitles& titles);

  /// Starts an encoder with `command_line`, whose windows bear
  /// `title_word`, on the jobs of `record`. Raises EStartError when it
  /// cannot be started; nothing else changes then. A start during a watch
  /// joins it: EncoderBusy() then covers every encoder started, and
  /// TakeRuns() every record. The watch looks for the word of the last
  /// start (the settings that give it do not change while the program
  /// runs).
  void Start(const std::string& command_line, RunRecord record = {},
             std::string_view title_word = kEncoderTitleWord);

  /// One tick of the watch: true while the encoder works (a top-level
  /// window's title holds the word, or a process that Start() started is
  /// still running), false once it has finished; false also when nothing
  /// was started and no title holds the word. Processes that have ended are
  /// collected and forgotten.
  bool EncoderBusy();

  /// The records of the encoders started since the last call, in the
  /// order of their starts; forgets them. The window and the command line
  /// take each record right after its start, to follow its outputs while
  /// the encoder works (core/output_watch.h).
  std::vector<RunRecord> TakeRuns();

 private:
  Launcher& launcher_;
  WindowTitles& titles_;
  std::vector<Launcher::ProcessId> started_;
  std::string title_word_{kEncoderTitleWord};
  std::vector<RunRecord> runs_;
};

}  // namespace zantor
