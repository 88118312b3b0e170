// The Windows stand-in for the encoder in tests, installed as
// "VirtualDubMod.exe" (or under a successor's name, "VirtualDub64.exe") in
// a test's encoder folder. Started the way the batch run starts the encoder
// ("/s" followed by the job list's path, quoted or not, then "/c /x /r"),
// it reads the job list and, for every job, reads the file that the job's
// script opens and writes a small AVI file (StandInAvi: three frames, the
// input's bytes in a block that readers pass over) to the file that its
// save call names, showing a top-level window titled "<name> - <job>"
// meanwhile, where <name> is its own program's name without ".exe"; then it
// closes the window and ends. Like the encoder, it writes the file first as
// an unfinished writer leaves it (placeholder sizes, no index) and finishes
// it when the job is done.
//
// Every path goes to the Win32 calls just as the job list holds it, the
// way the encoder itself takes it: under Wine a path is thus read by
// Wine's rules ("Z:\tmp\a.mpg" is /tmp/a.mpg, and so is "/tmp/a.mpg",
// which Wine tries as a Unix path first).
//
// Installed under a successor's name (anything but "VirtualDubMod.exe") it
// reads the names as the successors do: the name of
// VirtualDub.Open(name, "", 0) and of the save call as UTF-8, up to the
// first byte that is not valid UTF-8; the old form VirtualDub.Open(name,
// 0, 0) in the ANSI code page.
//
// A program of the GUI subsystem, as the encoder is: started from a window,
// it gets no console window of its own.
//
// Its window shows as it was started: minimized when the starter asks for
// that (STARTUPINFO's show state, what a program's WinMain is handed).
//
// Environment:
// - ZANTOR_STAND_IN_OPEN_MS: a pause before the window opens;
// - ZANTOR_STAND_IN_JOB_MS: the time every job takes, its output
//   unfinished meanwhile;
// - ZANTOR_STAND_IN_BURN_MS: the processor time every job burns (busy, not
//   asleep) before its ZANTOR_STAND_IN_JOB_MS, its output unfinished
//   meanwhile;
// - ZANTOR_STAND_IN_PERCENT=1: while a job works, the window is titled
//   "<n>% [<input file name>] - <name>", n counting up from 0 to 100 over
//   the job's time, as the encoder shows its progress;
// - ZANTOR_STAND_IN_REFUSE: a job whose input path holds that text fails on
//   purpose and writes nothing;
// - ZANTOR_STAND_IN_UNFINISHED: a job whose input path holds that text
//   leaves its output as a killed encoder does (placeholders, no index);
// - ZANTOR_STAND_IN_CUT: a job whose input path holds that text leaves its
//   output cut short, as a full disk does;
// - ZANTOR_STAND_IN_BOX: a job whose input path holds that text writes
//   nothing and shows the encoder's error box instead, a message box titled
//   "<name> Error" with the message "Cannot open the file "<input>": the
//   stand-in refuses it."; once the box is answered, the program does as
//   the encoder does after an error in a job list: it skips the list's
//   other jobs, and then "VirtualDubMod" ends, while a successor ends only
//   where "/x" stood before "/s" among its arguments and otherwise stays
//   open until it is killed;
// - ZANTOR_STAND_IN_MID: a job whose input path holds that text fails
//   inside its render: it writes its output whole and closed, a valid
//   short AVI, then shows the error box as ZANTOR_STAND_IN_BOX does, and
//   what follows is the same;
// - ZANTOR_STAND_IN_CRASH: a job whose input path holds that text leaves
//   its output as an unfinished writer does and then crashes with an access
//   violation (status 0xC0000005 where no crash box stops it);
// - ZANTOR_STAND_IN_LOG: a file to which it appends, one line ("\n") at a
//   time so that several stand-ins can share it, the command line it was
//   started with (GetCommandLineA), "start <job> <time>" when a job begins,
//   "done <input> -> <output>" for a job finished, the reason of every
//   failure ("failed: ...", which also goes to standard error where there
//   is one) and "end <job> <time>" when a job is over (a crash leaves it
//   out); <time> counts microseconds since 1970-01-01 UTC;
// - ZANTOR_STAND_IN_PRIORITY: a file it writes its priority class to when
//   it starts: "idle", "below normal", "normal" or "above normal" (a
//   higher class), as the starter created it.
//
// Exit status: 0 whatever became of the jobs, as the encoder's is; 2 when
// the job list is not named or cannot be read.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "tools/avi_writer.h"
#include "tools/job_script.h"

