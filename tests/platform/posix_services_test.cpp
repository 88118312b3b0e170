// The POSIX and X11 backend of the OS services, against the real system:
// programs really started, a private X server, libcanberra over a silent
// ALSA device.
#ifndef _WIN32

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os.h"
#include "platform/posix/canberra_sound_player.h"
#include "tests/support/proc_stat.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"
#include "tests/support/xvfb_server.h"
#include "tools/avi_writer.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in
// the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zantor {
namespace {

using ::testing::ElementsAreArray;
using testing::FolderNames;
using ::testing::HasSubstr;
using testing::NiceValue;
using testing::ProcessState;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempDirTest;
using ::testing::UnorderedElementsAre;
using testing::WriteBytes;
using testing::XvfbServer;

// ---------------------------------------------------------------------------
// Starting programs

std::string WindowsForm(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void WriteExecutable(const std::string& path, const std::string& text) {
  WriteBytes(path, text);
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0) << path;
}

// A script that writes its arguments, one a line, to `record`.
std::string RecordingScript(const std::string& record) {
  return "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
         record + "'\n";
}

bool WaitUntilEnded(Launcher& launcher, Launcher::ProcessId process) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (launcher.IsRunning(process)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Whether the process exists at all, a zombie included.
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0; }

bool WaitFor(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Whether the file at `path` holds a whole line, as a script writes it.
bool HoldsALine(const std::string& path) {
  return testing::Exists(path) &&
         ReadBytes(path).find('\n') != std::string::npos;
}

// Fills `dir` with the input "a.mpg" ("frames"), "list.jobs" of the one job
// that encodes it to "a.avi", and the stand-in as "VirtualDubMod.exe".
void OneJobEncoderFolder(const TempDir& dir) {
  WriteBytes(dir / "a.mpg", "frames");
  WriteBytes(dir / "list.jobs", "VirtualDub.Open(\"" + (dir / "a.mpg") +
                                    "\",0,0);\nVirtualDub.SaveAVI(\"" +
                                    (dir / "a.avi") + "\");\n");
  std::filesystem::copy_file(ZANTOR_STAND_IN_ENCODER,
                             dir / "VirtualDubMod.exe");
}

class LauncherTest : public TempDirTest {
 protected:
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
};

TEST_F(LauncherTest, StartsAScriptWithTheArgumentsAsWindowsSplitsThem) {
  ASSERT_EQ(::mkdir((dir / "my tools").c_str(), 0755), 0);
  std::string record = dir / "args.txt";
  WriteExecutable(dir / "my tools/record.sh", RecordingScript(record));
  // The folder comes with "\" separators, as vdmdir + "\VirtualDubMod.exe"
  // would give it, and holds a blank, so it is quoted.
  std::string command_line = "\"" + WindowsForm(dir / "my tools") +
                             "\\record.sh\"" +
                             R"( /s"Z:\a b\temp.jobs" /c $HOME;echo "x y" *)";
  Launcher::ProcessId process = launcher->Start(command_line);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  // No shell: nothing expanded, nothing split at ";", no glob.
  EXPECT_EQ(ReadBytes(record),
            "/sZ:\\a b\\temp.jobs\n/c\n$HOME;echo\nx y\n*\n");
}

TEST_F(LauncherTest, ReturnsAtOnceAndCollectsTheEndedProcess) {
  Launcher::ProcessId process = launcher->Start("/bin/sleep 30");
  pid_t pid = static_cast<pid_t>(process);
  EXPECT_TRUE(launcher->IsRunning(process));
  EXPECT_TRUE(launcher->IsRunning(process));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  EXPECT_FALSE(ProcessExists(pid)) << "a zombie stayed behind";
  EXPECT_FALSE(launcher->IsRunning(process));
}

TEST_F(LauncherTest, IsRunningIsFalseForAProcessItDidNotStart) {
  EXPECT_FALSE(launcher->IsRunning(::getpid()));
}

TEST_F(LauncherTest, StartsAWindowsProgramThroughWineFromPath) {
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
  std::string record = dir / "wine-args.txt";
  WriteExecutable(dir / "bin/wine", RecordingScript(record));
  WriteBytes(dir / "VirtualDubMod.exe", "MZ\x90");
  ScopedEnv path("PATH", dir / "bin");
  Launcher::ProcessId process = launcher->Start(
      WindowsForm(dir / "VirtualDubMod.exe") + R"( /sZ:\t\temp.jobs /c)");
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  EXPECT_EQ(ReadBytes(record),
            dir / "VirtualDubMod.exe\n/sZ:\\t\\temp.jobs\n/c\n");
}

TEST_F(LauncherTest, StartsANativeProgramNamedExeDirectly) {
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
  WriteExecutable(dir / "bin/wine", RecordingScript(dir / "wine-args.txt"));
  WriteExecutable(dir / "VirtualDubMod.exe", RecordingScript(dir / "args.txt"));
  ScopedEnv path("PATH", dir / "bin");
  Launcher::ProcessId process = launcher->Start(dir / "VirtualDubMod.exe /c");
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  EXPECT_EQ(ReadBytes(dir / "args.txt"), "/c\n");
  EXPECT_FALSE(testing::Exists(dir / "wine-args.txt"));
}

TEST_F(LauncherTest, AStartThatFailsNamesTheCommandLineAndTheReason) {
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "folder.exe").c_str(), 0755), 0);
  WriteBytes(dir / "plain", "#!/bin/sh\n");
  WriteBytes(dir / "prog.exe", "MZ");
  WriteExecutable(dir / "orphan", "#!/no/such/interpreter\n");
  WriteExecutable(dir / "garbage", "neither ELF nor script");
  ScopedEnv path("PATH", dir / "bin");  // no wine there
  struct Case {
    std::string command_line;
    std::string reason;
  };
  const Case cases[] = {
      {WindowsForm(dir / "missing\\VirtualDubMod.exe") + " /sx /c /x /r",
       dir / "missing/VirtualDubMod.exe: not found"},
      {R"(\VirtualDubMod.exe /sx /c /x /r)", "/VirtualDubMod.exe: not found"},
      {dir / "plain /c", dir / "plain: not executable"},
      {dir / "folder.exe", "is a folder"},
      {dir / "prog.exe /c",
       "wine, which runs " + (dir / "prog.exe") + ", is not found on PATH"},
      // The kernel refuses these only when exec runs, in the child.
      {dir / "orphan", dir / "orphan: "},
      {dir / "garbage", dir / "garbage: not executable"},
      {"", "no program is named"},
      {"   ", "no program is named"},
  };
  for (const Case& c : cases) {
    try {
      launcher->Start(c.command_line);
      ADD_FAILURE() << "started: " << c.command_line;
    } catch (const EStartError& error) {
      EXPECT_THAT(error.what(), HasSubstr("\"" + c.command_line + "\""))
          << c.command_line;
      EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.command_line;
    }
  }
  // The child whose exec failed has been collected.
  int status = 0;
  pid_t collected = ::waitpid(-1, &status, WNOHANG);
  int error = errno;
  EXPECT_EQ(collected, -1);
  EXPECT_EQ(error, ECHILD);
}

