// One Run with fakes for the OS: every job has an encoder start of its own,
// on a list cut from the work file, and that encoder's box, crash or end is
// the job's outcome, whatever its output looks like; several encoders at
// once; the two stops; the boxes and titles the watch reads.

#include "core/run_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/encoder_command.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using testing::FakeLauncher;
using testing::FakeWindowTitles;
using ::testing::IsEmpty;
using testing::ReadBytes;
using testing::WriteBytes;
using State = OutputState;

constexpr Launcher::ProcessId kFirst = FakeLauncher::kFirstProcess;

TEST(IsErrorBoxTest, ADialogWhoseTitleEndsAsAnErrorBoxTitle) {
  struct Case {
    const char* title;
    bool dialog;
    bool box;
    // A window of a program that the encoder started in its turn.
    bool started_in_turn = false;
    // On Windows: a dialog built as a message box.
    bool message_box = true;
  };
  const Case cases[] = {
      {"VirtualDub Error", true, true},
      {"VirtualDubMod Error", true, true},
      {"VirtualDub64 Error", true, true},
      {"Sylia script error", true, true},
      {"VirtualDub Internal Error", true, true},
      {"Program Error", true, true},
      // Only its error boxes, never a main window, whatever its name.
      {"VirtualDub Error", false, false},
      {"VirtualDub 1.5.4 - [error.avi] (dub in progress)", false, false},
      // The status window names the input: a word in it is no box.
      {"VirtualDub Status - [a.avi]", true, false},
      {"VirtualDubMod Status - [terror2.mpg]", true, false},
      {"VirtualDubMod Status - [Error]", true, false},
      {"VirtualDubMod Status - [x Error.mpg]", true, false},
      {"Error in codec settings", true, false},
      {"a script error", true, false},
      {"ERROR", true, false},
      {"Error", true, false},
      {" Error", true, false},
      {"", true, false},
      // A dialog of the encoder that is no message box (Windows tells).
      {"VirtualDubMod Error", true, false, false, false},
      // A helper's window counts only as Wine's crash dialog.
      {"Program Error", true, true, true},
      {"VirtualDubMod Error", true, false, true},
      {"Codec Error", true, false, true},
  };
  for (const Case& c : cases) {
    DesktopWindow window{
        1, kFirst, c.title, c.dialog, c.started_in_turn, c.message_box};
    EXPECT_EQ(IsErrorBox(window), c.box)
        << c.title << (c.dialog ? " (dialog)" : "")
        << (c.started_in_turn ? " (a helper's)" : "")
        << (c.message_box ? "" : " (no message box)");
  }
}

TEST(TitlePercentTest, ReadsTheMinimizedWindowsPercentage) {
  struct Case {
    const char* title;
    std::optional<int> percent;
  };
  const Case cases[] = {
      {"47% [a.mpg] - VirtualDub 1.5.4", 47},
      {"0% [b c.avi] - VirtualDubMod", 0},
      {"100% [x] - VirtualDub 1.10.4", 100},
      {"101% [x] - VirtualDub", std::nullopt},
      {"VirtualDub 1.5.4 - [a.mpg] (dub in progress)", std::nullopt},
      {"47%[a.mpg]", std::nullopt},
      {"% [a.mpg]", std::nullopt},
      {"1000% [a]", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitlePercent(c.title), c.percent) << c.title;
  }
}

