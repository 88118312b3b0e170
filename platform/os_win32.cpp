// The OS services on Windows, through the ANSI ("A") Win32 calls, so that
// every text stays bytes in the system's ANSI code page: CreateProcessA
// starts programs, EnumWindows and GetWindowTextA read the desktop's
// top-level windows, PlaySoundA plays the completion sound.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <map>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "platform/os.h"
#include "base/wave.h"

namespace zantor {
namespace {

// The system's message for a Win32 error code, without its line break.
std::string Win32ErrorText(DWORD code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string out = n ? std::string(text, n) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
    out.pop_back();
  }
  return out;
}

class Win32Launcher : public Launcher {
 public:
  // The programs keep running; only the handles to them are given back.
  ~Win32Launcher() override {
    for (auto& [id, handle] : processes_) CloseHandle(handle);
  }

  ProcessId Start(const std::string& command_line) override {
    // CreateProcessA may write into the command line it is given.
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    // No application name: the system takes the program from the head of
    // the command line, as WinExec does, blanks in an unquoted path included.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
      throw EStartError("Cannot start \"" + command_line +
                        "\": " + Win32ErrorText(GetLastError()));
    }
    CloseHandle(process.hThread);
    processes_[process.dwProcessId] = process.hProcess;
    return process.dwProcessId;
  }

  bool IsRunning(ProcessId process) override {
    auto it = processes_.find(process);
    if (it == processes_.end()) return false;
    if (WaitForSingleObject(it->second, 0) == WAIT_TIMEOUT) return true;
    // Ended: its handle, the last thing that kept it, goes.
    CloseHandle(it->second);
    processes_.erase(it);
    return false;
  }

 private:
  // The handle keeps the process id from being reused while it is asked
  // about.
  std::map<ProcessId, HANDLE> processes_;
};

class Win32WindowTitles : public WindowTitles {
 public:
  std::vector<std::string> TopLevelTitles() override {
    std::vector<std::string> titles;
    // EnumWindows visits every top-level window once, hidden ones included,
    // and is safe against windows that close during the walk.
    EnumWindows(&Win32WindowTitles::Visit, reinterpret_cast<LPARAM>(&titles));
    return titles;
  }

 private:
  static BOOL CALLBACK Visit(HWND window, LPARAM context) {
    auto& titles = *reinterpret_cast<std::vector<std::string>*>(context);
    // 256 bytes: a title is seen as far as its first 255 bytes.
    char title[256];
    int n = GetWindowTextA(window, title, sizeof title);
    if (n > 0) titles.emplace_back(title, static_cast<size_t>(n));
    return TRUE;
  }
};

class Win32SoundPlayer : public SoundPlayer {
 public:
  void PlayAsync(const std::string& path) override {
    // Without SND_NODEFAULT the system plays its default sound where the
    // file cannot be played (missing, a folder, no wave data).
    PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME);
    const ULONGLONG started = GetTickCount64();
    ends_ = 0;
    try {
      if (auto ms = WaveDurationMs(ReadFileBytes(path))) {
        ends_ = started + static_cast<ULONGLONG>(*ms);
      }
    } catch (const std::exception&) {
      // The default sound plays; its length is unknown.
    }
  }

  // PlaySound cannot tell whether it still plays: the file's own length
  // tells how long to wait.
  void WaitUntilPlayed(int max_ms) override {
    const ULONGLONG now = GetTickCount64();
    if (ends_ <= now) return;
    const ULONGLONG wait = std::min<ULONGLONG>(ends_ - now, static_cast<ULONGLONG>(max_ms));
    Sleep(static_cast<DWORD>(wait));
  }

 private:
  ULONGLONG ends_ = 0;
};

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  while (true) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(),
                                 static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      throw Exception("Cannot find the program's own file: " +
                      Win32ErrorText(GetLastError()));
    }
    // A full buffer may hold a cut path: try again with a larger one.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::unique_ptr<Launcher> MakeSystemLauncher() {
  return std::make_unique<Win32Launcher>();
}

std::unique_ptr<WindowTitles> MakeSystemWindowTitles() {
  return std::make_unique<Win32WindowTitles>();
}

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer() {
  return std::make_unique<Win32SoundPlayer>();
}

}  // namespace zantor
