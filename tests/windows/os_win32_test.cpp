// The Win32 backend of the OS services, on the real Win32 API (under Wine
// on Linux): the program's own path, starting, watching and ending
// programs, the desktop's windows and their boxes, and the sound.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/win32/windows_support.h"
#include "core/job_list.h"
#include "platform/os.h"
#include "tests/support/encoder_template.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using testing::ReadBytes;
using testing::ScopedEnv;
using ::testing::StartsWith;
using testing::WaitUntil;
using testing::Win;
using testing::WriteBytes;

/// Whether this program runs under Wine rather than on Windows.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") !=
         nullptr;
}

TEST(ExecutablePathTest, IsTheProgramFileWhateverTheWorkingFolder) {
  const std::string path = ExecutablePath();
  EXPECT_TRUE(path.ends_with("\\windows_tests.exe")) << path;
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.substr(1, 2), ":\\") << "not a full path: " << path;
  EXPECT_TRUE(fs::is_regular_file(path)) << path;

  char before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, before), 0u);
  testing::TempDir elsewhere;
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
  const std::string there = ExecutablePath();
  SetCurrentDirectoryA(before);
  EXPECT_EQ(there, path);
}

// An encoder folder with a blank in its path, the stand-in encoder in it as
// "VirtualDubMod.exe", and a job list that copies one file.
class LauncherTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    fs::create_directories(encoder_dir);
    InstallEncoder("VirtualDubMod.exe");
    WriteJobList({input});
  }

  /// Installs the stand-in encoder in the encoder folder as `name`.
  void InstallEncoder(const std::string& name) const {
    testing::CopyByAnsiNames(testing::BuildTreePath(ZANTOR_STAND_IN_ENCODER),
                             encoder_dir + "\\" + name);
  }

  /// Writes the job list for `inputs`, which it fills with "frames"; the
  /// jobs write out1.avi, out2.avi, ... in the test's folder.
  void WriteJobList(const std::vector<std::string>& inputs) {
    for (const std::string& path : inputs) WriteBytes(path, "frames");
    // The test's name as the job's: the titles of encoders of tests that
    // run beside this one differ.
    std::string job_template = testing::kEncoderTemplate;
    job_template.replace(job_template.find("Job %cnt%"), 3, TestName());
    WriteBytes(job_dir + "t.job", job_template);
    JobListInputs list;
    list.template_name = "t.job";
    list.input_paths = PackedStrings(inputs.begin(), inputs.end());
    list.output_dir = Win(dir / "");
    list.output_dir.pop_back();
    list.prefix = "out";
    MakeJobList(job_list, job_dir, list, regexp);
  }

  /// The command line that starts the encoder `program` of the encoder
  /// folder on the job list, with `before` and `after` the job list's
  /// switch.
  std::string CommandLine(const std::string& program = "VirtualDubMod.exe",
                          const std::string& before = "",
                          const std::string& after = " /c /x /r") const {
    return "\"" + encoder_dir + "\\" + program + "\"" + before + " /s\"" +
           job_list + "\"" + after;
  }

  static std::string TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  /// The title of the encoder's window while it works on the first job.
  static std::string FirstJobTitle(const std::string& encoder) {
    return encoder + " - " + TestName() + " 1";
  }

  /// The lines that the stand-in wrote to its log.
  std::vector<std::string> LogLines() const {
    if (!testing::Exists(log)) return {};
    return testing::Lines(ReadBytes(log));
  }

  /// Waits until `process` has ended; whether it did within `timeout_ms`.
  bool Ends(Launcher::ProcessId process, int timeout_ms = 60000) {
    return WaitUntil([&] { return !launcher->IsRunning(process); }, timeout_ms);
  }

  /// The top-level windows of `process`.
  std::vector<DesktopWindow> WindowsOf(Launcher::ProcessId process) {
    std::vector<DesktopWindow> found;
    for (DesktopWindow& window : titles->TopLevelWindows()) {
      if (window.process == process) found.push_back(std::move(window));
    }
    return found;
  }

  /// Whether one of the windows of `process` is a dialog box.
  bool HasDialog(Launcher::ProcessId process) {
    for (const DesktopWindow& window : WindowsOf(process)) {
      if (window.dialog) return true;
    }
    return false;
  }

  /// Waits for the window of `process` titled `title`; nullopt when none
  /// showed within `timeout_ms`. Wine gives every process a hidden window
  /// of its own ("Default IME"), so a process's first window may be no
  /// window of the program's.
  std::optional<DesktopWindow> AwaitWindow(Launcher::ProcessId process,
                                           const std::string& title,
                                           int timeout_ms = 30000) {
    std::optional<DesktopWindow> found;
    WaitUntil(
        [&] {
          for (DesktopWindow& window : WindowsOf(process)) {
            if (window.title == title) found = std::move(window);
          }
          return found.has_value();
        },
        timeout_ms);
    return found;
  }

  TBRegExp regexp;
  const std::string encoder_dir = Win(dir / "encoder folder");
  const std::string job_dir = Win(dir / "");
  const std::string job_list = Win(dir / "work list.jobs");
  const std::string input = Win(dir / "a.mpg");
  const std::string output = Win(dir / "out1.avi");
  const std::string log = Win(dir / "encoder.log");
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
};