// A template, a Run of `count` inputs numbered from `start_number` with
// outputs beside the test's folder, and fakes for the OS.
class RunSessionTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    WriteBytes(dir / "t.job", "in=%openfile1% #%cnt%\r\n");
    std::filesystem::create_directories(dir / "app");
    // Where Windows puts the outputs "<dir>out\<n>.avi"; elsewhere they
    // are files of the test's folder whose names hold a backslash.
    std::filesystem::create_directories(dir / "out");
    inputs.template_name = "t.job";
    inputs.output_dir = dir / "out";
    settings.vdmdir = "C:\\vdm";
    settings.title_word = "VirtualDubMod";
    settings.host = EncoderHost::kWindows;
  }

  std::vector<std::string> Start(size_t count, int encoders = 1,
                                 const char* start_number = "1") {
    std::vector<std::string_view> names;
    for (size_t k = 0; k < count; ++k) {
      paths.push_back("in" + std::to_string(k + 1) + ".mpg");
    }
    for (const std::string& path : paths) names.push_back(path);
    inputs.input_paths = PackedStrings(names.begin(), names.end());
    inputs.start_number = start_number;
    settings.encoders = encoders;
    session.emplace(launcher, desktop, settings, files);
    return session->Start(
        inputs, dir.path(), EncoderText::AsGiven(),
        std::chrono::system_clock::now() - std::chrono::seconds(5));
  }
  RunReport Tick(std::chrono::seconds later = std::chrono::seconds(0)) {
    return session->Tick(desktop.TopLevelWindows(), now + later);
  }
  // The encoder writes job `place`'s output, finished or not.
  void Write(size_t place, bool finished = true) {
    WriteBytes(session->record().jobs[place].output_name,
               tools::StandInAvi("", finished));
  }
  void End(Launcher::ProcessId process, ProcessEnd how = {}) {
    launcher.running[process] = false;
    launcher.ends[process] = how;
  }
  std::vector<std::string> States() const {
    std::vector<std::string> states;
    for (size_t k = 0; k < session->total(); ++k) {
      const std::optional<JobOutcome>& outcome = session->outcome(k);
      states.push_back(outcome ? std::string(OutputStateName(outcome->state))
                               : "-");
    }
    return states;
  }
  std::string Reason(size_t place) const {
    return session->outcome(place)->reason;
  }
  std::string Part(const std::string& name) const { return files.parts + name; }
  std::string PartLine(const std::string& name) const {
    return PartCommandLine("C:\\vdm", Part(name), EncoderHost::kWindows);
  }

  JobListInputs inputs;
  std::vector<std::string> paths;
  EncoderSettings settings;
  WorkFiles files = WorkFilesIn(dir / "app/");
  FakeLauncher launcher;
  FakeWindowTitles desktop;
  std::optional<RunSession> session;
  const RunSession::Clock::time_point now = RunSession::Clock::now();
};

TEST_F(RunSessionTest, EveryJobHasAnEncoderStartOfItsOwn) {
  const std::vector<std::string> started = Start(3, 1, "7");
  EXPECT_THAT(started, ElementsAre(PartLine("job-7.jobs")));
  EXPECT_THAT(launcher.shows, ElementsAre(StartShow::kNormal));
  // The whole list is written, for the encoder's own Job Control.
  EXPECT_EQ(ReadBytes(files.list),
            "// $numjobs 9\r\nin=in1.mpg #7\r\n\r\nin=in2.mpg #8\r\n\r\n"
            "in=in3.mpg #9\r\n\r\n// $done\r\n");
  EXPECT_EQ(ReadBytes(Part("job-7.jobs")),
            "// $numjobs 7\r\nin=in1.mpg #7\r\n\r\n// $done\r\n");
  RunReport report = session->Poll(now);
  EXPECT_TRUE(report.busy);
  EXPECT_THAT(report.working, ElementsAre(0));
  EXPECT_THAT(report.started, IsEmpty());
  Write(0);
  End(kFirst);
  report = session->Poll(now);
  EXPECT_THAT(report.settled, ElementsAre(0));
  EXPECT_THAT(report.started, ElementsAre(PartLine("job-8.jobs")));
  EXPECT_EQ(ReadBytes(Part("job-8.jobs")),
            "// $numjobs 8\r\nin=in2.mpg #8\r\n\r\n// $done\r\n");
  End(kFirst + 1);
  Write(2);
  report = session->Poll(now);
  End(kFirst + 2);
  report = session->Poll(now);
  EXPECT_FALSE(report.busy);
  // An encoder that ends well leaves its job as the output is.
  EXPECT_THAT(States(), ElementsAre("made", "missing", "made"));
  EXPECT_EQ(launcher.started.size(), 3u);
}

