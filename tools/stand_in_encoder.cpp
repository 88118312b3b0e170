// A stand-in for the encoder in tests, installed as "VirtualDubMod.exe" (or
// under a successor's name, "VirtualDub64.exe") in a test's encoder folder.
// Started the way the batch run starts the encoder ("/s" followed by the
// job list's path, then "/c /x /r"), it reads the job list and, for every
// job, reads the file that the job's script opens and writes a small AVI
// file (StandInAvi: three frames, the input's bytes in a block that readers
// pass over) to the file that its save call names, showing a top-level
// window titled "<name> - <job>" meanwhile, where <name> is its own
// program's name without ".exe"; then it closes the window and ends. Like
// the encoder, it writes the file first as an unfinished writer leaves it
// (placeholder sizes, no index) and finishes it when the job is done. Its
// windows carry its process id (_NET_WM_PID), as Wine's do.
//
// Paths may come the Wine way ("Z:\tmp\x\temp.jobs": Z: is the root, "\"
// separates folders) or as POSIX paths, in the command line and in the job
// list alike. Environment variables:
// - ZANTOR_STAND_IN_OPEN_MS: a pause before the window opens;
// - ZANTOR_STAND_IN_JOB_MS: the time every job takes, its output
//   unfinished meanwhile;
// - ZANTOR_STAND_IN_BURN_MS: processor time that every job burns (a busy
//   loop, not a pause), besides ZANTOR_STAND_IN_JOB_MS;
// - ZANTOR_STAND_IN_PERCENT: when 1, the window is titled as the encoder's
//   minimized window reads while a job works, "<n>% [<input's file name>]
//   - <name>" (e.g. "47% [a.mpg] - VirtualDubMod"), n counting up from 0
//   to 100 over the job's time;
// - ZANTOR_STAND_IN_LOG: a file that every job appends a line to when it
//   begins, "start <job> <microseconds since the epoch>", and one when it
//   ends, "end <job> <microseconds>", where <job> is the job's name ("Job
//   1" unless its "// $job" line names it otherwise); each line is one
//   write to the file opened for appending, so several stand-ins can write
//   it at once;
// - ZANTOR_STAND_IN_REFUSE: a job whose input path holds that text fails
//   on purpose and writes nothing;
// - ZANTOR_STAND_IN_UNFINISHED: a job whose input path holds that text
//   leaves its output as a killed encoder does (placeholders, no index);
// - ZANTOR_STAND_IN_CUT: a job whose input path holds that text leaves its
//   output cut short, as a full disk does;
// - ZANTOR_STAND_IN_CRASH: a job whose input path holds that text writes
//   its output as an unfinished writer leaves it and then crashes (SIGSEGV,
//   no core file), showing no box;
// - ZANTOR_STAND_IN_MID: a job whose input path holds that text fails
//   inside its render, as a codec's or a disk's error does: it writes its
//   output whole and closed, a valid short AVI, then shows the encoder's
//   error box as ZANTOR_STAND_IN_BOX does, and what follows is the same;
// - ZANTOR_STAND_IN_LISTS: a folder into which it copies the job list it
//   was started on, as "<its process id>.jobs", before it begins;
// - ZANTOR_STAND_IN_STATUS: when 0, no status window (see below);
// - ZANTOR_STAND_IN_BOX: a job whose input path holds that text writes
//   nothing and shows the encoder's error box instead: a top-level window
//   titled "<name> Error", of the dialog type, standing over the main
//   window, that waits until it is closed (WM_DELETE_WINDOW, as a window
//   manager sends it, or destroyed). Then the encoder does what it does
//   after an error in a "/s" script: the later jobs are skipped; then
//   VirtualDubMod goes on with the later switches, so it exits where "/x"
//   stands anywhere, and the successors skip them, so they exit only where
//   "/x" stood before "/s"; else it stays open until it is killed.
//
// While a job works, the encoder's status window stands over the main
// window: a dialog titled "<name> Status - [<input's file name>]".
//
// Exit status: 0 whatever became of the jobs, as the encoder's with /x; 2
// when the job list is not named or cannot be read.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/command_line.h"
#include "tools/avi_writer.h"
#include "tools/job_script.h"

