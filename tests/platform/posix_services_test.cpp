// The POSIX and X11 backend of the OS services, against the real system:
// programs really started, a private X server, libcanberra over a silent
// ALSA device.
#ifndef _WIN32

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os.h"
#include "platform/posix/canberra_sound_player.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in
// the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zantor {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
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

// The state letter of /proc/<pid>/stat ('Z' for a zombie), or 0 when gone.
char ProcessState(pid_t pid) {
  std::string stat;
  try {
    stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  } catch (...) {
    return 0;
  }
  size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size()
             ? 0
             : stat[close + 2];
}

bool WaitFor(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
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
