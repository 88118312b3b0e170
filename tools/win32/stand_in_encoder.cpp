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
// Environment: ZANTOR_STAND_IN_OPEN_MS (a pause before the window opens)
// and ZANTOR_STAND_IN_JOB_MS (the time every job takes, its output
// unfinished meanwhile) slow it down for tests that must see it at work;
// ZANTOR_STAND_IN_REFUSE makes a job fail on purpose (a job whose input
// path holds that text writes nothing); ZANTOR_STAND_IN_UNFINISHED leaves a
// job's output as a killed encoder does, ZANTOR_STAND_IN_CUT cut short as a
// full disk does (for a job whose input path holds the text);
// ZANTOR_STAND_IN_LOG names a file to which it
// appends the command line it was started with (GetCommandLineA), then one
// line "done <input> -> <output>" per job finished, and the reason of every
// failure ("failed: ..."), which also goes to standard error where there
// is one.
//
// Exit status: 0 when every job was done, 1 when a job failed, was refused
// or left unfinished or cut short, 2 when the job list is not named or cannot
// be read.

#include <windows.h>

#include <cstdlib>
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
  std::string bytes = line + "\r\n";
  DWORD wrote = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote,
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

// Waits while answering the window's messages, so that the window stays
// alive to the desktop meanwhile.
void Pause(int milliseconds) {
  DWORD end =
      GetTickCount() + static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0);
  while (true) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    DWORD now = GetTickCount();
    if (static_cast<LONG>(end - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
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
    if (window_) ShowWindow(window_, SW_SHOW);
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

 private:
  HWND window_ = nullptr;
};

}  // namespace

int main() {
  const std::string command_line = GetCommandLineA();
  AppendToLog(command_line);
  // Read as the encoder's command line is written, not as the C runtime
  // splits it for main().
  std::string job_list =
      zantor::tools::JobListArgument(zantor::SplitCommandLine(command_line));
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
  int job_ms = Milliseconds("ZANTOR_STAND_IN_JOB_MS");
  bool all_done = true;
  for (const Job& job : ReadJobs(text)) {
    window.SetTitle(name + " - " + job.name);
    if (Named("ZANTOR_STAND_IN_REFUSE", job.input)) {
      Fail("refused " + job.input);
      all_done = false;
      Pause(job_ms);
      continue;
    }
    const std::wstring input_name =
        NameAsRead(job.input, successor && job.input_in_string_form);
    const std::wstring output_name = NameAsRead(job.output, successor);
    const std::string input_text = Ansi(input_name);
    const std::string output_text = Ansi(output_name);
    std::string input;
    if (!ReadWholeFile(input_name, input)) {
      Fail("cannot read " + input_text + ": error " +
           std::to_string(GetLastError()));
      all_done = false;
      continue;
    }
    if (!WriteWholeFile(output_name, zantor::tools::StandInAvi(input, false))) {
      Fail("cannot write " + output_text + ": error " +
           std::to_string(GetLastError()));
      all_done = false;
      continue;
    }
    Pause(job_ms);
    if (Named("ZANTOR_STAND_IN_UNFINISHED", job.input)) {
      Fail("left unfinished " + output_text);
      all_done = false;
      continue;
    }
    std::string finished = zantor::tools::StandInAvi(input);
    if (Named("ZANTOR_STAND_IN_CUT", job.input)) {
      finished.resize(finished.size() / 2);
      WriteWholeFile(output_name, finished);
      Fail("cut short " + output_text);
      all_done = false;
    } else if (WriteWholeFile(output_name, finished)) {
      AppendToLog("done " + input_text + " -> " + output_text);
    } else {
      Fail("cannot write " + output_text + ": error " +
           std::to_string(GetLastError()));
      all_done = false;
    }
  }
  return all_done ? 0 : 1;
}