TEST_F(RunSessionTest, AnEncodersBoxOrCrashFailsItsJobWhateverItsOutput) {
  Start(4, 1, "7");
  // A failure inside the render: the output is closed as a valid, short
  // file, and the box tells.
  Write(0);
  desktop.windows = {{11, kFirst, "VirtualDubMod - [in1.mpg]", false},
                     {12, kFirst, "VirtualDubMod Error", true},
                     {13, kFirst + 9, "Other Error", true}};
  desktop.texts[12] = "Cannot write the frame.";
  RunReport report = Tick();
  // The box is answered; only the encoder's own box.
  EXPECT_THAT(desktop.closed, ElementsAre(12));
  EXPECT_TRUE(report.busy);
  EXPECT_THAT(report.working, IsEmpty());
  End(kFirst);
  report = Tick();
  EXPECT_THAT(report.settled, ElementsAre(0));
  EXPECT_EQ(Reason(0), "Cannot write the frame.");
  EXPECT_EQ(session->outcome(0)->job.number, 7);
  // The next job has its own start, not a guess from the outputs.
  EXPECT_THAT(report.started, ElementsAre(PartLine("job-08.jobs")));
  // A crash with a finished output, and a status other than 0.
  Write(1);
  End(kFirst + 1, ProcessEnd{139, true});
  report = session->Poll(now);
  Write(2);
  End(kFirst + 2, ProcessEnd{5, false});
  report = session->Poll(now);
  Write(3);
  End(kFirst + 3);
  report = session->Poll(now);
  EXPECT_FALSE(report.busy);
  EXPECT_THAT(States(), ElementsAre("failed", "failed", "failed", "made"));
  EXPECT_EQ(Reason(1), kEndedWithoutFinishing);
  EXPECT_EQ(Reason(2), kEndedWithoutFinishing);
}

TEST_F(RunSessionTest, TheStatusWindowAndOtherDialogsAreLeftAlone) {
  Start(1);
  desktop.windows = {
      {11, kFirst, "VirtualDubMod Status - [terror2.mpg]", true},
      {12, kFirst, "Xvid configuration", true},
      {13, kFirst, "VirtualDubMod - [terror2.mpg] (dub in progress)", false}};
  Tick();
  Tick(kBoxGrace + std::chrono::seconds(1));
  EXPECT_THAT(desktop.closed, IsEmpty());
  EXPECT_THAT(launcher.ended, IsEmpty());
  Write(0);
  End(kFirst);
  Tick(kBoxGrace + std::chrono::seconds(2));
  EXPECT_THAT(States(), ElementsAre("made"));
}

TEST_F(RunSessionTest, ATemplateChangedDuringTheRunChangesNoJob) {
  Start(3, 1);
  WriteBytes(dir / "t.job", "other=%openfile1%\r\n");
  End(kFirst);
  session->Poll(now);
  std::filesystem::remove(dir / "t.job");
  End(kFirst + 1);
  session->Poll(now);
  EXPECT_EQ(ReadBytes(Part("job-2.jobs")),
            "// $numjobs 2\r\nin=in2.mpg #2\r\n\r\n// $done\r\n");
  EXPECT_EQ(ReadBytes(Part("job-3.jobs")),
            "// $numjobs 3\r\nin=in3.mpg #3\r\n\r\n// $done\r\n");
  EXPECT_EQ(launcher.started.size(), 3u);
}

