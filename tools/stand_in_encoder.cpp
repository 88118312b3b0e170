// A stand-in for the encoder in tests, installed as "VirtualDubMod.exe" (or
// under a successor's name, "VirtualDub64.exe") in a test's encoder folder.
// Started the way the batch run starts the encoder ("/s" followed by the
// job list's path, then "/c /x /r"), it reads the job list and, for every
// job, copies the file that the job's script opens to the file that its
// save call names, showing a top-level window titled "<name> - <job>"
// meanwhile, where <name> is its own program's name without ".exe"; then
// it closes the window and ends.
//
// Paths may come the Wine way ("Z:\tmp\x\temp.jobs": Z: is the root, "\"
// separates folders) or as POSIX paths, in the command line and in the job
// list alike. Two environment variables slow it down for tests that must
// see it at work: ZANTOR_STAND_IN_OPEN_MS (before the window opens) and
// ZANTOR_STAND_IN_JOB_MS (for every job). ZANTOR_STAND_IN_REFUSE makes a
// job fail on purpose: a job whose input path holds that text writes
// nothing.
//
// Exit status: 0 when every job was done, 1 when a job failed or was
// refused, 2 when the job list is not named or cannot be read.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/command_line.h"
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

// Whether the job for `input` is to fail on purpose.
bool Refused(const std::string& input) {
  const char* refuse = std::getenv("ZANTOR_STAND_IN_REFUSE");
  return refuse && *refuse && input.find(refuse) != std::string::npos;
}

// The encoder's window; does nothing where there is no X display.
class TitledWindow {
 public:
  explicit TitledWindow(const std::string& title)
      : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(
        display_, DefaultRootWindow(display_), 0, 0, 320, 80, 0,
        BlackPixel(display_, DefaultScreen(display_)),
        WhitePixel(display_, DefaultScreen(display_)));
    SetTitle(title);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~TitledWindow() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  TitledWindow(const TitledWindow&) = delete;
  TitledWindow& operator=(const TitledWindow&) = delete;

  void SetTitle(const std::string& title) {
    if (!display_) return;
    XStoreName(display_, window_, title.c_str());
    XChangeProperty(
        display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(title.data()),
        static_cast<int>(title.size()));
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    std::cerr << "stand-in encoder: cannot open " << from << "\n";
    return false;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "stand-in encoder: cannot create " << to << "\n";
    return false;
  }
  out << in.rdbuf();
  out.close();
  if (!out) {
    std::cerr << "stand-in encoder: cannot write " << to << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The launcher has split the command line with SplitCommandLine already:
  // these are its arguments.
  std::string job_list = zantor::tools::JobListArgument(
      std::vector<std::string>(argv, argv + argc));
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

  Pause(Milliseconds("ZANTOR_STAND_IN_OPEN_MS"));
  const std::string name = TitleName(argv[0]);
  TitledWindow window(name);
  int job_ms = Milliseconds("ZANTOR_STAND_IN_JOB_MS");
  bool all_done = true;
  for (const Job& job : ReadJobs(text)) {
    window.SetTitle(name + " - " + job.name);
    if (Refused(job.input)) {
      std::cerr << "stand-in encoder: refused " << job.input << "\n";
      all_done = false;
    } else if (!CopyFile(zantor::PosixProgramPath(job.input),
                         zantor::PosixProgramPath(job.output))) {
      all_done = false;
    }
    Pause(job_ms);
  }
  return all_done ? 0 : 1;
}