TEST_F(LauncherTest, ALauncherThatIsDestroyedLeavesNoZombie) {
  Launcher::ProcessId ended = launcher->Start("/bin/true");
  Launcher::ProcessId running = launcher->Start("/bin/sleep 0.3");
  ASSERT_TRUE(
      WaitFor([&] { return ProcessState(static_cast<pid_t>(ended)) == 'Z'; }));
  launcher.reset();
  EXPECT_FALSE(ProcessExists(static_cast<pid_t>(ended)));
  EXPECT_TRUE(WaitFor([&] {
    return !ProcessExists(static_cast<pid_t>(running));
  })) << "the process that ended after the launcher stayed a zombie";
}

TEST_F(LauncherTest, TellsHowAProcessEndedOnceItHasEnded) {
  struct Case {
    std::string command_line;
    ProcessEnd end;
  };
  // No core files: the shells that kill themselves would leave them here.
  const Case cases[] = {
      {"/bin/true", {0, false}},
      {R"(/bin/sh -c "exit 3")", {3, false}},
      {R"(/bin/sh -c "ulimit -c 0; kill -SEGV $$")", {128 + SIGSEGV, true}},
      {R"(/bin/sh -c "kill -TERM $$")", {128 + SIGTERM, true}},
  };
  for (const Case& c : cases) {
    Launcher::ProcessId process = launcher->Start(c.command_line);
    ASSERT_TRUE(WaitUntilEnded(*launcher, process)) << c.command_line;
    for (int ask = 0; ask < 2; ++ask) {
      std::optional<ProcessEnd> end = launcher->EndOf(process);
      ASSERT_TRUE(end.has_value()) << c.command_line;
      EXPECT_EQ(end->status, c.end.status) << c.command_line;
      EXPECT_EQ(end->crashed, c.end.crashed) << c.command_line;
    }
  }
}

TEST_F(LauncherTest, EndEndsARunningProcessAsAKillDoes) {
  Launcher::ProcessId process = launcher->Start("/bin/sleep 30");
  ASSERT_TRUE(launcher->IsRunning(process));
  EXPECT_FALSE(launcher->EndOf(process).has_value()) << "told while running";
  launcher->End(process);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  EXPECT_FALSE(ProcessExists(static_cast<pid_t>(process)));
  std::optional<ProcessEnd> end = launcher->EndOf(process);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 128 + SIGKILL);
  EXPECT_TRUE(end->crashed);
}

