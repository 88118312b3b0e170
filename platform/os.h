#pragma once
// The operating system's services that zantor needs: its own location,
// starting a program, the titles of the desktop's top-level windows,
// playing a sound and a progress on a window's taskbar button. One
// implementation per platform; callers receive the services as interfaces, so
// tests can hand in fakes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"

namespace zantor {

/// The full path of the running executable file, with symbolic links
/// resolved; never the working folder. Raises Exception when the system
/// cannot tell.
std::string ExecutablePath();

/// `path` as a full path: as it is where it is one, else from the working
/// folder (on Windows also a path rooted on the working drive, "\x", or
/// relative to a drive's working folder, "D:x"). Nothing is resolved or
/// checked. Raises Exception when the system cannot tell the working
/// folder.
std::string AbsolutePath(const std::string& path);

/// The path by which this system reaches the file `path` (the part after
/// the share's name, "/" separated, may be empty) on the network share
/// `share` of the server `server`, as a smb:// URL names it. On Windows the
/// share's UNC name; elsewhere the path under the desktop's mount of the
/// share (GVfs, in $XDG_RUNTIME_DIR/gvfs), where the desktop has mounted
/// it. nullopt where there is none.
std::optional<std::string> SharePath(std::string_view server,
                                     std::string_view share,
                                     std::string_view path);

/// Whether `path` names its file without the working folder: a full path
/// of this system, or one in Windows' form ("D:\x", "D:/x", "\\server\x"),
/// which a list made for a Windows machine names.
bool IsWholePath(std::string_view path);

/// Whether the standard error stream is a terminal, where a line can be
/// redrawn in place; false for a file or a pipe.
bool StandardErrorIsTerminal();

/// Has a console show text in this process's own encoding (UTF-8 on
/// Windows, as the program's manifest asks), so that names print whole;
/// terminals elsewhere take the locale's as they are.
void ShowProcessTextOnConsole();

/// A program could not be started; the message names the command line and
/// the system's reason.
class EStartError : public Exception {
 public:
  using Exception::Exception;
};

/// How a program that Launcher::Start started has ended.
struct ProcessEnd {
  /// Its exit status; for a process that a signal ended, 128 and the
  /// signal's number, as a shell reports it.
  int status = 0;
  /// Whether it crashed rather than exited: ended by a signal on POSIX, by
  /// an exception (a status of 0xC0000000 and up) on Windows.
  bool crashed = false;
};

/// How Launcher::Start shows the program's windows.
enum class StartShow {
  /// As the program itself asks: normal.
  kNormal,
  /// Minimized, without taking the focus. Where the system cannot hand the
  /// program a show state (a Windows program under Wine), the program shows
  /// its windows as it would.
  kMinimized,
};

/// The priority a program that Launcher::Start starts runs at, with
/// everything it starts in its turn: on POSIX the nice value of its process
/// group (0, as this program's, 10 and 19), on Windows its priority class
/// (normal, below normal, idle). A program never gets a higher priority
/// than this one has.
enum class StartPriority { kNormal, kBelow, kIdle };

/// The environment variable in which a program that Launcher::Start started
/// on POSIX finds its own process id, and so does every program it starts
/// in its turn: a window of such a program is its starter's (see
/// DesktopWindow::process).
inline constexpr char kLaunchedProcessVariable[] = "ZANTOR_LAUNCHED_PROCESS";

/// Starts programs from a command line, never through a shell.
class Launcher {
 public:
  using ProcessId = int64_t;
  virtual ~Launcher() = default;
  /// Starts the program that heads `command_line` and returns at once,
  /// without waiting for it. The program runs apart from this one's
  /// console or terminal, so the Ctrl-C typed there reaches this program
  /// alone: on POSIX in a process group of its own, on Windows in a
  /// process group of its own and in a job object with everything it
  /// starts. It starts with the default handling of its children's ends
  /// whatever this program has, and on Windows without the system's boxes
  /// for its crash and for a missing disk (the error mode it inherits).
  /// Where `lease` is given, the program holds that lock too for as long
  /// as it lives (FileLock). It runs at `priority` from its first
  /// instruction on. Raises EStartError when it cannot be started.
  virtual ProcessId Start(const std::string& command_line,
                          StartShow show = StartShow::kNormal,
                          const FileLock* lease = nullptr,
                          StartPriority priority = StartPriority::kNormal) = 0;
  /// Whether a process that Start() returned is still running. A process
  /// that has ended is collected, so no zombie stays behind.
  virtual bool IsRunning(ProcessId process) = 0;
  /// How a process that Start() returned has ended, once IsRunning has
  /// said it runs no more; nullopt while it runs and for a process that
  /// this launcher did not start.
  virtual std::optional<ProcessEnd> EndOf(ProcessId process) {
    (void)process;
    return std::nullopt;
  }
  /// Ends a process that Start() returned at once, as the system's task
  /// manager would, with every program it started that is still in its
  /// process group (POSIX) or job object (Windows); nothing for one that
  /// has ended already.
  virtual void End(ProcessId process) { (void)process; }
  /// End() for every process that Start() returned and that still runs.
  virtual void EndAll() {}
  /// Suspends a process that Start() returned, with every program it
  /// started that is still in its process group (POSIX: SIGSTOP to the
  /// group) or job object (Windows: every thread of every process of the
  /// job), until Resume(); nothing for one that has ended. A suspended
  /// process still counts as running, and End() ends it.
  virtual void Suspend(ProcessId process) { (void)process; }
  /// Lets a process that Suspend() suspended go on, with the programs that
  /// were suspended with it; nothing for one that has ended.
  virtual void Resume(ProcessId process) { (void)process; }
};

/// A top-level window of the desktop.
struct DesktopWindow {
  /// The system's handle of the window (an HWND, an X window id).
  uint64_t id = 0;
  /// The process that owns it, as Launcher::Start numbers processes; 0 when
  /// the system does not tell. On POSIX a window of a program that a
  /// started program started in its turn is the started program's (and
  /// `started_in_turn` says so).
  Launcher::ProcessId process = 0;
  /// Its title; empty for a window without one.
  std::string title;
  /// Whether it is a dialog box (a message box, a program's dialog), not a
  /// program's main window; a window of a program started in its turn is
  /// one.
  bool dialog = false;
  /// Whether the window belongs to a program that the started program
  /// `process` started in its turn, not to that program itself.
  bool started_in_turn = false;
  /// Whether it may be a message box: on Windows a dialog of the dialog
  /// class with a static text and a button; true wherever the system
  /// cannot tell (under X11).
  bool message_box = true;
};

/// Reads and acts on the top-level windows of the desktop.
class WindowTitles {
 public:
  virtual ~WindowTitles() = default;
  /// The titles of all top-level windows, hidden ones included; windows
  /// without a title give no entry. Empty when there is no desktop.
  virtual std::vector<std::string> TopLevelTitles() = 0;
  /// Every top-level window with a title, hidden ones included, with its
  /// process; empty when there is no desktop. The default knows titles
  /// only.
  virtual std::vector<DesktopWindow> TopLevelWindows() {
    std::vector<DesktopWindow> windows;
    for (std::string& title : TopLevelTitles()) {
      windows.push_back(
          DesktopWindow{0, 0, std::move(title), false, false, false});
    }
    return windows;
  }
  /// The message of the box `window`, its lines joined by "\n"; empty where
  /// it cannot be read (under X11 the box's text is drawn, not kept).
  virtual std::string DialogText(uint64_t window) {
    (void)window;
    return {};
  }
  /// Presses the OK button of the box `window`, or closes it where it has
  /// none; nothing for a window that is gone.
  virtual void CloseDialog(uint64_t window) { (void)window; }
  /// Asks the window manager to minimize `window`; nothing where there is
  /// none.
  virtual void Minimize(uint64_t window) { (void)window; }
};

/// The interrupts (Ctrl-C) that the user gave the console or terminal since
/// WatchInterrupts(): from then on an interrupt no longer ends the program
/// but is counted, for the program to act on.
void WatchInterrupts();
/// The number of interrupts since WatchInterrupts().
int Interrupts();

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

/// A Run's progress on a window's taskbar button, where the desktop shows
/// one: on Windows the button fills as jobs settle and turns red once an
/// output is missing or incomplete. Elsewhere the taskbar shows nothing of
/// it.
class TaskbarProgress {
 public:
  virtual ~TaskbarProgress() = default;
  /// Shows `settled` of `total` jobs done, in the error state when
  /// `failed` (an output missing or incomplete). Returns whether the
  /// taskbar took it; false where the system has no such taskbar.
  virtual bool Show(size_t settled, size_t total, bool failed) = 0;
  /// Takes the progress away.
  virtual void Hide() = 0;
};

/// The system's handle of a window (an HWND), asked for at each use: a
/// toolkit may make its native window anew.
using WindowHandle = std::function<uint64_t()>;

/// The real services of this platform.
std::unique_ptr<TaskbarProgress> MakeSystemTaskbarProgress(WindowHandle window);
std::unique_ptr<Launcher> MakeSystemLauncher();
std::unique_ptr<WindowTitles> MakeSystemWindowTitles();
std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer();

}  // namespace zantor