namespace {

using zantor::tools::Job;
using zantor::tools::ReadJobs;

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) {
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  return ok;
}

void AppendToLog(const std::string& line) {
  const char* log = std::getenv("ZANTOR_STAND_IN_LOG");
  if (!log || !*log) return;
  HANDLE file =
      CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // One write for the whole line: lines of stand-ins that share the file
  // never mix.
  std::string bytes = line + "\n";
  DWORD wrote = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote,
            nullptr);
  CloseHandle(file);
}

void WritePriorityClass() {
  const char* path = std::getenv("ZANTOR_STAND_IN_PRIORITY");
  if (!path || !*path) return;
  const DWORD priority_class = GetPriorityClass(GetCurrentProcess());
  const std::string name =
      priority_class == IDLE_PRIORITY_CLASS           ? "idle"
      : priority_class == BELOW_NORMAL_PRIORITY_CLASS ? "below normal"
      : priority_class == NORMAL_PRIORITY_CLASS       ? "normal"
                                                      : "above normal";
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD wrote = 0;
  WriteFile(file, name.data(), static_cast<DWORD>(name.size()), &wrote,
            nullptr);
  CloseHandle(file);
}

void Fail(const std::string& reason) {
  std::cerr << "stand-in encoder: " << reason << "\n";
  AppendToLog("failed: " + reason);
}

int Milliseconds(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::atoi(value) : 0;
}

// Whether the switch `variable` is set to a number other than 0.
bool Switched(const char* variable) { return Milliseconds(variable) != 0; }

// Answers the messages that wait for this thread's windows.
void AnswerMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Waits while answering the window's messages, so that the window stays
// alive to the desktop meanwhile.
void Pause(int milliseconds) {
  DWORD end =
      GetTickCount() + static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0);
  while (true) {
    AnswerMessages();
    DWORD now = GetTickCount();
    if (static_cast<LONG>(end - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

// The processor time this thread has used, in milliseconds.
int64_t ThreadMilliseconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
    return 0;
  auto ticks = [](const FILETIME& time) {
    return (static_cast<int64_t>(time.dwHighDateTime) << 32) |
           time.dwLowDateTime;
  };
  // FILETIME counts 100 ns.
  return (ticks(kernel) + ticks(user)) / 10000;
}

// Works on a job: burns `burn_ms` of processor time, then waits `wait_ms`,
// answering the window's messages meanwhile. `progress` hears the share of
// the work done, in percent, from 0 at the start to 100 at the end,
// whenever it has grown.
void Work(int burn_ms, int wait_ms, const std::function<void(int)>& progress) {
  burn_ms = std::max(burn_ms, 0);
  wait_ms = std::max(wait_ms, 0);
  const int64_t total = burn_ms + wait_ms;
  int shown = -1;
  auto report = [&](int64_t done_ms) {
    const int percent =
        total > 0 ? static_cast<int>(std::min(done_ms, total) * 100 / total)
                  : 100;
    if (percent == shown) return;
    shown = percent;
    progress(percent);
  };
  report(0);

  const int64_t burn_start = ThreadMilliseconds();
  ULONGLONG answered = GetTickCount64();
  volatile uint32_t churn = 0;
  for (int64_t burned = 0; burned < burn_ms;
       burned = ThreadMilliseconds() - burn_start) {
    for (uint32_t i = 0; i < 100000; ++i) churn = churn * 31 + i;
    // Busy, but alive to the desktop.
    if (GetTickCount64() - answered >= 20) {
      AnswerMessages();
      report(burned);
      answered = GetTickCount64();
    }
  }

  const ULONGLONG wait_start = GetTickCount64();
  for (int64_t waited = 0;;
       waited = static_cast<int64_t>(GetTickCount64() - wait_start)) {
    report(burn_ms + waited);
    if (waited >= wait_ms) break;
    Pause(static_cast<int>(std::min<int64_t>(wait_ms - waited, 50)));
  }
}

// Microseconds since 1970-01-01 UTC.
std::string Now() {
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

// The show state that the program was started with, as WinMain is handed
// it: the starter's, where it gives one.
int StartupShow() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  return startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow
                                                : SW_SHOWDEFAULT;
}

// Whether "/x" stands before "/s" among `args`, a command line's arguments
// with the program first: a successor then ends after an error in its job
// list, too.
bool EndsAfterAnError(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() >= 2 && arg[0] == '/' && (arg[1] == 's' || arg[1] == 'S'))
      return false;
    if (lstrcmpiA(arg.c_str(), "/x") == 0) return true;
  }
  return false;
}