// A terminal's Ctrl-C goes to its foreground process group: a started
// program is in a group of its own, and End() reaches everything it
// started there.
TEST_F(LauncherTest, AProgramRunsInAProcessGroupOfItsOwnThatEndEnds) {
  const std::string child_pid = dir / "child.pid";
  WriteExecutable(dir / "parent.sh",
                  "#!/bin/sh\nsleep 30 &\necho $! > " + child_pid + "\nwait\n");
  Launcher::ProcessId process = launcher->Start(dir / "parent.sh");
  const pid_t pid = static_cast<pid_t>(process);
  ASSERT_TRUE(WaitFor([&] { return HoldsALine(child_pid); }));
  EXPECT_EQ(::getpgid(pid), pid);
  EXPECT_NE(::getpgid(pid), ::getpgrp());
  const pid_t child = std::atoi(ReadBytes(child_pid).c_str());
  EXPECT_EQ(::getpgid(child), pid);
  launcher->End(process);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  // The child is the shell's, gone once killed: no zombie stays of it.
  EXPECT_TRUE(WaitFor([&] {
    return !ProcessExists(child) || ProcessState(child) == 'Z';
  })) << "the program's child outlived End()";
}

// A script whose child (a sleep) writes its id to `child_pid`, then waits.
std::string ParentScript(const std::string& child_pid) {
  return "#!/bin/sh\nsleep 30 &\necho $! > " + child_pid + "\nwait\n";
}

TEST_F(LauncherTest, AProgramAndItsChildrenRunAtThePriorityOfTheStart) {
  struct Case {
    StartPriority priority;
    int nice;
  };
  // This program's own nice value is the normal one; a start never gets
  // below it.
  const int own = ::getpriority(PRIO_PROCESS, 0);
  const Case cases[] = {{StartPriority::kNormal, own},
                        {StartPriority::kBelow, std::max(own, 10)},
                        {StartPriority::kIdle, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nice);
    const std::string child_pid =
        dir / ("child" + std::to_string(c.nice) + ".pid");
    WriteExecutable(dir / "parent.sh", ParentScript(child_pid));
    const Launcher::ProcessId process = launcher->Start(
        dir / "parent.sh", StartShow::kNormal, nullptr, c.priority);
    ASSERT_TRUE(WaitFor([&] { return HoldsALine(child_pid); }));
    const pid_t child = std::atoi(ReadBytes(child_pid).c_str());
    EXPECT_EQ(NiceValue(static_cast<pid_t>(process)), c.nice);
    EXPECT_EQ(NiceValue(child), c.nice);
    launcher->End(process);
    ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  }
}

TEST_F(LauncherTest, SuspendStopsTheProgramsGroupUntilResume) {
  const std::string child_pid = dir / "child.pid";
  WriteExecutable(dir / "parent.sh", ParentScript(child_pid));
  const Launcher::ProcessId process = launcher->Start(dir / "parent.sh");
  const pid_t pid = static_cast<pid_t>(process);
  ASSERT_TRUE(WaitFor([&] { return HoldsALine(child_pid); }));
  const pid_t child = std::atoi(ReadBytes(child_pid).c_str());
  launcher->Suspend(process);
  EXPECT_TRUE(WaitFor([&] {
    return ProcessState(pid) == 'T' && ProcessState(child) == 'T';
  })) << ProcessState(pid)
      << ProcessState(child);
  // Suspended, it still runs as the launcher counts.
  EXPECT_TRUE(launcher->IsRunning(process));
  launcher->Resume(process);
  EXPECT_TRUE(WaitFor([&] {
    return ProcessState(pid) == 'S' && ProcessState(child) == 'S';
  })) << ProcessState(pid)
      << ProcessState(child);
  // Ended while suspended, it ends all the same.
  launcher->Suspend(process);
  ASSERT_TRUE(WaitFor([&] { return ProcessState(pid) == 'T'; }));
  launcher->End(process);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  EXPECT_EQ(launcher->EndOf(process)->status, 128 + SIGKILL);
  // Nothing for a process that has ended.
  launcher->Suspend(process);
  launcher->Resume(process);
}

TEST_F(LauncherTest, EndAllEndsEveryProgramStillRunning) {
  const Launcher::ProcessId first = launcher->Start("/bin/sleep 30");
  const Launcher::ProcessId ended = launcher->Start("/bin/true");
  const Launcher::ProcessId second = launcher->Start("/bin/sleep 30");
  ASSERT_TRUE(WaitUntilEnded(*launcher, ended));
  launcher->EndAll();
  ASSERT_TRUE(WaitUntilEnded(*launcher, first));
  ASSERT_TRUE(WaitUntilEnded(*launcher, second));
  EXPECT_EQ(launcher->EndOf(first)->status, 128 + SIGKILL);
  EXPECT_EQ(launcher->EndOf(ended)->status, 0);
}