// The command line goes to the program as given: quoted or, as WinExec
// takes it, unquoted with a blank in the program's path. Wine alone puts
// quotes around such a program path before it hands the line on (Windows
// hands it on untouched); the arguments arrive unchanged on both.
TEST_F(LauncherTest, StartsTheCommandLineAsItStands) {
  ScopedEnv logging("ZANTOR_STAND_IN_LOG", log);
  const std::string program = encoder_dir + "\\VirtualDubMod.exe";
  const std::string arguments = " /s\"" + job_list + "\" /c /x /r";
  const bool wine = UnderWine();
  const struct {
    std::string command_line, received;
  } cases[] = {
      {"\"" + program + "\"" + arguments, "\"" + program + "\"" + arguments},
      {program + arguments,
       (wine ? "\"" + program + "\"" : program) + arguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    fs::remove(log);
    fs::remove(output);
    Launcher::ProcessId process = launcher->Start(c.command_line);
    ASSERT_TRUE(
        WaitUntil([&] { return !launcher->IsRunning(process); }, 60000));
    EXPECT_THAT(LogLines(), ElementsAre(c.received, StartsWith("start "),
                                        "done " + input + " -> " + output,
                                        StartsWith("end ")))
        << "the encoder did not run its job";
    EXPECT_EQ(ReadBytes(output), tools::StandInAvi("frames"));
  }
}

// While the started program works, its process runs and its window is a
// top-level window of the desktop; when it has ended, neither is left.
TEST_F(LauncherTest, IsRunningAndTheWindowFollowTheProgram) {
  ScopedEnv open_later("ZANTOR_STAND_IN_OPEN_MS", "1000");
  ScopedEnv slow_job("ZANTOR_STAND_IN_JOB_MS", "1500");
  const std::string title = FirstJobTitle("VirtualDubMod");
  ASSERT_THAT(titles->TopLevelTitles(), Not(Contains(title)));

  Launcher::ProcessId process =
      launcher->Start(CommandLine("VirtualDubMod.exe", "", ""));
  EXPECT_TRUE(launcher->IsRunning(process))
      << "it waits a second before its window";
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::vector<std::string> now = titles->TopLevelTitles();
        return std::find(now.begin(), now.end(), title) != now.end();
      },
      30000))
      << "the encoder's window never showed";
  ASSERT_TRUE(Ends(process));
  EXPECT_FALSE(launcher->IsRunning(process))
      << "an ended process is asked about again";
  EXPECT_THAT(titles->TopLevelTitles(), Not(Contains(title)));
  EXPECT_EQ(ReadBytes(output), tools::StandInAvi("frames"));
  EXPECT_FALSE(launcher->IsRunning(process + 4096))
      << "a process it never started";
}