// A write through a null pointer: the access violation of a program that
// has gone wrong.
[[noreturn]] void Crash() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
  std::abort();
}

// The name that heads the window's titles: the program's file name without
// its folder and ".exe", as the encoder and its successors name themselves.
std::string TitleName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path);
  name = name.substr(name.find_last_of("\\/:") + 1);
  const std::string exe = ".exe";
  if (name.size() > exe.size() &&
      lstrcmpiA(name.c_str() + name.size() - exe.size(), exe.c_str()) == 0) {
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

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote,
                nullptr) &&
      wrote == bytes.size();
  return CloseHandle(file) && ok;
}

// A name as the successors' UTF-8 reader takes it: decoded up to the first
// byte that is not valid UTF-8.
std::wstring SuccessorName(const std::string& bytes) {
  for (size_t length = bytes.size();; --length) {
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                            static_cast<int>(length), nullptr, 0);
    if (n > 0 || length == 0) {
      std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
      if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(length),
                            wide.data(), n);
      }
      return wide;
    }
  }
}

// `wide` in the ANSI code page, for the log.
std::string Ansi(const std::wstring& wide) {
  const int n =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                          nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                        bytes.data(), n, nullptr, nullptr);
  }
  return bytes;
}

// The name `bytes` as the program reads it: UTF-8 where `utf8`, else in
// the ANSI code page.
std::wstring NameAsRead(const std::string& bytes, bool utf8) {
  if (utf8) return SuccessorName(bytes);
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                        wide.data(), n);
  }
  return wide;
}

// The file name of `path`, without its folders, in the ANSI code page.
std::string FileName(const std::wstring& path) {
  return Ansi(path.substr(path.find_last_of(L"\\/:") + 1));
}

class TitledWindow {
 public:
  explicit TitledWindow(const std::string& title) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = "ZantorStandInEncoder";
    RegisterClassA(&window_class);
    window_ =
        CreateWindowExA(0, window_class.lpszClassName, title.c_str(),
                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                        80, nullptr, nullptr, window_class.hInstance, nullptr);
    if (window_) ShowWindow(window_, StartupShow());
    Pause(0);
  }
  ~TitledWindow() {
    if (window_) DestroyWindow(window_);
  }
  TitledWindow(const TitledWindow&) = delete;
  TitledWindow& operator=(const TitledWindow&) = delete;

  void SetTitle(const std::string& title) {
    if (window_) SetWindowTextA(window_, title.c_str());
    Pause(0);
  }

  // Shows the encoder's error box over the window and returns when it has
  // been answered.
  void ShowError(const std::string& message, const std::string& title) {
    MessageBoxA(window_, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  }

 private:
  HWND window_ = nullptr;
};

// What became of a job.
enum class JobEnd {
  kOver,
  // The job showed the error box, which ends the job list.
  kBoxed,
};