// A parent may hand this program SIGCHLD ignored, and the system would then
// collect the children itself and their ends be lost; the started program
// gets the default, so that its own children's ends are seen too.
TEST_F(LauncherTest, ChildrensEndsAreSeenWhateverHandlingWasInherited) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
  const std::string handling = dir / "handling.txt";
  WriteExecutable(dir / "handling.sh",
                  "#!/bin/sh\ngrep SigIgn /proc/$$/status > " + handling +
                      "\nkill -SEGV $$\n");
  Launcher::ProcessId process = launcher->Start(dir / "handling.sh");
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  const std::optional<ProcessEnd> end = launcher->EndOf(process);
  ::sigaction(SIGCHLD, &before, nullptr);
  ASSERT_TRUE(end.has_value()) << "the crash went unseen";
  EXPECT_TRUE(end->crashed);
  // SigIgn is a mask in hexadecimal; SIGCHLD (17) is its bit 16.
  const std::string line = ReadBytes(handling);
  ASSERT_GT(line.size(), 8u);
  const unsigned long long ignored =
      std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGCHLD - 1)), 0u) << line;
}

// The lease of the work files: a program started with the lock holds it
// after this program lets go, as long as it lives and no longer; what it
// leaves running (a server it started) never holds it.
TEST_F(LauncherTest, AProgramStartedWithALockHoldsItAsLongAsItLives) {
  const std::string lock_file = dir / "temp.lock";
  const std::string server_pid = dir / "server.pid";
  WriteExecutable(
      dir / "encoder.sh",
      "#!/bin/sh\nsleep 30 </dev/null >/dev/null 2>&1 &\necho $! > " +
          server_pid + "\nsleep 1\n");
  std::optional<FileLock> lock = FileLock::TryLock(lock_file);
  ASSERT_TRUE(lock.has_value());
  Launcher::ProcessId process =
      launcher->Start(dir / "encoder.sh", StartShow::kNormal, &*lock);
  ASSERT_TRUE(WaitFor([&] { return HoldsALine(server_pid); }));
  lock.reset();
  EXPECT_FALSE(FileLock::TryLock(lock_file).has_value())
      << "the lease ended while the program it was lent to runs";
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  const pid_t server = std::atoi(ReadBytes(server_pid).c_str());
  EXPECT_TRUE(ProcessExists(server));
  EXPECT_TRUE(FileLock::TryLock(lock_file).has_value())
      << "the program's server holds the lease after it ended";
  ::kill(server, SIGKILL);
}

TEST_F(LauncherTest, EndLeavesAProcessThatHasEndedAsItEnded) {
  Launcher::ProcessId process = launcher->Start(R"(/bin/sh -c "exit 4")");
  ASSERT_TRUE(WaitFor(
      [&] { return ProcessState(static_cast<pid_t>(process)) == 'Z'; }));
  launcher->End(process);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  std::optional<ProcessEnd> end = launcher->EndOf(process);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 4);
  EXPECT_FALSE(end->crashed);
}

TEST_F(LauncherTest, LeavesProcessesThatItDidNotStartAlone) {
  pid_t stranger = ::fork();
  ASSERT_GE(stranger, 0);
  if (stranger == 0) {
    ::pause();
    ::_exit(0);
  }
  launcher->End(stranger);
  EXPECT_FALSE(launcher->EndOf(stranger).has_value());
  EXPECT_FALSE(launcher->EndOf(::getpid()).has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(::waitpid(stranger, nullptr, WNOHANG), 0) << "it was ended";
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, nullptr, 0);
}

// Where no thread can be made to wait for the children that a destroyed
// launcher leaves running, the launcher still goes quietly, and a later
// call of another launcher collects them once they have ended.
TEST_F(LauncherTest, ALauncherDestroyedWithoutThreadsLeftLeavesNoZombie) {
  // The limit of processes binds only a user without privileges.
  testing::RunAsUnprivilegedUser(dir.path(), [] {
    std::unique_ptr<Launcher> first = MakeSystemLauncher();
    const pid_t running = static_cast<pid_t>(first->Start("/bin/sleep 0.3"));
    rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NPROC, &limit), 0);
    const rlimit no_more = {1, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &no_more), 0);
    ASSERT_THROW(std::thread([] {}).join(), std::system_error)
        << "threads can still be made";
    first.reset();
    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &limit), 0);
    std::unique_ptr<Launcher> second = MakeSystemLauncher();
    EXPECT_TRUE(WaitFor([&] {
      second->IsRunning(running);
      return !ProcessExists(running);
    })) << "the process stayed a zombie";
  });
}

// ---------------------------------------------------------------------------
// Window titles

TEST(WindowTitlesTest, NoDisplayGivesNoTitles) {
  ScopedEnv display("DISPLAY", "");
  EXPECT_TRUE(MakeSystemWindowTitles()->TopLevelTitles().empty());
}