TEST_F(RunSessionTest, AnEncoderStillThereAfterItsBoxIsEnded) {
  Start(2);
  desktop.windows = {{12, kFirst, "VirtualDub Error", true}};
  Tick();
  // A successor that would stay open after its box: the box comes again.
  desktop.windows = {{14, kFirst, "VirtualDub Error", true}};
  Tick(kBoxGrace - std::chrono::seconds(1));
  EXPECT_THAT(desktop.closed, ElementsAre(12, 14));
  EXPECT_THAT(launcher.ended, IsEmpty());
  Tick(kBoxGrace);
  EXPECT_THAT(launcher.ended, ElementsAre(kFirst));
  Tick(kBoxGrace + std::chrono::seconds(3));
  // The title is the reason where the box's text cannot be read.
  EXPECT_THAT(States(), ElementsAre("failed", "-"));
  EXPECT_EQ(Reason(0), "VirtualDub Error");
  EXPECT_EQ(launcher.started.size(), 2u);
}

TEST_F(RunSessionTest, SeveralEncodersEachTakeOneJobOfItsOwnList) {
  const std::vector<std::string> started = Start(5, 3);
  EXPECT_THAT(started,
              ElementsAre(PartLine("job-1.jobs"), PartLine("job-2.jobs"),
                          PartLine("job-3.jobs")));
  EXPECT_THAT(launcher.shows,
              ElementsAre(StartShow::kMinimized, StartShow::kMinimized,
                          StartShow::kMinimized));
  // Each job alone, framed as a list is, byte for byte as in the whole list.
  EXPECT_EQ(ReadBytes(Part("job-2.jobs")),
            "// $numjobs 2\r\nin=in2.mpg #2\r\n\r\n// $done\r\n");
  EXPECT_THAT(ReadBytes(files.list),
              ::testing::HasSubstr("\r\nin=in2.mpg #2\r\n\r\n"));
  // The second ends first: its job settles then and the fourth job takes
  // its place at once, without waiting for a tick.
  Write(1);
  End(kFirst + 1);
  RunReport report = session->Poll(now);
  EXPECT_THAT(report.settled, ElementsAre(1));
  EXPECT_THAT(report.started, ElementsAre(PartLine("job-4.jobs")));
  EXPECT_THAT(report.working, ElementsAre(0, 2, 3));
  // Its main window is minimized once; a box fails the third job alone.
  desktop.windows = {{21, kFirst, "VirtualDubMod - Job 1", false},
                     {23, kFirst + 2, "VirtualDubMod Error", true}};
  report = Tick();
  EXPECT_THAT(desktop.minimized, ElementsAre(21));
  Tick();
  EXPECT_THAT(desktop.minimized, ElementsAre(21));
  End(kFirst + 2);
  report = session->Poll(now);
  EXPECT_THAT(report.started, ElementsAre(PartLine("job-5.jobs")));
  End(kFirst);
  End(kFirst + 3);
  Write(3);
  End(kFirst + 4);
  report = session->Poll(now);
  EXPECT_FALSE(report.busy);
  EXPECT_THAT(States(),
              ElementsAre("missing", "made", "failed", "made", "missing"));
  EXPECT_EQ(launcher.started.size(), 5u);
}

TEST_F(RunSessionTest, APercentageInAnEncodersTitleIsTheWorkingJobs) {
  Start(3, 2);
  desktop.windows = {{21, kFirst + 1, "60% [in2.mpg] - VirtualDubMod", false},
                     {22, kFirst, "35% [in1.mpg] - VirtualDubMod", false}};
  RunReport report = Tick();
  EXPECT_THAT(report.working, ElementsAre(0, 1));
  EXPECT_EQ(report.percent, 35);
  desktop.windows = {{21, kFirst + 1, "80% [in2.mpg] - VirtualDubMod", false}};
  End(kFirst);
  report = Tick();
  EXPECT_THAT(report.working, ElementsAre(1, 2));
  EXPECT_EQ(report.percent, 80);
}