TEST_F(LauncherTest, StartFailureNamesTheCommandLineAndTheSystemsReason) {
  const std::string cases[] = {
      Win(dir / "nowhere\\VirtualDubMod.exe") + " /s" + job_list + " /c /x /r",
      // vdmdir missing from the settings.
      "\\VirtualDubMod.exe /s" + job_list + " /c /x /r",
      // A folder where the program should be.
      "\"" + encoder_dir + "\" /s" + job_list,
  };
  for (const std::string& command_line : cases) {
    SCOPED_TRACE(command_line);
    try {
      launcher->Start(command_line);
      ADD_FAILURE() << "started";
    } catch (const EStartError& error) {
      const std::string message = error.what();
      const std::string head = "Cannot start \"" + command_line + "\": ";
      ASSERT_EQ(message.substr(0, head.size()), head) << message;
      const std::string reason = message.substr(head.size());
      EXPECT_FALSE(reason.empty());
      EXPECT_FALSE(reason.starts_with("error "))
          << "no text from the system: " << message;
      EXPECT_FALSE(reason.ends_with("\n"));
    }
  }
}

// The encoder's error box: found among the windows of the process that
// Start() returned, as a dialog beside the encoder's own window, its
// message read and its OK pressed. The encoder skips the other jobs of the
// list then; VirtualDubMod ends, a successor only when "/x" came before
// "/s", and otherwise stays until it is ended.
TEST_F(LauncherTest, AnErrorBoxIsFoundReadAndAnswered) {
  ScopedEnv box("ZANTOR_STAND_IN_BOX", "refused");
  const std::string refused = Win(dir / "refused.mpg");
  WriteJobList({refused, input});
  const struct {
    std::string program, before, after;
    bool ends;
  } cases[] = {
      {"VirtualDubMod.exe", "", " /c /x /r", true},
      {"VirtualDub64.exe", " /x", "", true},
      {"VirtualDub64.exe", "", " /c /x /r", false},
  };
  for (const auto& c : cases) {
    const std::string command_line = CommandLine(c.program, c.before, c.after);
    SCOPED_TRACE(command_line);
    InstallEncoder(c.program);
    const std::string name = c.program.substr(0, c.program.size() - 4);
    Launcher::ProcessId process = launcher->Start(command_line);

    std::optional<DesktopWindow> box = AwaitWindow(process, name + " Error");
    ASSERT_TRUE(box) << "no box showed";
    EXPECT_TRUE(box->dialog);
    std::optional<DesktopWindow> main_window =
        AwaitWindow(process, FirstJobTitle(name), 0);
    ASSERT_TRUE(main_window);
    EXPECT_FALSE(main_window->dialog);
    EXPECT_EQ(titles->DialogText(box->id), "Cannot open the file \"" + refused +
                                               "\": the stand-in refuses it.");

    titles->CloseDialog(box->id);
    EXPECT_TRUE(WaitUntil([&] { return !HasDialog(process); }, 30000))
        << "the box stayed";
    if (c.ends) {
      ASSERT_TRUE(Ends(process));
      ASSERT_TRUE(launcher->EndOf(process));
      EXPECT_EQ(launcher->EndOf(process)->status, 0);
    } else {
      Sleep(1000);
      EXPECT_TRUE(launcher->IsRunning(process)) << "a successor left";
      launcher->End(process);
      ASSERT_TRUE(Ends(process, 10000));
    }
    EXPECT_FALSE(testing::Exists(output)) << "the refused job wrote";
    EXPECT_FALSE(testing::Exists(Win(dir / "out2.avi")))
        << "the job after the box was not skipped";
  }
}