// Draws windows on a private X server, as programs and a window manager
// would.
class X11Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new XvfbServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    display_env_ = std::make_unique<ScopedEnv>("DISPLAY", server_->display());
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
  }

  Window NewWindow(Window parent) {
    Window window = XCreateSimpleWindow(x_, parent, 0, 0, 50, 50, 0, 0, 0);
    created_.push_back(window);
    return window;
  }
  Window NewTopLevel() { return NewWindow(DefaultRootWindow(x_)); }
  void SetNetWmName(Window window, const std::string& name) {
    XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_NAME", False),
                    XInternAtom(x_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()),
                    static_cast<int>(name.size()));
  }
  // WM_NAME of type STRING: Latin-1.
  void SetWmName(Window window, const std::string& latin1) {
    XStoreName(x_, window, latin1.c_str());
  }
  // The mark that a window manager puts on the client windows it manages.
  void MarkAsClient(Window window) {
    long state[2] = {1, 0};  // NormalState, no icon
    Atom wm_state = XInternAtom(x_, "WM_STATE", False);
    XChangeProperty(x_, window, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
  }
  void SetProcess(Window window, long pid) {
    XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_PID", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
  }
  void SetTypes(Window window, const std::vector<std::string>& names) {
    std::vector<Atom> types;
    for (const std::string& name : names)
      types.push_back(XInternAtom(x_, name.c_str(), False));
    XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(types.data()),
                    static_cast<int>(types.size()));
  }
  void Sync() { XSync(x_, False); }

  static XvfbServer* server_;
  std::unique_ptr<ScopedEnv> display_env_;
  Display* x_ = nullptr;
  std::vector<Window> created_;
};

XvfbServer* X11Desktop::server_ = nullptr;

TEST_F(X11Desktop, ListsTheTitleOfEveryTopLevelClientWindow) {
  // Without a window manager: plain children of the root.
  Window shown = NewTopLevel();
  SetNetWmName(shown,
               "VirtualDubMod - Job 1 \xe3\x82\xb8\xe3\x83\xa7\xe3\x83\x96");
  SetWmName(shown, "the legacy name");
  XMapWindow(x_, shown);
  Window hidden = NewTopLevel();
  SetWmName(hidden, "hidden VirtualDubMod");
  Window latin1 = NewTopLevel();
  SetWmName(latin1, "caf\xe9");
  XMapWindow(x_, latin1);
  NewTopLevel();  // no title: no entry
  Window app = NewTopLevel();
  SetWmName(app, "app");
  SetWmName(NewWindow(app), "a control inside app");
  XMapSubwindows(x_, app);
  XMapWindow(x_, app);

  // Under a reparenting window manager: the client inside its frame, one
  // level down or two.
  Window frame = NewTopLevel();
  SetWmName(frame, "frame decoration");
  Window client = NewWindow(frame);
  SetWmName(client, "framed client");
  MarkAsClient(client);
  Window outer = NewTopLevel();
  Window inner = NewWindow(outer);
  Window deep_client = NewWindow(inner);
  SetNetWmName(deep_client, "deeply framed");
  MarkAsClient(deep_client);
  XMapSubwindows(x_, frame);
  XMapWindow(x_, frame);
  // A managed window without a frame, and one that is iconified.
  Window managed = NewTopLevel();
  SetWmName(managed, "managed");
  MarkAsClient(managed);
  Sync();

  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  EXPECT_THAT(titles->TopLevelTitles(),
              UnorderedElementsAre(
                  "VirtualDubMod - Job 1 \xe3\x82\xb8\xe3\x83\xa7\xe3\x83\x96",
                  "hidden VirtualDubMod", "caf\xc3\xa9", "app", "framed client",
                  "deeply framed", "managed"));
}

TEST_F(X11Desktop, EachCallSeesTheDesktopAsItIsThen) {
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  EXPECT_TRUE(titles->TopLevelTitles().empty());
  Window window = NewTopLevel();
  SetWmName(window, "VirtualDubMod - Job 1");
  XMapWindow(x_, window);
  Sync();
  EXPECT_THAT(titles->TopLevelTitles(),
              UnorderedElementsAre("VirtualDubMod - Job 1"));
  SetNetWmName(window, "VirtualDubMod - Job 2");
  Sync();
  EXPECT_THAT(titles->TopLevelTitles(),
              UnorderedElementsAre("VirtualDubMod - Job 2"));
  XDestroyWindow(x_, window);
  Sync();
  EXPECT_TRUE(titles->TopLevelTitles().empty());
}

TEST_F(X11Desktop, WindowsThatComeAndGoDuringTheWalkDoNoHarm) {
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  Window keeper = NewTopLevel();
  SetWmName(keeper, "VirtualDubMod keeper");
  Sync();
  // Another client creates and destroys framed windows as fast as it can
  // while the walks run, so some vanish between being listed and read.
  std::atomic<bool> stop = false;
  std::thread churn([&] {
    Display* other = XOpenDisplay(nullptr);
    std::vector<Window> frames(64, None);
    for (size_t turn = 0; !stop; ++turn) {
      Window& frame = frames[turn % frames.size()];
      if (frame != None) XDestroyWindow(other, frame);
      frame = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 9, 9,
                                  0, 0, 0);
      XStoreName(other, XCreateSimpleWindow(other, frame, 0, 0, 9, 9, 0, 0, 0),
                 "churn");
      XFlush(other);
    }
    XCloseDisplay(other);
  });
  bool keeper_always_seen = true;
  for (int walk = 0; walk < 300; ++walk) {
    std::vector<std::string> seen = titles->TopLevelTitles();
    if (std::find(seen.begin(), seen.end(), "VirtualDubMod keeper") ==
        seen.end()) {
      keeper_always_seen = false;
    }
  }
  stop = true;
  churn.join();
  EXPECT_TRUE(keeper_always_seen);
}

