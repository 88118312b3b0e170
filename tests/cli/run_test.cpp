// zantor-cli run: its steps and loop with fakes for the OS, then the real
// program with the stand-in encoder.

#include "cli/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/string_list.h"
#include "core/encoder_command.h"
#include "core/encoder_settings.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/run_log.h"
#include "core/run_watch.h"
#include "tests/support/encoder_template.h"
#include "tests/support/fake_os.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using testing::FakeLauncher;
using testing::FakeWindowTitles;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::RecordingSound;

// A program folder "app/" whose settings name the encoder folder /vdm and
// the sound end.wav, a template folder beside it, an output folder, and
// fakes for the OS: an encoder that has ended at the first tick unless a
// test lets it work for more, and that makes what `encode` writes (nothing
// unless a test says) while the run waits for its first tick.
class RunEncoderTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app_dir);
    std::filesystem::create_directories(job_dir);
    std::filesystem::create_directories(out_dir);
    testing::WriteBytes(job_dir + "t.job", "in=%openfile1% #%cnt%\r\n");
    settings.SetText("vdmdir=/vdm\r\nendwav=end.wav\r\n");
    inputs.template_name = "t.job";
    inputs.output_dir = out_dir;
    inputs.input_paths = {"/cap/a.mpg"};
    launcher.ticks_until_end = 0;
  }

  int Run(int encoders = 1, int interval_ms = kPollIntervalMs) {
    EncoderSettings encoder =
        ReadEncoderSettings(settings, kBuildHost, dir / "wine");
    encoder.encoders = encoders;
    return cli::RunEncoder(inputs, Locations{app_dir, job_dir}, settings,
                           encoder, interval_ms, services, io);
  }

  // The output of job `number` as the job list names it.
  std::string Output(int number) const {
    return out_dir + "\\" + std::to_string(number) + ".avi";
  }
  // A finished output and its size.
  static std::string Avi() { return tools::AviFileBytes({}); }
  static std::string AviSize() { return std::to_string(Avi().size()); }
  // The file the encoder writes for it.
  std::string OutputFile(int number) const {
    return out_dir + "/" + std::to_string(number) + ".avi";
  }

  const std::string app_dir = dir / "app/";
  const std::string job_dir = dir / "job/";
  const std::string out_dir = dir / "out";
  // The command line that starts the encoder on job `number`'s own list.
  std::string CommandLine(int number) const {
    return PartCommandLine("/vdm",
                           app_dir + "temp-jobs" + kPathDelim + "job-" +
                               std::to_string(number) + ".jobs",
                           kBuildHost);
  }
  const std::string kCommandLine = CommandLine(1);
  JobListInputs inputs;
  TStringList settings;
  FakeLauncher launcher;
  FakeWindowTitles titles;
  RecordingSound sound;
  std::vector<int> waits;
  std::function<void()> encode = [] {};
  cli::RunServices services{launcher, titles, sound,
                            [this](int ms) {
                              if (waits.empty()) encode();
                              waits.push_back(ms);
                            },
                            false};
  std::istringstream in;
  std::ostringstream out, err;
  cli::Io io{in, out, err};
};