namespace {

using zantor::tools::Job;
using zantor::tools::ReadJobs;

int Milliseconds(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::atoi(value) : 0;
}

void Pause(int milliseconds) {
  if (milliseconds > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Spends `milliseconds` of this process's processor time.
void Burn(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec now;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  const int64_t until = Nanoseconds(now) + int64_t{milliseconds} * 1000000;
  volatile uint32_t sink = 0;
  do {
    for (uint32_t k = 0; k < 10000; ++k) sink = sink * 31 + k;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  } while (Nanoseconds(now) < until);
}

// The name that heads the window's titles: the program's file name without
// its folder and ".exe", as the encoder and its successors name themselves.
std::string TitleName(const std::string& program) {
  std::string name = program.substr(program.find_last_of("/\\") + 1);
  const std::string exe = ".exe";
  if (name.size() > exe.size() &&
      name.compare(name.size() - exe.size(), exe.size(), exe) == 0) {
    name.resize(name.size() - exe.size());
  }
  return name;
}

std::string FileName(const std::string& path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

bool SameLetters(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Whether the job for `input` is named by the environment variable
// `variable` (its input path holds the variable's text).
bool Named(const char* variable, const std::string& input) {
  const char* text = std::getenv(variable);
  return text && *text && input.find(text) != std::string::npos;
}

// Appends "<event> <job> <microseconds>" to ZANTOR_STAND_IN_LOG, with one
// write, so that the lines of stand-ins running at once never mix.
void Log(const char* event, const std::string& job) {
  const char* path = std::getenv("ZANTOR_STAND_IN_LOG");
  if (!path || !*path) return;
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch());
  const std::string line = std::string(event) + " " + job + " " +
                           std::to_string(since_epoch.count()) + "\n";
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, line.data(), line.size()) !=
                    static_cast<ssize_t>(line.size())) {
    std::cerr << "stand-in encoder: cannot write the log " << path << "\n";
  }
  if (fd >= 0) ::close(fd);
}

// Ends the process as a crash does, without leaving a core file behind.
[[noreturn]] void Crash() {
  const rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::signal(SIGSEGV, SIG_DFL);
  ::raise(SIGSEGV);
  std::abort();
}

// The encoder's windows: its main window, and the error box over it. Does
// nothing where there is no X display.
class EncoderWindows {
 public:
  explicit EncoderWindows(const std::string& title)
      : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = NewTopLevel(320, 80);
    SetTitle(title);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~EncoderWindows() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  EncoderWindows(const EncoderWindows&) = delete;
  EncoderWindows& operator=(const EncoderWindows&) = delete;

  void SetTitle(const std::string& title) {
    if (!display_) return;
    SetTitleOf(window_, title);
    XSync(display_, False);
  }

  // Shows the status window `title` over the main window, or takes it
  // away for an empty `title`.
  void ShowStatus(const std::string& title) {
    if (!display_) return;
    if (status_ && title.empty()) {
      XDestroyWindow(display_, status_);
      status_ = 0;
    } else if (!status_ && !title.empty()) {
      status_ = NewDialog(300, 60);
      SetTitleOf(status_, title);
      XMapWindow(display_, status_);
    } else if (status_) {
      SetTitleOf(status_, title);
    }
    XSync(display_, False);
  }

  // Shows the error box `title` over the main window and waits until it is
  // closed or destroyed. False where there is no display to show it on.
  bool ShowErrorBox(const std::string& title) {
    if (!display_) return false;
    Window box = NewDialog(240, 90);
    SetTitleOf(box, title);
    Atom delete_window = Intern("WM_DELETE_WINDOW");
    XSetWMProtocols(display_, box, &delete_window, 1);
    XSelectInput(display_, box, StructureNotifyMask);
    XMapWindow(display_, box);
    XSync(display_, False);
    const Atom protocols = Intern("WM_PROTOCOLS");
    for (;;) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == box)
        return true;
      if (event.type == ClientMessage && event.xclient.window == box &&
          event.xclient.message_type == protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
        break;
      }
    }
    XDestroyWindow(display_, box);
    XSync(display_, False);
    return true;
  }

 private:
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // A top-level window of the dialog type, standing over the main window.
  Window NewDialog(unsigned width, unsigned height) {
    Window dialog = NewTopLevel(width, height);
    const Atom type = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display_, dialog, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM,
                    32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XSetTransientForHint(display_, dialog, window_);
    return dialog;
  }