// The next event of `display` that `wanted` accepts; nothing when none
// comes within five seconds.
std::optional<XEvent> NextEvent(
    Display* display, const std::function<bool(const XEvent&)>& wanted) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (wanted(event)) return event;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

::testing::Matcher<DesktopWindow> IsWindow(uint64_t id,
                                           Launcher::ProcessId process,
                                           const std::string& title,
                                           bool dialog) {
  using ::testing::AllOf;
  using ::testing::Field;
  return AllOf(Field("id", &DesktopWindow::id, id),
               Field("process", &DesktopWindow::process, process),
               Field("title", &DesktopWindow::title, title),
               Field("dialog", &DesktopWindow::dialog, dialog));
}

TEST_F(X11Desktop, ListsEachWindowWithItsProcessAndWhetherItIsABox) {
  struct Case {
    std::string title;
    long process;  // 0: no _NET_WM_PID
    std::vector<std::string> types;
    bool transient;
    bool framed;  // inside a window manager's frame
    bool dialog;
  };
  const Case cases[] = {
      {"VirtualDubMod - Job 1",
       4242,
       {"_NET_WM_WINDOW_TYPE_NORMAL"},
       false,
       false,
       false},
      {"VirtualDubMod Error",
       4242,
       {"_NET_WM_WINDOW_TYPE_DIALOG"},
       false,
       false,
       true},
      {"Sylia script error", 4243, {}, true, false, true},
      {"typed twice",
       4244,
       {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_DIALOG"},
       false,
       false,
       true},
      {"framed box", 4245, {"_NET_WM_WINDOW_TYPE_DIALOG"}, false, true, true},
      {"no process", 0, {}, false, false, false},
  };
  Window owner = NewTopLevel();  // untitled: no entry
  SetProcess(owner, 4242);
  std::vector<::testing::Matcher<DesktopWindow>> expected;
  for (const Case& c : cases) {
    Window window = NewTopLevel();
    if (c.framed) {
      window = NewWindow(window);
      MarkAsClient(window);
    }
    SetNetWmName(window, c.title);
    if (c.process != 0) SetProcess(window, c.process);
    if (!c.types.empty()) SetTypes(window, c.types);
    if (c.transient) XSetTransientForHint(x_, window, owner);
    expected.push_back(IsWindow(window, c.process, c.title, c.dialog));
  }
  Sync();
  EXPECT_THAT(MakeSystemWindowTitles()->TopLevelWindows(),
              ::testing::UnorderedElementsAreArray(expected));
}

TEST_F(X11Desktop, ClosingABoxSendsWhatAWindowManagerSendsOnClose) {
  Window box = NewTopLevel();
  SetWmName(box, "VirtualDubMod Error");
  Atom delete_window = XInternAtom(x_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x_, box, &delete_window, 1);
  XMapWindow(x_, box);
  Window gone = NewTopLevel();
  XDestroyWindow(x_, gone);
  Sync();

  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  titles->CloseDialog(gone);  // the error that comes back is passed over
  titles->CloseDialog(box);
  // Sent with no event mask: it goes to the client that made the window.
  std::optional<XEvent> event = NextEvent(x_, [&](const XEvent& e) {
    return e.type == ClientMessage && e.xclient.window == box;
  });
  ASSERT_TRUE(event.has_value()) << "the box received nothing";
  EXPECT_EQ(event->xclient.message_type,
            XInternAtom(x_, "WM_PROTOCOLS", False));
  EXPECT_EQ(event->xclient.format, 32);
  EXPECT_EQ(static_cast<Atom>(event->xclient.data.l[0]), delete_window);
  EXPECT_THAT(titles->TopLevelTitles(),
              UnorderedElementsAre("VirtualDubMod Error"));
}

TEST_F(X11Desktop, MinimizingAsksTheWindowManagerOfTheWindowsScreen) {
  Window window = NewTopLevel();
  SetWmName(window, "VirtualDubMod");
  XMapWindow(x_, window);
  Sync();
  // A window manager of its own: it alone may select the redirection, and
  // its connection takes the selection along when it closes.
  Display* manager = XOpenDisplay(nullptr);
  ASSERT_NE(manager, nullptr);
  XSelectInput(manager, DefaultRootWindow(manager),
               SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(manager, False);

  MakeSystemWindowTitles()->Minimize(window);
  std::optional<XEvent> event = NextEvent(manager, [&](const XEvent& e) {
    return e.type == ClientMessage && e.xclient.window == window;
  });
  XCloseDisplay(manager);
  ASSERT_TRUE(event.has_value()) << "the window manager was not asked";
  EXPECT_EQ(event->xclient.message_type,
            XInternAtom(x_, "WM_CHANGE_STATE", False));
  EXPECT_EQ(event->xclient.format, 32);
  EXPECT_EQ(event->xclient.data.l[0], IconicState);
}

// The stand-in encoder, started by the launcher, shows its error box for
// the first of two jobs; the box is found as its process's dialog and
// closed, and the encoder ends as its release ends after an error in a
// "/s" script, the second job skipped.
TEST_F(X11Desktop,
       AnEncodersErrorBoxIsFoundAndClosedAndTheEncoderEndsAsItsReleaseDoes) {
  struct Case {
    std::string program;
    std::string switches;  // %s stands for the job list
    bool exits;
  };
  const Case cases[] = {
      {"VirtualDubMod", R"(/s"%s" /c /x /r)", true},
      {"VirtualDub64", R"(/x /s"%s")", true},
      {"VirtualDub64", R"(/s"%s" /c /x /r)", false},
  };
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.switches);
    TempDir dir;
    WriteBytes(dir / "a.mpg", "a");
    WriteBytes(dir / "b.mpg", "b");
    WriteBytes(dir / "list.jobs", "VirtualDub.Open(\"" + (dir / "a.mpg") +
                                      "\",0,0);\nVirtualDub.SaveAVI(\"" +
                                      (dir / "a.avi") + "\");\n" +
                                      "VirtualDub.Open(\"" + (dir / "b.mpg") +
                                      "\",0,0);\nVirtualDub.SaveAVI(\"" +
                                      (dir / "b.avi") + "\");\n");
    std::filesystem::copy_file(ZANTOR_STAND_IN_ENCODER,
                               dir / (c.program + ".exe"));
    std::string switches = c.switches;
    switches.replace(switches.find("%s"), 2, dir / "list.jobs");
    ScopedEnv box("ZANTOR_STAND_IN_BOX", "a.mpg");
    const Launcher::ProcessId process =
        launcher->Start(dir / (c.program + ".exe ") + switches);

    std::vector<DesktopWindow> windows;
    auto find = [&](const std::string& title) {
      return std::find_if(windows.begin(), windows.end(),
                          [&](const DesktopWindow& w) {
                            return w.title == title && w.process == process;
                          });
    };
    ASSERT_TRUE(WaitFor([&] {
      windows = titles->TopLevelWindows();
      return find(c.program + " Error") != windows.end();
    })) << "no box appeared";
    EXPECT_TRUE(find(c.program + " Error")->dialog);
    ASSERT_NE(find(c.program + " - Job 1"), windows.end());
    EXPECT_FALSE(find(c.program + " - Job 1")->dialog);

    titles->CloseDialog(find(c.program + " Error")->id);
    if (c.exits) {
      ASSERT_TRUE(WaitUntilEnded(*launcher, process));
    } else {
      ASSERT_TRUE(WaitFor([&] {
        windows = titles->TopLevelWindows();
        return find(c.program + " Error") == windows.end();
      })) << "the box stayed";
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ASSERT_TRUE(launcher->IsRunning(process)) << "it did not stay open";
      launcher->End(process);
      ASSERT_TRUE(WaitUntilEnded(*launcher, process));
    }
    std::optional<ProcessEnd> end = launcher->EndOf(process);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, c.exits ? 0 : 128 + SIGKILL);
    EXPECT_EQ(end->crashed, !c.exits);
    EXPECT_THAT(FolderNames(dir.path()),
                UnorderedElementsAre("a.mpg", "b.mpg", "list.jobs",
                                     c.program + ".exe"));
  }
}

