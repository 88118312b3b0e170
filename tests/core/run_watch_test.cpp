// The watch over the Runs, with fakes for the OS: what a tick decides from
// the desktop's titles and the encoders' processes, and how Runs join it.

#include "core/run_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/encoder_text.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using testing::FakeLauncher;
using testing::FakeWindowTitles;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The tests rely on the fake launcher numbering processes upwards from kFirstProcess, so a second
// successful Start gets kSecond.
constexpr Launcher::ProcessId kFirst = FakeLauncher::kFirstProcess;
constexpr Launcher::ProcessId kSecond = FakeLauncher::kFirstProcess + 1;

TEST(AnyEncoderWindowTest, LooksForTheWordCaseSensitivelyInTheFirst255Bytes) {
  const std::string word = "VirtualDubMod";
  struct Case {
    std::vector<std::string> titles;
    bool found;
  };
  // The word is 13 bytes long: after 242 other bytes it still fits into the first 255, after 243
  // its last letter is byte 256 and the title no longer counts. In the last row the search has to
  // go on past such a title.
  const Case cases[] = {
      {{}, false},
      {{"VirtualDubMod - Job 1"}, true},
      {{"Explorer - VirtualDubMod"}, true},
      {{"virtualdubmod"}, false},
      {{"VIRTUALDUBMOD - Job 1"}, false},
      {{"VirtualDub"}, false},
      {{"", "Editor", "notes on VirtualDubMod.txt"}, true},
      {{"VirtualDubMod", ""}, true},
      {{std::string(242, 'x') + word}, true},  // ends at byte 255
      {{std::string(243, 'x') + word}, false},
      {{std::string(243, 'x') + word, "x" + word}, true},
  };
  for (const Case& c : cases) {
    // No word is passed, so the function's default has to equal `word`. An empty list has no
    // back(), hence the choice in the message.
    EXPECT_EQ(AnyEncoderWindow(c.titles), c.found)
        << (c.titles.empty() ? "(none)" : c.titles.back());
  }
}

// A template and one input, so that each Run has one encoder; each Run is
// started with the encoder of `encoder` on it.
class RunWatchTest : public testing::TempDirTest {
 protected:
  // The template lies in the temp dir itself because Start passes dir.path() as the template
  // folder. encoder.program keeps its default, which the failed start shows as VirtualDubMod.exe.
  void SetUp() override {
    std::filesystem::create_directories(dir / "app");
    testing::WriteBytes(dir / "t.job", "in=%openfile1% #%cnt%\r\n");
    inputs.template_name = "t.job";
    inputs.output_dir = dir / "out";
    inputs.input_paths = {"/cap/a.mpg"};
    encoder.vdmdir = "C:\\vdm";
    encoder.title_word = "VirtualDubMod";
    encoder.host = EncoderHost::kWindows;
  }

  std::vector<std::string> Start() {
    std::vector<std::string> started;
    watch.Start(encoder, WorkFilesIn(dir / "app/"), inputs, dir.path(),
                EncoderText::AsGiven(), std::chrono::system_clock::now(),
                started);
    return started;
  }
  // More than a query: the tick asks after the live processes and forgets ended ones, so a call
  // can change what the next one asks.
  bool Busy() {
    watch.Tick(RunWatch::Clock::now());
    return watch.busy();
  }

  JobListInputs inputs;
  EncoderSettings encoder;
  FakeLauncher launcher;
  FakeWindowTitles desktop;
  // Built from the two fakes, so it is declared after them: members are constructed in order of
  // declaration and destroyed in reverse.
  RunWatch watch{launcher, desktop};
};

TEST_F(RunWatchTest, DecidesFromTheTitlesAndTheStartedProcess) {
  struct Case {
    const char* what;
    std::vector<std::string> titles;
    bool encoder_process_running;
    bool busy;
  };
  const Case cases[] = {
      {"at work, window open", {"VirtualDubMod - Job 1"}, true, true},
      {"started, window not open yet", {}, true, true},
      {"window closed, process still ending", {"Editor"}, true, true},
      {"finished", {"Editor"}, false, false},
      {"finished; a hidden or hand-opened window holds the word",
       {"Editor", "VirtualDubMod"},
       false,
       true},
      {"finished; the word only in another case",
       {"virtualdubmod - Job 1"},
       false,
       false},
  };
  for (const Case& c : cases) {
    // These locals hide the fixture's members of the same names, so no row inherits a session or a
    // title from the row before.
    FakeLauncher launcher;
    FakeWindowTitles desktop;
    RunWatch watch(launcher, desktop);
    std::vector<std::string> started;
    watch.Start(encoder, WorkFilesIn(dir / "app/"), inputs, dir.path(),
                EncoderText::AsGiven(), std::chrono::system_clock::now(),
                started);
    // A started process counts as running until a test says otherwise, so the row's state is set
    // after Start and before the tick that reads it.
    launcher.running[kFirst] = c.encoder_process_running;
    desktop.titles = c.titles;
    watch.Tick(RunWatch::Clock::now());
    EXPECT_EQ(watch.busy(), c.busy) << c.what;
  }
}

TEST_F(RunWatchTest, WithNothingStartedOnlyTheTitlesCount) {
  EXPECT_FALSE(Busy());
  // The encoder settings reach the watch through Start alone, so here it has to find the title by
  // its own default word.
  desktop.titles = {"VirtualDubMod"};
  EXPECT_TRUE(Busy());
  EXPECT_THAT(launcher.asked, IsEmpty());
}