  Window NewTopLevel(unsigned width, unsigned height) {
    const int screen = DefaultScreen(display_);
    Window window = XCreateSimpleWindow(
        display_, RootWindow(display_, screen), 0, 0, width, height, 0,
        BlackPixel(display_, screen), WhitePixel(display_, screen));
    // Items of 32 bits go to Xlib as longs.
    const long pid = ::getpid();
    XChangeProperty(display_, window, Intern("_NET_WM_PID"), XA_CARDINAL, 32,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    return window;
  }

  void SetTitleOf(Window window, const std::string& title) {
    XStoreName(display_, window, title.c_str());
    XChangeProperty(display_, window, Intern("_NET_WM_NAME"),
                    Intern("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
  }

  Display* display_;
  Window window_ = 0;
  Window status_ = 0;
};

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "stand-in encoder: cannot open " << path << "\n";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) {
    std::cerr << "stand-in encoder: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// What a job takes: time and processor time.
struct Effort {
  int job_ms = 0;
  int burn_ms = 0;
};

// Spends the job's effort in a few steps, telling `progress` the percentage
// done at the start and after each step.
void Work(const Effort& effort, const std::function<void(int)>& progress) {
  constexpr int kSteps = 4;
  progress(0);
  for (int step = 1; step <= kSteps; ++step) {
    auto share = [step](int total) {
      return total * step / kSteps - total * (step - 1) / kSteps;
    };
    Burn(share(effort.burn_ms));
    Pause(share(effort.job_ms));
    progress(100 * step / kSteps);
  }
}

// Does one job: the output unfinished while the job works, then finished,
// or left as a failure leaves it.
void Encode(const Job& job, const Effort& effort,
            const std::function<void(int)>& progress) {
  if (Named("ZANTOR_STAND_IN_REFUSE", job.input)) {
    std::cerr << "stand-in encoder: refused " << job.input << "\n";
    Work(effort, progress);
    return;
  }
  std::string input;
  if (!ReadFile(zantor::PosixProgramPath(job.input), input)) return;
  const std::string output = zantor::PosixProgramPath(job.output);
  if (!WriteFile(output, zantor::tools::StandInAvi(input, false))) return;
  if (Named("ZANTOR_STAND_IN_CRASH", job.input)) Crash();
  if (Named("ZANTOR_STAND_IN_MID", job.input)) {
    // Broken off inside the render: the file is closed properly, short.
    WriteFile(output, zantor::tools::StandInAvi(input));
    return;
  }
  Work(effort, progress);
  if (Named("ZANTOR_STAND_IN_UNFINISHED", job.input)) return;
  std::string finished = zantor::tools::StandInAvi(input);
  if (Named("ZANTOR_STAND_IN_CUT", job.input))
    finished.resize(finished.size() / 2);
  WriteFile(output, finished);
}

// Whether the encoder `name` exits after the error box of its "/s" script,
// given its arguments `args`.
bool ExitsAfterAnError(const std::vector<std::string>& args,
                       const std::string& name) {
  const size_t exit_at = zantor::tools::SwitchAt(args, 'x');
  if (exit_at == args.size()) return false;
  return SameLetters(name, "VirtualDubMod") ||
         exit_at < zantor::tools::SwitchAt(args, 's');
}

}  // namespace

int main(int argc, char** argv) {
  // The launcher has split the command line with SplitCommandLine already:
  // these are its arguments.
  const std::vector<std::string> args(argv, argv + argc);
  std::string job_list = zantor::tools::JobListArgument(args);
  if (job_list.empty()) {
    std::cerr << "stand-in encoder: no job list after /s\n";
    return 2;
  }
  std::ifstream file(zantor::PosixProgramPath(job_list), std::ios::binary);
  if (!file) {
    std::cerr << "stand-in encoder: cannot read the job list " << job_list
              << "\n";
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(file)),
                   std::istreambuf_iterator<char>());
  if (const char* lists = std::getenv("ZANTOR_STAND_IN_LISTS");
      lists && *lists) {
    WriteFile(std::string(lists) + "/" + std::to_string(::getpid()) + ".jobs",
              text);
  }

  Pause(Milliseconds("ZANTOR_STAND_IN_OPEN_MS"));
  const std::string name = TitleName(argv[0]);
  EncoderWindows windows(name);
  const Effort effort{Milliseconds("ZANTOR_STAND_IN_JOB_MS"),
                      Milliseconds("ZANTOR_STAND_IN_BURN_MS")};
  const char* percent = std::getenv("ZANTOR_STAND_IN_PERCENT");
  const bool percent_titles = percent && std::string(percent) == "1";
  const char* status = std::getenv("ZANTOR_STAND_IN_STATUS");
  const bool status_window = !status || std::string(status) != "0";
  for (const Job& job : ReadJobs(text)) {
    Log("start", job.name);
    const bool mid = Named("ZANTOR_STAND_IN_MID", job.input);
    if (mid) {
      if (status_window)
        windows.ShowStatus(name + " Status - [" + FileName(job.input) + "]");
      Encode(job, effort, [](int) {});
    }
    if (mid || Named("ZANTOR_STAND_IN_BOX", job.input)) {
      windows.SetTitle(name + " - " + job.name);
      if (!windows.ShowErrorBox(name + " Error"))
        std::cerr << "stand-in encoder: no display for the error box\n";
      Log("end", job.name);
      // The rest of the script is skipped.
      if (ExitsAfterAnError(args, name)) return 0;
      for (;;) ::pause();
    }
    auto progress = [&](int percent) {
      windows.SetTitle(percent_titles ? std::to_string(percent) + "% [" +
                                            FileName(job.input) + "] - " + name
                                      : name + " - " + job.name);
    };
    if (status_window)
      windows.ShowStatus(name + " Status - [" + FileName(job.input) + "]");
    Encode(job, effort, progress);
    windows.ShowStatus("");
    Log("end", job.name);
  }
  return 0;
}
