// The Win32 backend of the OS services, on the real Win32 API (under Wine
// on Linux): the program's own path, starting programs, the desktop's
// window titles and the sound.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bregexp.h"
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
using ::testing::Not;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::WaitUntil;
using testing::Win;
using testing::WriteBytes;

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
    testing::CopyByAnsiNames(testing::BuildTreePath(ZANTOR_STAND_IN_ENCODER),
                             encoder_dir + "\\VirtualDubMod.exe");
    WriteBytes(input, "frames");
    // The test's name as the job's: the titles of encoders of tests that
    // run beside this one differ.
    std::string job_template = testing::kEncoderTemplate;
    job_template.replace(job_template.find("Job %cnt%"), 3, TestName());
    WriteBytes(job_dir + "t.job", job_template);
    JobListInputs inputs;
    inputs.template_name = "t.job";
    inputs.input_paths = {input};
    inputs.output_dir = Win(dir / "");
    inputs.output_dir.pop_back();
    inputs.prefix = "out";
    MakeJobList(job_list, job_dir, inputs, regexp);
  }

  static std::string TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  /// The lines that the stand-in wrote to its log.
  std::vector<std::string> LogLines() const {
    if (!testing::Exists(log)) return {};
    return testing::Lines(ReadBytes(log), "\r\n");
  }

  TBRegExp regexp;
  const std::string encoder_dir = Win(dir / "encoder folder");
  const std::string job_dir = Win(dir / "");
  const std::string job_list = Win(dir / "work list.jobs");
  const std::string input = Win(dir / "a.mpg");
  const std::string output = Win(dir / "out1.avi");
  const std::string log = Win(dir / "encoder.log");
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
};

// The command line goes to the program as given: quoted or, as WinExec
// takes it, unquoted with a blank in the program's path. Wine alone puts
// quotes around such a program path before it hands the line on (Windows
// hands it on untouched); the arguments arrive unchanged on both.
TEST_F(LauncherTest, StartsTheCommandLineAsItStands) {
  ScopedEnv logging("ZANTOR_STAND_IN_LOG", log);
  const std::string program = encoder_dir + "\\VirtualDubMod.exe";
  const std::string arguments = " /s\"" + job_list + "\" /c /x /r";
  const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                   "wine_get_version") != nullptr;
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
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u) << "the encoder did not run its job";
    EXPECT_EQ(lines[0], c.received);
    EXPECT_EQ(lines[1], "done " + input + " -> " + output);
    EXPECT_EQ(ReadBytes(output), tools::StandInAvi("frames"));
  }
}

// While the started program works, its process runs and its window is a
// top-level window of the desktop; when it has ended, neither is left.
TEST_F(LauncherTest, IsRunningAndTheWindowFollowTheProgram) {
  ScopedEnv open_later("ZANTOR_STAND_IN_OPEN_MS", "1000");
  ScopedEnv slow_job("ZANTOR_STAND_IN_JOB_MS", "1500");
  const std::string title = "VirtualDubMod - " + TestName() + " 1";
  std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  ASSERT_THAT(titles->TopLevelTitles(), Not(Contains(title)));

  Launcher::ProcessId process = launcher->Start(
      "\"" + encoder_dir + "\\VirtualDubMod.exe\" /s\"" + job_list + "\"");
  EXPECT_TRUE(launcher->IsRunning(process))
      << "it waits a second before its window";
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::vector<std::string> now = titles->TopLevelTitles();
        return std::find(now.begin(), now.end(), title) != now.end();
      },
      30000))
      << "the encoder's window never showed";
  ASSERT_TRUE(WaitUntil([&] { return !launcher->IsRunning(process); }, 60000));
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

  void Make(const std::string& title, bool shown) {
    HWND window = CreateWindowExA(0, "ZantorTitleTest", title.c_str(),
                                  WS_OVERLAPPEDWINDOW, 0, 0, 200, 50, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    if (shown) ShowWindow(window, SW_SHOW);
    windows_.push_back(window);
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