TEST_F(RunWatchTest, AStartThatFailsRaisesAndIsNotWatched) {
  launcher.start_failure = "not found";
  try {
    Start();
    FAIL() << "no error";
  } catch (const EStartError& error) {
    EXPECT_THAT(error.what(), HasSubstr("C:\\vdm\\VirtualDubMod.exe /x /s"));
    EXPECT_THAT(error.what(), HasSubstr("not found"));
  }
  EXPECT_THAT(watch.sessions(), IsEmpty());
  EXPECT_FALSE(Busy());
}

TEST_F(RunWatchTest, AFailedStartDuringAWatchLeavesTheWatchAsItWas) {
  Start();
  launcher.start_failure = "not found";
  EXPECT_THROW(Start(), EStartError);
  EXPECT_EQ(watch.sessions().size(), 1u);
  EXPECT_TRUE(Busy());
  // The launcher still refuses new starts at this point, but the first process is followed to its
  // end regardless.
  launcher.running[kFirst] = false;
  EXPECT_FALSE(Busy());
}

TEST_F(RunWatchTest, ASecondRunJoinsTheWatchUntilBothHaveEnded) {
  Start();
  EXPECT_TRUE(Busy());
  Start();
  EXPECT_EQ(launcher.started.size(), 2u);
  EXPECT_EQ(watch.sessions().size(), 2u);
  // From here the reasons for busy fall away one by one: first the second process holds the watch,
  // then the lingering title alone, then nothing.
  launcher.running[kFirst] = false;
  EXPECT_TRUE(Busy());
  launcher.running[kSecond] = false;
  desktop.titles = {
      "VirtualDubMod - Job 3"};  // the second one's window lingers
  EXPECT_TRUE(Busy());
  desktop.titles.clear();
  EXPECT_FALSE(Busy());
}

TEST_F(RunWatchTest, EveryTickAsksAfterEveryLiveProcessAndForgetsEndedOnes) {
  Start();
  Start();
  desktop.titles = {"VirtualDubMod"};
  launcher.running[kFirst] = false;
  EXPECT_TRUE(Busy());
  // Asked although the title already says busy: asking collects an ended
  // process, so none stays a zombie.
  EXPECT_THAT(launcher.asked, ElementsAre(kFirst, kSecond));
  // Emptying the log leaves just the questions of the next tick, which must no longer include the
  // process found ended in this one.
  launcher.asked.clear();
  EXPECT_TRUE(Busy());
  EXPECT_THAT(launcher.asked, ElementsAre(kSecond));
}

TEST(AnyEncoderWindowTest, LooksForTheWordItIsGiven) {
  struct Case {
    const char* title;
    const char* word;
    bool found;
  };
  // "VirtualDub" also matches inside "VirtualDubMod", but not the other way round. An empty word
  // finds nothing, although a plain substring search would find it in any title.
  const Case cases[] = {
      {"VirtualDub64 - Job 1", "VirtualDub", true},
      {"VirtualDub 1.10.4 - Job 1", "VirtualDub", true},
      {"VirtualDubMod - Job 1", "VirtualDub", true},
      {"virtualdub64 - Job 1", "VirtualDub", false},
      {"VirtualDub64 - Job 1", "VirtualDubMod", false},
      {"VirtualDub64 - Job 1", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnyEncoderWindow({c.title}, c.word), c.found)
        << c.title << " | " << c.word;
  }
}

TEST_F(RunWatchTest, TheWatchLooksForTheWordOfTheLastStart) {
  encoder.program = "VirtualDub64.exe";
  encoder.title_word = "VirtualDub";
  Start();
  launcher.running[kFirst] = false;
  // This title holds "VirtualDub" but not "VirtualDubMod", and the process has ended, so busy can
  // come only from the word given to Start.
  desktop.titles = {"VirtualDub64 - Job 2"};
  EXPECT_TRUE(Busy());
  desktop.titles.clear();
  EXPECT_FALSE(Busy());
}

// Each Run keeps its own jobs; a start that failed added none.
TEST_F(RunWatchTest, EveryRunKeepsTheRecordOfItsJobs) {
  inputs.input_paths = {"/cap/a.mpg", "/cap/b.mpg"};
  Start();
  launcher.start_failure = "not found";
  EXPECT_THROW(Start(), EStartError);
  launcher.start_failure.reset();
  inputs.input_paths = {"/cap/c.mpg"};
  inputs.start_number = "7";
  Start();
  ASSERT_EQ(watch.sessions().size(), 2u);
  const RunRecord& first = watch.sessions()[0]->record();
  const RunRecord& second = watch.sessions()[1]->record();
  ASSERT_EQ(first.jobs.size(), 2u);
  EXPECT_EQ(first.jobs[1].input, "/cap/b.mpg");
  ASSERT_EQ(second.jobs.size(), 1u);
  EXPECT_EQ(second.jobs[0].number, 7);
  EXPECT_EQ(second.jobs[0].output_name, dir / "out\\7.avi");
  // Forget drops both sessions although neither process was marked as ended. `first` and `second`
  // refer into those sessions, so they must not be read after it.
  watch.Forget();
  EXPECT_THAT(watch.sessions(), IsEmpty());
}

}  // namespace
}  // namespace zantor