TEST_F(X11Desktop, TheEncoderRunsAtItsPriorityAndStopsWhileSuspended) {
  TempDir dir;
  OneJobEncoderFolder(dir);
  ScopedEnv job_ms("ZANTOR_STAND_IN_JOB_MS", "1500");
  ScopedEnv log("ZANTOR_STAND_IN_LOG", dir / "jobs.log");
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  const Launcher::ProcessId process = launcher->Start(
      dir / "VirtualDubMod.exe /s\"" + (dir / "list.jobs") + "\" /c /x /r",
      StartShow::kNormal, nullptr, StartPriority::kIdle);
  const pid_t pid = static_cast<pid_t>(process);
  ASSERT_TRUE(WaitFor([&] { return HoldsALine(dir / "jobs.log"); }));
  EXPECT_EQ(NiceValue(pid), 19);
  launcher->Suspend(process);
  ASSERT_TRUE(WaitFor([&] { return ProcessState(pid) == 'T'; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  // Stopped: its job, 1.5 s long, has not ended in 2 s.
  EXPECT_EQ(ProcessState(pid), 'T');
  EXPECT_EQ(ReadBytes(dir / "jobs.log").find("end "), std::string::npos);
  launcher->Resume(process);
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  EXPECT_EQ(launcher->EndOf(process)->status, 0);
  EXPECT_NE(ReadBytes(dir / "jobs.log").find("end Job 1"), std::string::npos);
}

TEST_F(X11Desktop, AnEncoderThatCrashesLeavesItsOutputUnfinished) {
  TempDir dir;
  OneJobEncoderFolder(dir);
  ScopedEnv crash("ZANTOR_STAND_IN_CRASH", "a.mpg");
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  const Launcher::ProcessId process = launcher->Start(
      dir / "VirtualDubMod.exe /s" + (dir / "list.jobs") + " /c /x /r");
  ASSERT_TRUE(WaitUntilEnded(*launcher, process));
  std::optional<ProcessEnd> end = launcher->EndOf(process);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 128 + SIGSEGV);
  EXPECT_TRUE(end->crashed);
  EXPECT_EQ(ReadBytes(dir / "a.avi"), tools::StandInAvi("frames", false));
}

// Watches a window on an X server of its own, ends the server and goes on
// asking; ends the process with 0 when every later call found nothing and
// standard error got the note once, else says what went wrong and ends it
// with 1.
[[noreturn]] void WatchUntilTheServerIsGone() {
  auto fail = [](const char* what) {
    std::fputs(what, stderr);
    std::_Exit(1);
  };
  auto server = std::make_unique<XvfbServer>();
  if (server->display().empty()) fail("Xvfb did not start\n");
  ::setenv("DISPLAY", server->display().c_str(), 1);
  Display* x = XOpenDisplay(nullptr);
  if (!x) fail("no connection to Xvfb\n");
  Window window =
      XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 9, 9, 0, 0, 0);
  XStoreName(x, window, "VirtualDubMod");
  XSync(x, False);
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  if (titles->TopLevelTitles() != std::vector<std::string>{"VirtualDubMod"})
    fail("the walk before the loss missed the window\n");

  // What goes to standard error from here on is kept apart; the server,
  // started before, keeps writing to the old one.
  TempDir dir;
  const int saved_error = ::dup(STDERR_FILENO);
  const int kept = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT, 0600);
  ::dup2(kept, STDERR_FILENO);
  server.reset();  // the connections of `x` and `titles` are lost with it
  bool found_nothing =
      titles->TopLevelTitles().empty() && titles->TopLevelWindows().empty();
  titles->CloseDialog(window);
  titles->Minimize(window);
  found_nothing = found_nothing && titles->TopLevelTitles().empty();
  titles.reset();
  ::dup2(saved_error, STDERR_FILENO);
  if (!found_nothing) fail("a call after the loss found windows\n");
  const std::string note = ReadBytes(dir / "stderr");
  if (note !=
      "the X server's connection is lost: windows are no longer watched\n") {
    fail(("standard error got: \"" + note + "\"\n").c_str());
  }
  std::_Exit(0);
}

