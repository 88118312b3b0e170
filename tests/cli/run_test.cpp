// zantor-cli run: its steps and loop with fakes for the OS, then the real
// program with the stand-in encoder.

#include "cli/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/string_list.h"
#include "core/encoder_command.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// An encoder that works for a given number of ticks.
class FakeLauncher : public Launcher {
 public:
  ProcessId Start(const std::string& command_line) override {
    if (!failure.empty())
      throw EStartError("Cannot start \"" + command_line + "\": " + failure);
    started.push_back(command_line);
    return 7;
  }
  bool IsRunning(ProcessId) override { return busy_ticks-- > 0; }

  std::string failure;
  int busy_ticks = 0;
  std::vector<std::string> started;
};

class NoTitles : public WindowTitles {
 public:
  std::vector<std::string> TopLevelTitles() override { return {}; }
};

class RecordingSound : public SoundPlayer {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

// A program folder "app/" whose settings name the encoder folder /vdm and
// the sound end.wav, a template folder beside it, and fakes for the OS.
class RunEncoderTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app_dir);
    std::filesystem::create_directories(job_dir);
    testing::WriteBytes(job_dir + "t.job", "in=%openfile1% #%cnt%\r\n");
    settings.SetText("vdmdir=/vdm\r\nendwav=end.wav\r\n");
    inputs.template_name = "t.job";
    inputs.output_dir = "/out";
    inputs.input_paths = {"/cap/a.mpg"};
  }

  int Run() {
    return cli::RunEncoder(inputs, Locations{app_dir, job_dir}, settings,
                           EncoderHost::kWine, 250, services, io);
  }

  const std::string app_dir = dir / "app/";
  const std::string job_dir = dir / "job/";
  const std::string kCommandLine =
      EncoderCommandLine("/vdm", app_dir + "temp.jobs", EncoderHost::kWine);
  JobListInputs inputs;
  TStringList settings;
  FakeLauncher launcher;
  NoTitles titles;
  RecordingSound sound;
  std::vector<int> waits;
  cli::RunServices services{launcher, titles, sound,
                            [this](int ms) { waits.push_back(ms); }};
  std::istringstream in;
  std::ostringstream out, err;
  cli::Io io{in, out, err};
};

TEST_F(RunEncoderTest,
       PrintsTheCommandLineAWaitPerBusyTickThenCompleteAndPlays) {
  launcher.busy_ticks = 2;
  EXPECT_EQ(Run(), cli::kExitOk);
  EXPECT_EQ(testing::ReadBytes(app_dir + "temp.jobs"),
            "// $numjobs 1\r\nin=/cap/a.mpg #1\r\n\r\n// $done\r\n");
  EXPECT_THAT(launcher.started, ElementsAre(kCommandLine));
  EXPECT_EQ(out.str(), kCommandLine + "\nwait.\nwait.\ncomplete.\n");
  EXPECT_THAT(waits, ElementsAre(250, 250, 250));
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(RunEncoderTest, AnEncoderGoneAtTheFirstTickIsComplete) {
  EXPECT_EQ(Run(), cli::kExitOk);
  EXPECT_EQ(out.str(), kCommandLine + "\ncomplete.\n");
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
}

TEST_F(RunEncoderTest, AStartThatFailsIsReportedAndNothingIsWatched) {
  launcher.failure = "/vdm/VirtualDubMod.exe: not found";
  EXPECT_EQ(Run(), cli::kExitFailed);
  EXPECT_EQ(err.str(), "Cannot start \"" + kCommandLine +
                           "\": /vdm/VirtualDubMod.exe: not found\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(waits, IsEmpty());
  EXPECT_THAT(sound.played, IsEmpty());
  EXPECT_TRUE(testing::Exists(app_dir + "temp.jobs"));
}

TEST_F(RunEncoderTest, AJobListThatFailsRaisesBeforeAnyStart) {
  inputs.template_name = "gone.job";
  EXPECT_THROW(Run(), EFOpenError);
  EXPECT_THAT(launcher.started, IsEmpty());
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(sound.played, IsEmpty());
}

#ifndef _WIN32

using testing::Exists;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::WriteBytes;

// A template in the encoder's own job format: the stand-in encoder copies
// the file that the script opens to the file that it saves.
constexpr char kEncoderTemplate[] =
    "// $job \"Job %cnt%\"\r\n"
    "// $input \"%openfile1%\"\r\n"
    "// $output \"%savefile1%\"\r\n"
    "// $state 0\r\n"
    "// $script\r\n"
    "\r\n"
    "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
    "VirtualDub.SaveAVI(\"%savefile2%\");\r\n"
    "VirtualDub.Close();\r\n"
    "\r\n"
    "// $endjob\r\n";

// A program folder with blanks in its path and in the encoder's, holding a
// copy of zantor-cli, its settings and a template; the stand-in encoder
// installed as "VirtualDubMod.exe".
class RunCliTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(app_dir + "job");
    fs::create_directories(dir / "vdm dir");
    fs::create_directories(dir / "out");
    fs::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
    fs::copy_file(ZANTOR_STAND_IN_ENCODER, dir / "vdm dir/VirtualDubMod.exe");
    WriteSettings(dir / "vdm dir");
    WriteBytes(app_dir + "job/t.job", kEncoderTemplate);
    WriteBytes(dir / "a.mpg", "first input");
    WriteBytes(dir / "b.mpg", "second input");
    WriteBytes(dir / "alsa.conf", "pcm.!default { type null }\n");
  }

  void WriteSettings(const std::string& vdmdir) {
    WriteBytes(app_dir + "zantor.ini",
               "vdmdir=" + vdmdir + "\r\nendwav=end.wav\r\n");
  }

  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"run", "--interval-ms", "100"});
    // No X display: the watch follows the encoder's process alone. A
    // silent sound device keeps ALSA from complaining about the missing
    // sound card.
    return RunProgram(
        app_dir + "zantor-cli", args, {}, {},
        {"DISPLAY=", "ZANTOR_STAND_IN_JOB_MS=300",
         "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + (dir / "alsa.conf")});
  }

  std::string CommandLineFor(const std::string& vdmdir) {
    return EncoderCommandLine(vdmdir, app_dir + "temp.jobs",
                              EncoderHost::kWine);
  }

  const std::string app_dir = dir / "app dir/";
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST_F(RunCliTest,
       RunsTheEncoderOnTheWorkFileBesideTheProgramAndWaitsForItsEnd) {
  ProgramResult result = Run({"-t", "t.job", "-d", dir / "out", "-p", "ep",
                              dir / "a.mpg", dir / "b.mpg"});
  ASSERT_EQ(result.status, 0) << result.err;

  std::string command_line = CommandLineFor(dir / "vdm dir");
  EXPECT_EQ(command_line,
            "\"" + (dir / "vdm dir\\VirtualDubMod.exe") + "\" /s\"" +
                EncoderPath(app_dir + "temp.jobs", EncoderHost::kWine) +
                "\" /c /x /r");
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines.front(), command_line);
  EXPECT_EQ(lines.back(), "complete.");
  for (size_t k = 1; k + 1 < lines.size(); ++k)
    EXPECT_EQ(lines[k], "wait.") << result.out;

  EXPECT_EQ(ReadBytes(dir / "out/ep1.avi"), "first input");
  EXPECT_EQ(ReadBytes(dir / "out/ep2.avi"), "second input");
  EXPECT_EQ(ReadBytes(app_dir + "temp.jobs")
                .rfind("// $numjobs 2\r\n// $job \"Job 1\"\r\n", 0),
            0u);
}