// How a process ended: its plain status, an exception code as a crash,
// and the status End() gives it. Only a process that IsRunning has seen
// end has one.
TEST_F(LauncherTest, EndOfTellsHowTheProcessEnded) {
  const std::string missing_list = "\"" + encoder_dir +
                                   "\\VirtualDubMod.exe\" /s\"" +
                                   Win(dir / "missing.jobs") + "\"";
  const struct {
    const char* what;
    std::string command_line;
    const char* variable;
    const char* value;
    bool end_it;
    int status;
    bool crashed;
  } cases[] = {
      {"every job done", CommandLine(), "ZANTOR_STAND_IN_JOB_MS", "0", false, 0,
       false},
      {"no job list", missing_list, "ZANTOR_STAND_IN_JOB_MS", "0", false, 2,
       false},
      {"access violation", CommandLine(), "ZANTOR_STAND_IN_CRASH", "a.mpg",
       false, static_cast<int>(0xC0000005), true},
      {"ended by End()", CommandLine(), "ZANTOR_STAND_IN_JOB_MS", "60000", true,
       1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv setting(c.variable, c.value);
    Launcher::ProcessId process = launcher->Start(c.command_line);
    EXPECT_FALSE(launcher->EndOf(process)) << "not seen to end yet";
    if (c.end_it) {
      ASSERT_TRUE(AwaitWindow(process, FirstJobTitle("VirtualDubMod")));
      EXPECT_TRUE(launcher->IsRunning(process));
      EXPECT_FALSE(launcher->EndOf(process)) << "it runs";
      launcher->End(process);
    }
    ASSERT_TRUE(Ends(process));
    std::optional<ProcessEnd> end = launcher->EndOf(process);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, c.status);
    EXPECT_EQ(end->crashed, c.crashed);
    launcher->End(process);
    EXPECT_EQ(launcher->EndOf(process)->status, c.status)
        << "End() touched an ended process";
  }
  EXPECT_FALSE(launcher->EndOf(4096)) << "a process it never started";
}

// A program that crashes ends at once, with no box: the error mode that it
// inherits says so. The system's crash box would hold the crashed program
// up until answered (on Windows it belongs to another process, WerFault).
TEST_F(LauncherTest, ACrashShowsNoBox) {
  ScopedEnv crash("ZANTOR_STAND_IN_CRASH", "a.mpg");
  Launcher::ProcessId process = launcher->Start(CommandLine());
  bool boxed = false;
  const bool ended = WaitUntil(
      [&] {
        boxed = boxed || HasDialog(process);
        return !launcher->IsRunning(process);
      },
      20000);
  EXPECT_FALSE(boxed);
  ASSERT_TRUE(ended) << "the crashed program was held up";
  std::optional<ProcessEnd> end = launcher->EndOf(process);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->crashed);
  EXPECT_EQ(ReadBytes(output), tools::StandInAvi("frames", false))
      << "the crash came before the job wrote its output";
}

// The started program's window shows minimized where Start() asks for
// that, and normal otherwise; Minimize() minimizes a shown window.
TEST_F(LauncherTest, StartsMinimizedWhenAskedAndMinimizesLater) {
  ScopedEnv long_job("ZANTOR_STAND_IN_JOB_MS", "60000");
  const struct {
    StartShow show;
    bool minimized;
  } cases[] = {
      {StartShow::kMinimized, true},
      {StartShow::kNormal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minimized ? "minimized" : "normal");
    Launcher::ProcessId process = launcher->Start(CommandLine(), c.show);
    std::optional<DesktopWindow> window =
        AwaitWindow(process, FirstJobTitle("VirtualDubMod"));
    ASSERT_TRUE(window);
    const HWND handle = reinterpret_cast<HWND>(window->id);
    // The window is made first and shown after.
    ASSERT_TRUE(
        WaitUntil([&] { return IsWindowVisible(handle) != FALSE; }, 10000));
    EXPECT_EQ(IsIconic(handle) != FALSE, c.minimized);
    if (!c.minimized) {
      titles->Minimize(window->id);
      EXPECT_TRUE(WaitUntil([&] { return IsIconic(handle) != FALSE; }, 10000))
          << "Minimize() left the window as it was";
    }
    launcher->End(process);
    ASSERT_TRUE(Ends(process, 10000));
  }
}