TEST_F(RunEncoderTest,
       PrintsTheCommandLineAWaitPerBusyTickThenCompleteAndPlays) {
  launcher.ticks_until_end = 2;
  encode = [this] { testing::WriteBytes(OutputFile(1), Avi()); };
  EXPECT_EQ(Run(), cli::kExitOk);
  EXPECT_EQ(testing::ReadBytes(app_dir + "temp.jobs"),
            "// $numjobs 1\r\nin=/cap/a.mpg #1\r\n\r\n// $done\r\n");
  EXPECT_THAT(launcher.started, ElementsAre(kCommandLine));
  EXPECT_EQ(out.str(), kCommandLine + "\nwait.\nwait.\ncomplete.\n1\tmade\t" +
                           Output(1) + "\t" + AviSize() +
                           "\n1 of 1 outputs made\n");
  EXPECT_THAT(waits,
              ElementsAre(kPollIntervalMs, kPollIntervalMs, kPollIntervalMs));
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(RunEncoderTest, AnEncoderGoneAtTheFirstTickIsComplete) {
  EXPECT_EQ(Run(), cli::kExitOutputMissing);
  EXPECT_EQ(out.str(), kCommandLine + "\ncomplete.\n1\tmissing\t" + Output(1) +
                           "\t-\n0 of 1 outputs made\n");
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
}

// Each job's encoder works for a tick and writes its output: each job's
// line comes at the tick its encoder ended, with the next job's start; the
// progress line is drawn anew at every tick on the error stream, and wiped
// at the end.
TEST_F(RunEncoderTest, PrintsEachJobsLineWhenItsEncoderEnds) {
  inputs.input_paths = {"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"};
  launcher.ticks_until_end = 1;
  services.progress_line = true;
  services.wait = [this](int) {
    // The job at work is the last one started.
    const int job = static_cast<int>(launcher.started.size());
    testing::WriteBytes(OutputFile(job), job == 2 ? "" : Avi());
    waits.push_back(job);
  };
  EXPECT_EQ(Run(), cli::kExitOutputMissing);
  const std::string empty_avi = "\t0\n";
  EXPECT_EQ(out.str(), CommandLine(1) + "\nwait.\nwait.\n1\tmade\t" +
                           Output(1) + "\t" + AviSize() + "\n" +
                           CommandLine(2) + "\nwait.\nwait.\n2\tincomplete\t" +
                           Output(2) + empty_avi + CommandLine(3) +
                           "\nwait.\ncomplete.\n3\tmade\t" + Output(3) + "\t" +
                           AviSize() + "\n2 of 3 outputs made\n");
  EXPECT_EQ(err.str(),
            "\r\x1b[K0/3 jobs, 0 made\r\x1b[K1/3 jobs, 1 made"
            "\r\x1b[K1/3 jobs, 1 made\r\x1b[K2/3 jobs, 1 made"
            "\r\x1b[K2/3 jobs, 1 made\r\x1b[K");
}

TEST_F(RunEncoderTest, DrawsNoProgressLineWhereTheErrorsGoToAFile) {
  launcher.ticks_until_end = 2;
  EXPECT_EQ(Run(), cli::kExitOutputMissing);
  EXPECT_EQ(err.str(), "");
}

// An encoder that ends with status 0 leaves its job as its output is.
TEST_F(RunEncoderTest, ReportsEveryJobsOutputAndFailsWhenOneIsMissing) {
  inputs.input_paths = {"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg", "/cap/d.mpg"};
  inputs.start_number = "7";
  // Left over from an earlier run, an hour old.
  testing::WriteBytes(OutputFile(10), "old frames");
  std::filesystem::last_write_time(
      OutputFile(10),
      std::filesystem::last_write_time(OutputFile(10)) - std::chrono::hours(1));
  encode = [this] {
    testing::WriteBytes(OutputFile(7), Avi());
    // What a killed encoder leaves.
    testing::WriteBytes(OutputFile(8), tools::StandInAvi("", false));
  };
  EXPECT_EQ(Run(), cli::kExitOutputMissing);
  ASSERT_EQ(launcher.started.size(), 4u);
  // The job numbers padded to the widest.
  EXPECT_THAT(launcher.started[0], ::testing::EndsWith("job-07.jobs"));
  EXPECT_EQ(out.str(), launcher.started[0] + "\nwait.\n7\tmade\t" + Output(7) +
                           "\t" + AviSize() + "\n" + launcher.started[1] +
                           "\nwait.\n8\tincomplete\t" + Output(8) + "\t" +
                           std::to_string(tools::StandInAvi("", false).size()) +
                           "\n" + launcher.started[2] +
                           "\nwait.\n9\tmissing\t" + Output(9) + "\t-\n" +
                           launcher.started[3] + "\ncomplete.\n10\tmissing\t" +
                           Output(10) + "\t10\n" + "1 of 4 outputs made\n");
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
}

// With several encoders a later job may end first: the lines keep the job
// order.
TEST_F(RunEncoderTest, PrintsTheJobsInJobOrderWithSeveralEncoders) {
  inputs.input_paths = {"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"};
  launcher.ticks_until_end.reset();
  services.wait = [&](int) {
    waits.push_back(0);
    if (waits.size() == 1)
      launcher.running[FakeLauncher::kFirstProcess + 1] = false;
    if (waits.size() == 3)
      launcher.running[FakeLauncher::kFirstProcess] = false;
    if (waits.size() == 5)
      launcher.running[FakeLauncher::kFirstProcess + 2] = false;
  };
  EXPECT_EQ(Run(2), cli::kExitOutputMissing);
  std::vector<std::string> jobs;
  for (const std::string& line : testing::Lines(out.str())) {
    if (line.find('\t') != std::string::npos) jobs.push_back(line.substr(0, 1));
  }
  EXPECT_THAT(jobs, ElementsAre("1", "2", "3")) << out.str();
}

TEST_F(RunEncoderTest, AStartThatFailsIsReportedAndNothingIsWatched) {
  launcher.start_failure = "/vdm/VirtualDubMod.exe: not found";
  EXPECT_EQ(Run(), cli::kExitFailed);
  EXPECT_EQ(err.str(), "Cannot start \"" + kCommandLine +
                           "\": /vdm/VirtualDubMod.exe: not found\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(waits, IsEmpty());
  EXPECT_THAT(sound.played, IsEmpty());
  EXPECT_TRUE(testing::Exists(app_dir + "temp.jobs"));
}

// A failed job's line carries the reason after the size, on one line.
TEST(PrintOutcomeTest, AFailedJobsLineEndsWithItsReason) {
  struct Case {
    JobOutcome outcome;
    const char* line;
  };
  const Case cases[] = {
      {{{3, "a.mpg", "D:\\o\\3.avi"}, OutputState::kMade, 4096, {}},
       "3\tmade\tD:\\o\\3.avi\t4096\n"},
      {{{4, "b.mpg", "D:\\o\\4.avi"},
        OutputState::kFailed,
        std::nullopt,
        "Cannot open file \"b.mpg\":\r\nno such file"},
       "4\tfailed\tD:\\o\\4.avi\t-\tCannot open file \"b.mpg\":  no such "
       "file\n"},
      {{{5, "c.mpg", "D:\\o\\5.avi"}, OutputState::kFailed, 10, "stopped"},
       "5\tfailed\tD:\\o\\5.avi\t10\tstopped\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream line;
    cli::PrintOutcome(c.outcome, line);
    EXPECT_EQ(line.str(), c.line);
  }
}

// Several encoders: a job waiting for one starts as soon as one has ended,
// between two ticks; the first Ctrl-C starts no further job, the second
// ends the encoders at work.
TEST_F(RunEncoderTest, SeveralEncodersAndTheTwoStepsOfCtrlC) {
  inputs.input_paths = {"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg", "/cap/d.mpg"};
  launcher.ticks_until_end.reset();
  int interrupts = 0;
  services.interrupts = [&interrupts] { return interrupts; };
  services.wait = [&](int ms) {
    waits.push_back(ms);
    // The first encoder ends after the first wait; the user presses Ctrl-C
    // in the second tick and again in the third.
    if (waits.size() == 1) {
      testing::WriteBytes(OutputFile(1), Avi());
      launcher.running[FakeLauncher::kFirstProcess] = false;
    }
    if (waits.size() == 20) interrupts = 1;
    if (waits.size() == 40) interrupts = 2;
  };
  EXPECT_EQ(Run(2, 250), cli::kExitOutputMissing);
  // Looks at the processes every 20 ms, a full look every 250 ms.
  EXPECT_EQ(waits.front(), zantor::kPollIntervalMs);
  ASSERT_EQ(launcher.started.size(), 3u);
  const std::vector<std::string> lines = testing::Lines(out.str());
  ASSERT_GE(lines.size(), 5u) << out.str();
  EXPECT_EQ(lines[0], launcher.started[0]);
  EXPECT_EQ(lines[1], launcher.started[1]);
  // Job 1's line and the third start come at once, before the first tick's
  // "wait.".
  EXPECT_EQ(lines[2], "1\tmade\t" + Output(1) + "\t" + AviSize());
  EXPECT_EQ(lines[3], launcher.started[2]);
  EXPECT_EQ(lines[4], "wait.");
  EXPECT_THAT(launcher.ended, ElementsAre(FakeLauncher::kFirstProcess + 1,
                                          FakeLauncher::kFirstProcess + 2));
  EXPECT_THAT(out.str(),
              HasSubstr("2\tfailed\t" + Output(2) + "\t-\tstopped\n"));
  EXPECT_THAT(out.str(),
              HasSubstr("3\tfailed\t" + Output(3) + "\t-\tstopped\n"));
  EXPECT_THAT(out.str(), HasSubstr("4\tmissing\t" + Output(4) + "\t-\n"));
  EXPECT_THAT(out.str(), HasSubstr("\n1 of 4 outputs made\n"));
  EXPECT_EQ(err.str(),
            "stopping: no further job starts; Ctrl-C again ends the encoders "
            "at work\nstopping: the encoders at work are ended\n");
}

TEST_F(RunEncoderTest, AJobListThatFailsRaisesBeforeAnyStart) {
  inputs.template_name = "gone.job";
  EXPECT_THROW(Run(), EFOpenError);
  EXPECT_THAT(launcher.started, IsEmpty());
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(sound.played, IsEmpty());
}

// The system is kept awake from the first start until the last encoder has
// ended, where the settings ask; a refusal is one note and the Run goes on.
// The log follows the Run.
TEST_F(RunEncoderTest, KeepsTheSystemAwakeForTheRunAndWritesItsLog) {
  struct Case {
    const char* what;
    bool keep_awake;
    std::optional<std::string> refusal;
    std::vector<std::string> calls;
    std::string err;
  };
  const Case cases[] = {
      {"kept awake",
       true,
       std::nullopt,
       {"KeepAwake zantor is running a batch of 1 job", "released"},
       ""},
      {"keepawake=0", false, std::nullopt, {}, ""},
      {"no logind",
       true,
       "Could not keep the system awake: no bus",
       {},
       "note: Could not keep the system awake: no bus; the Run goes on, and "
       "the system may sleep\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakePowerRequests power;
    power.refusal = c.refusal;
    services.power = &power;
    services.log_folder = dir / "logs/";
    settings.SetText(std::string("vdmdir=/vdm\r\nendwav=end.wav\r\n") +
                     (c.keep_awake ? "" : "keepawake=0\r\n"));
    launcher.ticks_until_end = 1;
    // Held while the encoder works.
    std::vector<std::string> calls_at_work;
    encode = [&] { calls_at_work = power.calls; };
    waits.clear();
    out.str("");
    err.str("");
    EXPECT_EQ(Run(), cli::kExitOutputMissing);
    EXPECT_EQ(power.calls, c.calls);
    if (!c.calls.empty()) {
      EXPECT_THAT(calls_at_work, ElementsAre(c.calls[0]));
    }
    EXPECT_EQ(err.str(), c.err);
    const std::string log = LastRunLog(dir / "logs/");
    ASSERT_FALSE(log.empty());
    EXPECT_THAT(testing::ReadBytes(log),
                HasSubstr("1\tmissing\t" + Output(1) + "\t-\tbegan "));
    std::filesystem::remove_all(dir / "logs");
  }
}

#ifndef _WIN32

using testing::Exists;
using testing::kEncoderTemplate;
using testing::Lines;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::SilentSoundDevice;
using testing::WriteBytes;
using tools::StandInAvi;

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
    return RunProgram(app_dir + "zantor-cli", args, {}, {},
                      {"DISPLAY=", "ZANTOR_STAND_IN_JOB_MS=300",
                       SilentSoundDevice(dir.path())});
  }

  std::string CommandLineFor(const std::string& vdmdir, int job = 1) {
    return PartCommandLine(vdmdir,
                           app_dir + "temp-jobs" + kPathDelim + "job-" +
                               std::to_string(job) + ".jobs",
                           EncoderHost::kWine);
  }

  const std::string app_dir = dir / "app dir/";
};

TEST_F(RunCliTest,
       RunsTheEncoderOnTheWorkFileBesideTheProgramAndWaitsForItsEnd) {
  ProgramResult result = Run({"-t", "t.job", "-d", dir / "out", "-p", "ep",
                              dir / "a.mpg", dir / "b.mpg"});
  ASSERT_EQ(result.status, 0) << result.err;

  std::string command_line = CommandLineFor(dir / "vdm dir");
  EXPECT_EQ(
      command_line,
      "\"" + (dir / "vdm dir\\VirtualDubMod.exe") + "\" /x /s\"" +
          EncoderPath(app_dir + "temp-jobs/job-1.jobs", EncoderHost::kWine) +
          "\"");
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 5u) << result.out;
  EXPECT_EQ(lines.front(), command_line);
  EXPECT_THAT(lines, ::testing::Contains(CommandLineFor(dir / "vdm dir", 2)));
  // "wait." at every tick, then "complete."; each job's line as soon as
  // the job is settled (the first one's once the second output appeared),
  // and last the count.
  std::vector<std::string> ticks, outcome;
  for (size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].find("VirtualDubMod.exe") != std::string::npos) continue;
    const bool outcome_line =
        lines[k].find('\t') != std::string::npos || k + 1 == lines.size();
    (outcome_line ? outcome : ticks).push_back(lines[k]);
  }
  EXPECT_EQ(outcome, (std::vector<std::string>{
                         "1\tmade\t" + (dir / "out\\ep1.avi") + "\t" +
                             std::to_string(StandInAvi("first input").size()),
                         "2\tmade\t" + (dir / "out\\ep2.avi") + "\t" +
                             std::to_string(StandInAvi("second input").size()),
                         "2 of 2 outputs made"}));
  ASSERT_FALSE(ticks.empty()) << result.out;
  EXPECT_EQ(ticks.back(), "complete.") << result.out;
  ticks.pop_back();
  EXPECT_THAT(ticks, ::testing::Each("wait.")) << result.out;

  EXPECT_EQ(ReadBytes(dir / "out/ep1.avi"), StandInAvi("first input"));
  EXPECT_EQ(ReadBytes(dir / "out/ep2.avi"), StandInAvi("second input"));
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
  EXPECT_EQ(ReadBytes(dir / "out/u1.avi"), StandInAvi("first input"));
}

// Outputs beside their inputs: the folders under %inputdir% are made before
// the encoder starts, which makes none.
TEST_F(RunCliTest, AFolderOfInputsPutsEachOutputBesideItsInput) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "season/two");
  fs::rename(dir / "a.mpg", dir / "season/ep1.mpg");
  fs::rename(dir / "b.mpg", dir / "season/two/ep2.mpg");
  ProgramResult result = Run(
      {"-t", "t.job", "-d", "%inputdir%\\encoded", "-p", "x", dir / "season"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadBytes(dir / "season/encoded/x1.avi"),
            StandInAvi("first input"));
  EXPECT_EQ(ReadBytes(dir / "season/two/encoded/x2.avi"),
            StandInAvi("second input"));
  // The job's line, wherever it settled, names the output as the encoder
  // does.
  EXPECT_THAT(Lines(result.out),
              ::testing::Contains(
                  "1\tmade\t" + (dir / "season\\encoded\\x1.avi") + "\t" +
                  std::to_string(StandInAvi("first input").size())));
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