TEST_F(RunSessionTest, AnEncoderThatCannotStartInTheFirstRoundFailsItsJob) {
  // The second start of the first round fails: the third job takes its
  // place, and the next report gives the failed one.
  launcher.fail_at = 1;
  const std::vector<std::string> started = Start(3, 2);
  EXPECT_THAT(started,
              ElementsAre(PartLine("job-1.jobs"), PartLine("job-3.jobs")));
  const RunReport report = session->Poll(now);
  EXPECT_THAT(report.settled, ElementsAre(1));
  EXPECT_THAT(States(), ElementsAre("-", "failed", "-"));
  EXPECT_THAT(Reason(1), ::testing::HasSubstr("Cannot start"));
  EXPECT_TRUE(report.busy);
}

TEST_F(RunSessionTest, AnEncoderThatCannotStartLaterFailsItsJob) {
  Start(3, 2);
  launcher.start_failure = "not found";
  End(kFirst);
  const RunReport report = session->Poll(now);
  EXPECT_THAT(States(), ElementsAre("missing", "-", "failed"));
  EXPECT_THAT(Reason(2), ::testing::HasSubstr("not found"));
  EXPECT_TRUE(report.busy);
}

TEST_F(RunSessionTest, StoppingStartsNoFurtherJobThenEndsTheEncoders) {
  Start(5, 2);
  session->StopStarting();
  Write(0);
  End(kFirst);
  RunReport report = session->Poll(now);
  EXPECT_THAT(report.started, IsEmpty());
  EXPECT_TRUE(report.busy);
  session->StopEncoders();
  EXPECT_THAT(launcher.ended, ElementsAre(kFirst + 1));
  report = session->Poll(now);
  EXPECT_FALSE(report.busy);
  EXPECT_THAT(States(),
              ElementsAre("made", "failed", "missing", "missing", "missing"));
  EXPECT_EQ(Reason(1), kStopped);
}

TEST_F(RunSessionTest, APausedRunSuspendsItsEncodersAndStartsNoJob) {
  Start(4, 2);
  session->Pause(now);
  EXPECT_TRUE(session->paused());
  EXPECT_THAT(launcher.suspended, ElementsAre(kFirst, kFirst + 1));
  // An encoder that ends while paused (ended from outside) is settled, and
  // its place stays empty.
  End(kFirst);
  RunReport report = Tick(std::chrono::seconds(30));
  EXPECT_THAT(report.settled, ElementsAre(0));
  EXPECT_THAT(report.started, IsEmpty());
  EXPECT_TRUE(report.busy);
  session->Pause(now);
  EXPECT_EQ(launcher.suspended.size(), 2u);
  session->Resume(now + std::chrono::seconds(40));
  EXPECT_FALSE(session->paused());
  EXPECT_THAT(launcher.resumed, ElementsAre(kFirst + 1));
  report = session->Poll(now + std::chrono::seconds(40));
  EXPECT_THAT(report.begun, ElementsAre(2));
  EXPECT_EQ(session->command_line(2), launcher.started[2]);
  EXPECT_TRUE(session->command_line(3).empty());
  session->Resume(now);
  EXPECT_EQ(launcher.resumed.size(), 1u);
}

TEST_F(RunSessionTest, APausedTimeDoesNotCountTowardsABoxsGrace) {
  Start(2);
  desktop.windows = {{12, kFirst, "VirtualDub Error", true}};
  Tick();
  desktop.windows.clear();
  session->Pause(now + std::chrono::seconds(5));
  Tick(kBoxGrace + std::chrono::seconds(100));
  EXPECT_THAT(launcher.ended, IsEmpty());
  session->Resume(now + std::chrono::seconds(105));
  // 5 s before the pause and 9 s after it: still within the grace.
  Tick(std::chrono::seconds(114));
  EXPECT_THAT(launcher.ended, IsEmpty());
  Tick(std::chrono::seconds(115));
  EXPECT_THAT(launcher.ended, ElementsAre(kFirst));
}