// The stand-in at work, as the tests of runs see it: each job's start and
// end in its log, the job's processor time burnt, and its progress in the
// window's title.
TEST_F(LauncherTest, StandInLogsBurnsAndShowsProgress) {
  ScopedEnv logging("ZANTOR_STAND_IN_LOG", log);
  ScopedEnv burn("ZANTOR_STAND_IN_BURN_MS", "800");
  // Idle after the burn: the processor time is read while the program runs.
  ScopedEnv idle("ZANTOR_STAND_IN_JOB_MS", "1500");
  ScopedEnv percent("ZANTOR_STAND_IN_PERCENT", "1");
  Launcher::ProcessId process = launcher->Start(CommandLine());
  const ScopedHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION,
                                        FALSE, static_cast<DWORD>(process)));
  ASSERT_TRUE(handle.valid());
  int64_t used_ms = 0;
  std::vector<int> seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const DesktopWindow& window : WindowsOf(process)) {
          int n = -1;
          char rest[64] = {};
          if (std::sscanf(window.title.c_str(), "%d%% %63[^\n]", &n, rest) ==
                  2 &&
              std::string(rest) == "[a.mpg] - VirtualDubMod" &&
              (seen.empty() || seen.back() != n)) {
            seen.push_back(n);
          }
        }
        FILETIME created, ended, kernel, user;
        if (GetProcessTimes(handle.get(), &created, &ended, &kernel, &user)) {
          auto ms = [](const FILETIME& t) {
            return ((static_cast<int64_t>(t.dwHighDateTime) << 32) |
                    t.dwLowDateTime) /
                   10000;
          };
          used_ms = std::max(used_ms, ms(kernel) + ms(user));
        }
        return !launcher->IsRunning(process);
      },
      60000));
  // Wine tells another process's processor time wrongly (about what its
  // start took), so only Windows can tell a burn from a sleep.
  if (!UnderWine()) {
    EXPECT_GE(used_ms, 800) << "the job slept rather than worked";
  }
  ASSERT_GE(seen.size(), 2u) << "no progress in the title";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LE(seen.back(), 100);

  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u) << ReadBytes(log);
  const std::string job = TestName() + " 1";
  long long started = 0, ended = 0;
  ASSERT_EQ(std::sscanf(lines[1].c_str(), ("start " + job + " %lld").c_str(),
                        &started),
            1)
      << lines[1];
  EXPECT_EQ(lines[2], "done " + input + " -> " + output);
  ASSERT_EQ(
      std::sscanf(lines[3].c_str(), ("end " + job + " %lld").c_str(), &ended),
      1)
      << lines[3];
  // Microseconds since 1970: after 2020, and the job took its time.
  EXPECT_GT(started, 1577836800LL * 1000000);
  EXPECT_GE(ended - started, 800000 + 1500000);
}

// The priority class is the start's, from the program's first instruction.
TEST_F(LauncherTest, TheProgramRunsAtThePriorityOfItsStart) {
  struct Case {
    StartPriority priority;
    const char* priority_class;
  };
  const Case cases[] = {{StartPriority::kNormal, "normal"},
                        {StartPriority::kBelow, "below normal"},
                        {StartPriority::kIdle, "idle"}};
  const std::string written = Win(dir / "priority.txt");
  ScopedEnv priority_file("ZANTOR_STAND_IN_PRIORITY", written);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority_class);
    fs::remove(written);
    const Launcher::ProcessId process =
        launcher->Start(CommandLine(), StartShow::kNormal, nullptr, c.priority);
    ASSERT_TRUE(Ends(process));
    EXPECT_EQ(ReadBytes(written), c.priority_class);
  }
  // What it starts has it too: the stand-in started by a command
  // interpreter. Wine (8.0) hands no priority class on to a child, nor
  // takes one from the creation flags (which is why the launcher sets it
  // again before the program runs).
  if (UnderWine()) return;
  char system_folder[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(system_folder, MAX_PATH), 0u);
  fs::remove(written);
  const Launcher::ProcessId process = launcher->Start(
      std::string(system_folder) + "\\cmd.exe /c \"" + CommandLine() + "\"",
      StartShow::kNormal, nullptr, StartPriority::kIdle);
  ASSERT_TRUE(Ends(process));
  EXPECT_EQ(ReadBytes(written), "idle");
}