TEST(LostXServerTest, LaterCallsFindNothingAndTheProgramGoesOn) {
  // A process of its own, started afresh: where Xlib ends the program on
  // the loss, only that process ends.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WatchUntilTheServerIsGone(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// Sounds

// libcanberra over an ALSA device that swallows every sound, so playing
// succeeds on a machine without a sound card.
class SilentSoundDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    WriteBytes(*folder_ / "alsa.conf", "pcm.!default { type null }\n");
    // Sixteen-bit mono PCM at 8000 Hz, a tenth of a second of silence.
    std::string wav = "RIFF";
    auto le32 = [&wav](uint32_t v) {
      for (int k = 0; k < 4; ++k)
        wav += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    auto le16 = [&wav](uint16_t v) {
      wav += static_cast<char>(v & 0xff);
      wav += static_cast<char>(v >> 8);
    };
    const uint32_t data_bytes = 1600;
    le32(36 + data_bytes);
    wav += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    wav += "data";
    le32(data_bytes);
    wav += std::string(data_bytes, '\0');
    WriteBytes(*folder_ / "end.wav", wav);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    alsa_ = std::make_unique<ScopedEnv>(
        "ALSA_CONFIG_PATH",
        "/usr/share/alsa/alsa.conf:" + (*folder_ / "alsa.conf"));
  }

  static TempDir* folder_;
  std::unique_ptr<ScopedEnv> alsa_;
};

TempDir* SilentSoundDevice::folder_ = nullptr;

TEST_F(SilentSoundDevice, PlaysTheFileWhereItCanElseTheDefaultSound) {
  struct Case {
    std::string path;
    SoundOutcome outcome;
  };
  const Case cases[] = {
      {*folder_ / "end.wav", SoundOutcome::kFile},
      {*folder_ / "missing.wav", SoundOutcome::kDefaultSound},
      // `endwav` missing: the program folder alone.
      {folder_->path(), SoundOutcome::kDefaultSound},
      {*folder_ / "alsa.conf", SoundOutcome::kDefaultSound},
      {"", SoundOutcome::kDefaultSound},
  };
  CanberraSoundPlayer player;
  EXPECT_EQ(player.last_outcome(), SoundOutcome::kNothingYet);
  for (const Case& c : cases) {
    player.PlayAsync(c.path);
    EXPECT_EQ(player.last_outcome(), c.outcome) << c.path;
  }
}

}  // namespace
}  // namespace zantor

#endif  // _WIN32