TEST_F(RunSessionTest, StoppingAPausedRunResumesOrEndsItsEncoders) {
  Start(3, 2);
  session->Pause(now);
  session->StopStarting();
  EXPECT_FALSE(session->paused());
  EXPECT_THAT(launcher.resumed, ElementsAre(kFirst, kFirst + 1));
  session->Pause(now);
  session->StopEncoders();
  EXPECT_FALSE(session->paused());
  EXPECT_THAT(launcher.ended, ElementsAre(kFirst, kFirst + 1));
  EXPECT_FALSE(session->Poll(now).busy);
}

TEST_F(RunSessionTest, EncodersStartAtTheSettingsPriority) {
  settings.priority = EncoderPriority::kIdle;
  Start(2);
  End(kFirst);
  session->Poll(now);
  settings.priority = EncoderPriority::kBelow;
  Start(1);
  EXPECT_THAT(launcher.priorities,
              ElementsAre(StartPriority::kIdle, StartPriority::kIdle,
                          StartPriority::kBelow));
}

TEST_F(RunSessionTest, EveryEncoderIsHandedTheWorkFilesLock) {
  files.lock = std::make_shared<FileLock>(*FileLock::TryLock(dir / "t.lock"));
  Start(3, 2);
  End(kFirst);
  session->Poll(now);
  EXPECT_THAT(launcher.leases, ElementsAre(files.lock.get(), files.lock.get(),
                                           files.lock.get()));
}

TEST_F(RunSessionTest, ARunEmptiesTheFolderOfParts) {
  std::filesystem::create_directories(files.parts);
  WriteBytes(Part("job-9.jobs"), "left from an earlier Run");
  WriteBytes(dir / "app/keep.txt", "not a part");
  Start(1, 2);
  EXPECT_EQ(testing::FolderNames(files.parts),
            std::vector<std::string>{"job-1.jobs"});
  EXPECT_TRUE(testing::Exists(dir / "app/keep.txt"));
}

// A Run takes the first work files that no other Run holds, in this
// program or in another that shares the program folder, and lets them go
// when it ends.
TEST(LeaseWorkFilesTest, EachRunHasWorkFilesOfItsOwn) {
  testing::TempDir dir;
  std::optional<WorkFiles> first = LeaseWorkFiles(dir.path());
  EXPECT_EQ(first->list, dir / "temp.jobs");
  EXPECT_EQ(first->parts, dir / "temp-jobs" + kPathDelim);
  const WorkFiles second = LeaseWorkFiles(dir.path());
  EXPECT_EQ(second.list, dir / "temp2.jobs");
  EXPECT_EQ(second.parts, dir / "temp2-jobs" + kPathDelim);
  first.reset();
  EXPECT_EQ(LeaseWorkFiles(dir.path()).list, dir / "temp.jobs");
#ifndef _WIN32
  // Another program holds the first lock, as an encoder started by another
  // copy of zantor does: its lock came with it.
  const pid_t holder = ::fork();
  if (holder == 0) {
    std::optional<FileLock> lock = FileLock::TryLock(dir / "temp.lock");
    ::_exit(lock ? (::pause(), 0) : 1);
  }
  for (int k = 0; k < 200 && FileLock::TryLock(dir / "temp.lock"); ++k) {
    ::usleep(10000);
  }
  EXPECT_EQ(LeaseWorkFiles(dir.path()).list, dir / "temp3.jobs")
      << "the second lease is still held above";
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(LeaseWorkFiles(dir.path()).list, dir / "temp.jobs");
#endif
}

// Only another Run's lock moves a Run on to the next work files: a lock
// file that cannot be opened is an error that names it.
TEST(LeaseWorkFilesTest, ALockFileThatCannotBeOpenedIsNamed) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "temp.lock");
  try {
    LeaseWorkFiles(dir.path());
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(dir / "temp.lock"));
  }
  EXPECT_FALSE(testing::Exists(dir / "temp2.lock"));
}

}  // namespace
}  // namespace zantor
