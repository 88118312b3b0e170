#pragma once
// The parts of the POSIX and X11 backend of the OS services that tests
// reach directly. POSIX only: nothing here is built on Windows.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace zantor {

/// Splits a Windows command line into its arguments as CommandLineToArgvW
/// does: the program's path ends at the next double quote when it starts
/// with one, else at the first blank, and its backslashes are plain; in the
/// other arguments 2n backslashes before a double quote give n and the
/// quote opens or closes a quoted part, 2n+1 give n and a literal quote,
/// and backslashes elsewhere are plain. Blanks are spaces and tabs. Empty
/// for an empty or all-blank line.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

/// The POSIX path of a program path written the Windows way: every "\"
/// becomes "/", and a leading "Z:" (Wine's drive for the root) is dropped.
std::string PosixProgramPath(std::string_view windows_path);

/// What the last PlayAsync() of a CanberraSoundPlayer could play.
enum class SoundOutcome {
  kNothingYet,
  kFile,          ///< the file itself
  kDefaultSound,  ///< the sound theme's "complete" or "bell" event sound
  kSilent,        ///< neither could be played
};

/// The libcanberra player behind MakeSystemSoundPlayer().
class CanberraSoundPlayer : public SoundPlayer {
 public:
  CanberraSoundPlayer();
  /// Waits for sounds still playing (at most ten seconds) before it lets
  /// the sound system go.
  ~CanberraSoundPlayer() override;
  CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
  CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

  void PlayAsync(const std::string& path) override;
  void WaitUntilPlayed(int max_ms) override;
  SoundOutcome last_outcome() const { return last_outcome_; }

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  SoundOutcome last_outcome_ = SoundOutcome::kNothingYet;
};

}  // namespace zantor
