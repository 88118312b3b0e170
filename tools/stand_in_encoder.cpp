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
// (placeholder sizes, no index) and finishes it when the job is done.
//
// Paths may come the Wine way ("Z:\tmp\x\temp.jobs": Z: is the root, "\"
// separates folders) or as POSIX paths, in the command line and in the job
// list alike. Environment variables:
// - ZANTOR_STAND_IN_OPEN_MS: a pause before the window opens;
// - ZANTOR_STAND_IN_JOB_MS: the time every job takes, its output
//   unfinished meanwhile;
// - ZANTOR_STAND_IN_REFUSE: a job whose input path holds that text fails
//   on purpose and writes nothing;
// - ZANTOR_STAND_IN_UNFINISHED: a job whose input path holds that text
//   leaves its output as a killed encoder does (placeholders, no index);
// - ZANTOR_STAND_IN_CUT: a job whose input path holds that text leaves its
//   output cut short, as a full disk does.
//
// Exit status: 0 when every job was done, 1 when a job failed, was refused
// or left unfinished or cut short, 2 when the job list is not named or
// cannot be read.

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

// Whether the job for `input` is named by the environment variable
// `variable` (its input path holds the variable's text).
bool Named(const char* variable, const std::string& input) {
  const char* text = std::getenv(variable);
  return text && *text && input.find(text) != std::string::npos;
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

// Does one job: the output unfinished while the job takes `job_ms`, then
// finished, or left as a failure leaves it. False when it is not finished.
bool Encode(const Job& job, int job_ms) {
  if (Named("ZANTOR_STAND_IN_REFUSE", job.input)) {
    std::cerr << "stand-in encoder: refused " << job.input << "\n";
    Pause(job_ms);
    return false;
  }
  std::string input;
  if (!ReadFile(zantor::PosixProgramPath(job.input), input)) return false;
  const std::string output = zantor::PosixProgramPath(job.output);
  if (!WriteFile(output, zantor::tools::StandInAvi(input, false))) return false;
  Pause(job_ms);
  if (Named("ZANTOR_STAND_IN_UNFINISHED", job.input)) return false;
  std::string finished = zantor::tools::StandInAvi(input);
  if (Named("ZANTOR_STAND_IN_CUT", job.input)) {
    finished.resize(finished.size() / 2);
    WriteFile(output, finished);
    return false;
  }
  return WriteFile(output, finished);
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
    if (!Encode(job, job_ms)) all_done = false;
  }
  return all_done ? 0 : 1;
}