// Suspended, the program and what it started do nothing until resumed:
// the stand-in, started by a command interpreter, takes 1.5 s a job and
// has not ended its job 3 s into a suspension.
TEST_F(LauncherTest, SuspendHoldsEveryProcessOfTheProgramUntilResume) {
  ScopedEnv logging("ZANTOR_STAND_IN_LOG", log);
  ScopedEnv job_ms("ZANTOR_STAND_IN_JOB_MS", "1500");
  char system_folder[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(system_folder, MAX_PATH), 0u);
  const Launcher::ProcessId process = launcher->Start(
      std::string(system_folder) + "\\cmd.exe /c \"" + CommandLine() + "\"");
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<std::string> lines = LogLines();
        return lines.size() >= 2 && lines[1].rfind("start ", 0) == 0;
      },
      30000))
      << ReadBytes(log);
  launcher->Suspend(process);
  Sleep(3000);
  EXPECT_EQ(LogLines().size(), 2u) << ReadBytes(log);
  EXPECT_TRUE(launcher->IsRunning(process));
  launcher->Resume(process);
  ASSERT_TRUE(Ends(process));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u) << ReadBytes(log);
  EXPECT_THAT(lines[3], StartsWith("end "));
  EXPECT_EQ(launcher->EndOf(process)->status, 0);
  // Ended while suspended, it ends all the same.
  const Launcher::ProcessId again = launcher->Start(CommandLine());
  launcher->Suspend(again);
  launcher->End(again);
  ASSERT_TRUE(Ends(again, 10000));
  EXPECT_EQ(launcher->EndOf(again)->status, 1);
}

// Windows of this test program: shown, hidden, untitled, with a title
// longer than the 255 bytes that are read, and with a byte above 0x7F.
class WindowTitlesTest : public ::testing::Test {
 protected:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w,
                                    LPARAM l) {
    return DefWindowProcA(window, message, w, l);
  }

  void SetUp() override {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = &Procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "ZantorTitleTest";
    RegisterClassA(&window_class);
  }
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
  }

  /// Makes a top-level window of the class `window_class`, this test's
  /// own unless named.
  HWND Make(const std::string& title, bool shown,
            const char* window_class = "ZantorTitleTest") {
    HWND window = CreateWindowExA(0, window_class, title.c_str(),
                                  WS_OVERLAPPEDWINDOW, 0, 0, 200, 50, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr) << title;
    if (shown) ShowWindow(window, SW_SHOW);
    windows_.push_back(window);
    return window;
  }

 private:
  std::vector<HWND> windows_;
};

TEST_F(WindowTitlesTest, EveryTitledTopLevelWindowHiddenOnesIncluded) {
  const std::string shown = "VirtualDubMod shown";
  const std::string hidden = "VirtualDubMod hidden";
  const std::string long_title = "VirtualDubMod " + std::string(300, 'x');
  // 表 in code page 932, "•\" in 1252.
  const std::string high_bytes = "VirtualDubMod \x95\x5C";
  Make(shown, true);
  Make(hidden, false);
  Make("", true);
  Make(long_title, false);
  Make(high_bytes, false);

  const std::vector<std::string> titles =
      MakeSystemWindowTitles()->TopLevelTitles();
  EXPECT_THAT(titles, Contains(shown));
  EXPECT_THAT(titles, Contains(hidden));
  EXPECT_THAT(titles, Contains(long_title.substr(0, 255)));
  EXPECT_THAT(titles, Contains(high_bytes))
      << "the title's bytes did not come back as set";
  EXPECT_THAT(titles, Not(Contains(std::string())));
}