// Does one job: the output unfinished while the job works, then finished,
// or left as a failure leaves it.
JobEnd Encode(const Job& job, const std::string& name, bool successor,
              TitledWindow& window) {
  const bool percent = Switched("ZANTOR_STAND_IN_PERCENT");
  const int burn_ms = Milliseconds("ZANTOR_STAND_IN_BURN_MS");
  const int job_ms = Milliseconds("ZANTOR_STAND_IN_JOB_MS");
  const std::wstring input_name =
      NameAsRead(job.input, successor && job.input_in_string_form);
  const std::wstring output_name = NameAsRead(job.output, successor);
  const std::string input_text = Ansi(input_name);
  const std::string output_text = Ansi(output_name);
  auto work = [&] {
    Work(burn_ms, job_ms, [&](int done) {
      if (percent) {
        window.SetTitle(std::to_string(done) + "% [" + FileName(input_name) +
                        "] - " + name);
      }
    });
  };

  if (Named("ZANTOR_STAND_IN_BOX", job.input)) {
    window.ShowError(
        "Cannot open the file \"" + input_text + "\": the stand-in refuses it.",
        name + " Error");
    Fail("showed the error box for " + input_text);
    return JobEnd::kBoxed;
  }
  if (Named("ZANTOR_STAND_IN_REFUSE", job.input)) {
    Fail("refused " + job.input);
    work();
    return JobEnd::kOver;
  }
  std::string input;
  if (!ReadWholeFile(input_name, input)) {
    Fail("cannot read " + input_text + ": error " +
         std::to_string(GetLastError()));
    return JobEnd::kOver;
  }
  if (!WriteWholeFile(output_name, zantor::tools::StandInAvi(input, false))) {
    Fail("cannot write " + output_text + ": error " +
         std::to_string(GetLastError()));
    return JobEnd::kOver;
  }
  if (Named("ZANTOR_STAND_IN_CRASH", job.input)) Crash();
  if (Named("ZANTOR_STAND_IN_MID", job.input)) {
    // Broken off inside the render: the file is closed properly, short,
    // and the error box tells.
    WriteWholeFile(output_name, zantor::tools::StandInAvi(input));
    window.ShowError("Cannot write the frames of \"" + output_text +
                         "\": the stand-in breaks off.",
                     name + " Error");
    Fail("broke off " + output_text);
    return JobEnd::kBoxed;
  }
  work();
  if (Named("ZANTOR_STAND_IN_UNFINISHED", job.input)) {
    Fail("left unfinished " + output_text);
    return JobEnd::kOver;
  }
  std::string finished = zantor::tools::StandInAvi(input);
  if (Named("ZANTOR_STAND_IN_CUT", job.input)) {
    finished.resize(finished.size() / 2);
    WriteWholeFile(output_name, finished);
    Fail("cut short " + output_text);
  } else if (WriteWholeFile(output_name, finished)) {
    AppendToLog("done " + input_text + " -> " + output_text);
  } else {
    Fail("cannot write " + output_text + ": error " +
         std::to_string(GetLastError()));
  }
  return JobEnd::kOver;
}

}  // namespace

int main() {
  const std::string command_line = GetCommandLineA();
  AppendToLog(command_line);
  WritePriorityClass();
  // Read as the encoder's command line is written, not as the C runtime
  // splits it for main().
  const std::vector<std::string> args = zantor::SplitCommandLine(command_line);
  std::string job_list = zantor::tools::JobListArgument(args);
  if (job_list.empty()) {
    Fail("no job list after /s");
    return 2;
  }
  std::string text;
  if (!ReadWholeFile(NameAsRead(job_list, false), text)) {
    DWORD error = GetLastError();
    Fail("cannot read the job list " + job_list + ": error " +
         std::to_string(error));
    return 2;
  }

  Pause(Milliseconds("ZANTOR_STAND_IN_OPEN_MS"));
  const std::string name = TitleName();
  const bool successor = lstrcmpiA(name.c_str(), "VirtualDubMod") != 0;
  TitledWindow window(name);
  for (const Job& job : ReadJobs(text)) {
    AppendToLog("start " + job.name + " " + Now());
    window.SetTitle(name + " - " + job.name);
    const JobEnd end = Encode(job, name, successor, window);
    AppendToLog("end " + job.name + " " + Now());
    if (end != JobEnd::kBoxed) continue;
    if (successor && !EndsAfterAnError(args)) {
      // Waits for the user, who is not there.
      while (true) Pause(60000);
    }
    break;
  }
  return 0;
}
