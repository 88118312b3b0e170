#pragma once
// The operating system's services that zantor needs: its own location,
// starting a program, the titles of the desktop's top-level windows and
// playing a sound. One implementation per platform; callers receive the
// services as interfaces, so tests can hand in fakes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"

namespace zantor {

/// The full path of the running executable file, with symbolic links
/// resolved; never the working folder. Raises Exception when the system
/// cannot tell.
std::string ExecutablePath();

/// Whether the standard error stream is a terminal, where a line can be
/// redrawn in place; false for a file or a pipe.
bool StandardErrorIsTerminal();

/// A program could not be started; the message names the command line and
/// the system's reason.
class EStartError : public Exception {
 public:
  using Exception::Exception;
};

/// Starts programs from a command line, never through a shell.
class Launcher {
 public:
  using ProcessId = int64_t;
  virtual ~Launcher() = default;
  /// Starts the program that heads `command_line` and returns at once,
  /// without waiting for it. Raises EStartError when it cannot be started.
  virtual ProcessId Start(const std::string& command_line) = 0;
  /// Whether a process that Start() returned is still running. A process
  /// that has ended is collected, so no zombie stays behind.
  virtual bool IsRunning(ProcessId process) = 0;
};

/// Reads the titles of all top-level windows of the desktop.
class WindowTitles {
 public:
  virtual ~WindowTitles() = default;
  /// The titles of all top-level windows, hidden ones included; windows
  /// without a title give no entry. Empty when there is no desktop.
  virtual std::vector<std::string> TopLevelTitles() = 0;
};

/// Plays sound files.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  /// Starts playing `path` and returns at once; where the file cannot be
  /// played, the desktop's default sound is played instead. Never raises.
  virtual void PlayAsync(const std::string& path) = 0;
  /// Waits until the sounds this player started have ended, at most
  /// `max_ms` milliseconds: for a program that ends right after a sound and
  /// would cut it off. Players that cannot tell return at once.
  virtual void WaitUntilPlayed(int max_ms) { (void)max_ms; }
};

/// The real services of this platform.
std::unique_ptr<Launcher> MakeSystemLauncher();
std::unique_ptr<WindowTitles> MakeSystemWindowTitles();
std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer();

}  // namespace zantor