// Each window with its handle and its process, hidden ones as well; a
// window of the dialog class is a dialog, a window of any other class is
// not, whatever its title says.
TEST_F(WindowTitlesTest, TopLevelWindowsTellTheirProcessAndWhetherADialog) {
  const struct {
    std::string title;
    const char* window_class;
    bool dialog;
  } cases[] = {
      {"VirtualDubMod main", "ZantorTitleTest", false},
      {"VirtualDubMod Error", "ZantorTitleTest", false},
      {"VirtualDubMod box", "#32770", true},
  };
  std::vector<HWND> made;
  for (const auto& c : cases)
    made.push_back(Make(c.title, false, c.window_class));
  Make("", false, "#32770");

  const std::vector<DesktopWindow> windows =
      MakeSystemWindowTitles()->TopLevelWindows();
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].title);
    auto found = std::find_if(
        windows.begin(), windows.end(), [&](const DesktopWindow& window) {
          return window.id == reinterpret_cast<uintptr_t>(made[k]);
        });
    ASSERT_NE(found, windows.end());
    EXPECT_EQ(found->title, cases[k].title);
    EXPECT_EQ(found->process,
              static_cast<Launcher::ProcessId>(GetCurrentProcessId()));
    EXPECT_EQ(found->dialog, cases[k].dialog);
  }
  for (const DesktopWindow& window : windows)
    EXPECT_FALSE(window.title.empty()) << "an untitled window was listed";
}

// A box of this program, shown on a thread of its own as a program shows
// it: CloseDialog presses its OK button where it has one and closes it
// otherwise, which the box answers as Cancel; DialogText reads its
// message, a line break as "\n".
TEST(DialogTest, CloseDialogPressesOkWhereThereIsOne) {
  const struct {
    const char* what;
    UINT buttons;
    int answer;
  } cases[] = {
      {"OK", MB_OK, IDOK},
      {"OK and Cancel", MB_OKCANCEL, IDOK},
      {"Retry and Cancel", MB_RETRYCANCEL, IDCANCEL},
  };
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string title = std::string("zantor box ") + c.what;
    std::future<int> answer = std::async(std::launch::async, [&] {
      return MessageBoxA(nullptr, "Cannot open the file.\r\nThe job failed.",
                         title.c_str(), c.buttons | MB_ICONERROR);
    });
    std::optional<DesktopWindow> box;
    WaitUntil(
        [&] {
          for (DesktopWindow& window : titles->TopLevelWindows()) {
            if (window.title == title) box = std::move(window);
          }
          return box.has_value();
        },
        30000);
    ASSERT_TRUE(box) << "no box showed";
    EXPECT_TRUE(box->dialog);
    EXPECT_EQ(box->process,
              static_cast<Launcher::ProcessId>(GetCurrentProcessId()));
    EXPECT_EQ(titles->DialogText(box->id),
              "Cannot open the file.\nThe job failed.");
    titles->CloseDialog(box->id);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)),
              std::future_status::ready)
        << "the box stayed";
    EXPECT_EQ(answer.get(), c.answer);
  }
  EXPECT_EQ(titles->DialogText(0), "") << "no window";
  EXPECT_NO_THROW(titles->CloseDialog(0));
}

// The completion sound never raises: not for a missing file, not for the
// program folder itself (an empty endwav), not for a file that holds no
// sound, and not for a real one.
TEST(SoundPlayerTest, NeverRaises) {
  testing::TempDir dir;
  const std::string folder = Win(dir.path());
  WriteBytes(folder + "noise.wav", "not a wave file");
  // 16-bit mono PCM, 8000 samples a second, 0.1 s of silence.
  std::string wave = "RIFF";
  auto put = [&wave](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      wave += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(36 + 1600, 4);
  wave += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2),
      put(16, 2);
  wave += "data";
  put(1600, 4);
  wave += std::string(1600, '\0');
  WriteBytes(folder + "end.wav", wave);

  std::unique_ptr<SoundPlayer> player = MakeSystemSoundPlayer();
  for (const std::string& path : {folder + "missing.wav", folder,
                                  folder + "noise.wav", folder + "end.wav"}) {
    EXPECT_NO_THROW(player->PlayAsync(path)) << path;
  }
}

}  // namespace
}  // namespace zantor