// --jobdir names the template folder; the work file and the settings stay
// beside the program.
TEST_F(RunCliTest, TakesTheTemplateFromTheJobFolderGiven) {
  std::filesystem::create_directories(dir / "other jobs");
  WriteBytes(dir / "other jobs/u.job", kEncoderTemplate);
  ProgramResult result = Run({"--jobdir", dir / "other jobs", "-t", "u.job",
                              "-d", dir / "out", "-p", "u", dir / "a.mpg"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), CommandLineFor(dir / "vdm dir"));
  EXPECT_EQ(ReadBytes(dir / "out/u1.avi"), "first input");
}

TEST_F(RunCliTest, AnEncoderThatCannotBeStartedFailsWithTheReason) {
  WriteSettings(dir / "nowhere");
  ProgramResult result = Run({"-t", "t.job", "-d", dir / "out", dir / "a.mpg"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Cannot start \"" +
                                    CommandLineFor(dir / "nowhere") + "\""));
  EXPECT_THAT(result.err,
              HasSubstr(dir / "nowhere/VirtualDubMod.exe: not found"));
  EXPECT_EQ(result.out, "");
  // The work file was written before the start.
  EXPECT_TRUE(Exists(app_dir + "temp.jobs"));
}

TEST_F(RunCliTest, ChecksAndSettingsComeBeforeAnyStart) {
  ProgramResult no_files = Run({"-t", "t.job", "-d", dir / "out"});
  EXPECT_EQ(no_files.status, 2);
  EXPECT_EQ(no_files.err, "no files\n");
  EXPECT_FALSE(Exists(app_dir + "temp.jobs"));

  std::filesystem::remove(app_dir + "zantor.ini");
  ProgramResult no_settings =
      Run({"-t", "t.job", "-d", dir / "out", dir / "a.mpg"});
  EXPECT_EQ(no_settings.status, 1);
  EXPECT_THAT(no_settings.err, HasSubstr(app_dir + "zantor.ini"));
  EXPECT_THAT(no_settings.out, Not(HasSubstr("complete.")));
  EXPECT_FALSE(Exists(app_dir + "temp.jobs"));
  EXPECT_FALSE(Exists(dir / "out/1.avi"));
}

#endif  // _WIN32

}  // namespace
}  // namespace zantor
