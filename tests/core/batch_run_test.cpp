// The batch run's completion watch, with fakes for the OS: what a tick
// decides from the desktop's titles and the encoders' processes.

#include "core/batch_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/fake_os.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using testing::FakeLauncher;
using testing::FakeWindowTitles;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Checks when a BatchRun counts as busy by working the two things it looks at: the fake launcher's
// processes and the fake desktop's titles. A test calls Start, changes launcher.running or
// desktop.titles, and each EncoderBusy call is then one tick that reads the new state. The watch
// ends once no started process runs and no title holds the encoder's word. TakeRuns stands apart
// from this and hands over the records of the starts that succeeded.
constexpr Launcher::ProcessId kFirst = FakeLauncher::kFirstProcess;
// The fake launcher numbers processes upward in the order of the starts, so a test's first Start
// is kFirst and its second kSecond. Reordering two Starts changes which of them an entry of
// launcher.running ends.
constexpr Launcher::ProcessId kSecond = FakeLauncher::kFirstProcess + 1;

TEST(AnyEncoderWindowTest, LooksForTheWordCaseSensitivelyInTheFirst255Bytes) {
  // The word is 13 bytes long: 242 bytes before it let it end at byte 255, while 243 push its last
  // byte to 256, out of the searched part.
  const std::string word = "VirtualDubMod";
  struct Case {
    std::vector<std::string> titles;
    bool found;
  };
  // Where a case has several titles, one with the word is enough: neither an empty title nor one
  // whose word is cut off ends the search.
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
    // Calling back() on an empty list is undefined, so the case without titles needs a text of its
    // own.
    EXPECT_EQ(AnyEncoderWindow(c.titles), c.found)
        << (c.titles.empty() ? "(none)" : c.titles.back());
  }
}

class BatchRunTest : public ::testing::Test {
 protected:
  FakeLauncher launcher;
  FakeWindowTitles desktop;
  // Declared after the two fakes because members are built in the order of their declaration, and
  // the run is constructed from both.
  BatchRun run{launcher, desktop};
};

TEST(BatchRunTickTest, DecidesFromTheTitlesAndTheStartedProcess) {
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
    // Each case builds its own fakes and run, so the started process is kFirst again and nothing
    // from the case before can keep this one busy.
    FakeLauncher launcher;
    FakeWindowTitles desktop;
    BatchRun run(launcher, desktop);
    run.Start("encoder");
    // Set after Start, since a started process counts as running until a test says otherwise.
    // Where this is false, the titles decide alone.
    launcher.running[kFirst] = c.encoder_process_running;
    desktop.titles = c.titles;
    EXPECT_EQ(run.EncoderBusy(), c.busy) << c.what;
  }
}

TEST_F(BatchRunTest, WithNothingStartedOnlyTheTitlesCount) {
  EXPECT_FALSE(run.EncoderBusy());
  desktop.titles = {"VirtualDubMod"};
  EXPECT_TRUE(run.EncoderBusy());
  // Neither tick asked the launcher anything: without a start there is no process to ask after, so
  // the busy answer came from the title.
  EXPECT_THAT(launcher.asked, IsEmpty());
}

TEST_F(BatchRunTest, AStartThatFailsRaisesAndIsNotWatched) {
  launcher.start_failure = "not found";
  try {
    run.Start(R"(C:\nowhere\VirtualDubMod.exe /sC:\t\temp.jobs /c /x /r)");
    FAIL() << "no error";
  } catch (const EStartError& error) {
    EXPECT_THAT(error.what(),
                HasSubstr(R"(C:\nowhere\VirtualDubMod.exe /sC:\t\temp.jobs)"));
    EXPECT_THAT(error.what(), HasSubstr("not found"));
  }
  // No title is set, so a busy answer could only come from a process that the failed start had
  // left in the watch.
  EXPECT_FALSE(run.EncoderBusy());
}

TEST_F(BatchRunTest, AFailedStartDuringAWatchLeavesTheWatchAsItWas) {
  run.Start("first");
  launcher.start_failure = "not found";
  EXPECT_THROW(run.Start("second"), EStartError);
  EXPECT_TRUE(run.EncoderBusy());
  // With the first process ended, a busy answer below would mean that the failed second start had
  // entered the watch.
  launcher.running[kFirst] = false;
  EXPECT_FALSE(run.EncoderBusy());
}

TEST_F(BatchRunTest, ASecondRunJoinsTheWatchUntilBothHaveEnded) {
  run.Start("first");
  EXPECT_TRUE(run.EncoderBusy());
  run.Start("second");
  EXPECT_THAT(launcher.started, ElementsAre("first", "second"));
  launcher.running[kFirst] = false;
  EXPECT_TRUE(run.EncoderBusy());
  launcher.running[kSecond] = false;
  desktop.titles = {
      "VirtualDubMod - Job 3"};  // the second one's window lingers
  // Neither process runs any more, so the title alone holds the watch.
  EXPECT_TRUE(run.EncoderBusy());
  desktop.titles.clear();
  EXPECT_FALSE(run.EncoderBusy());
}

TEST_F(BatchRunTest, EveryTickAsksAfterEveryLiveProcessAndForgetsEndedOnes) {
  run.Start("first");
  run.Start("second");
  desktop.titles = {"VirtualDubMod"};
  launcher.running[kFirst] = false;
  EXPECT_TRUE(run.EncoderBusy());
  // Asked although the title already says busy: asking collects an ended
  // process, so none stays a zombie.
  EXPECT_THAT(launcher.asked, ElementsAre(kFirst, kSecond));
  // Emptied so that the next expectation sees the second tick alone. The first tick found kFirst
  // ended and dropped it.
  launcher.asked.clear();
  EXPECT_TRUE(run.EncoderBusy());
  EXPECT_THAT(launcher.asked, ElementsAre(kSecond));
}

TEST(AnyEncoderWindowTest, LooksForTheWordItIsGiven) {
  struct Case {
    const char* title;
    const char* word;
    bool found;
  };
  // The empty word matches no title, although a plain substring search finds an empty string in
  // every text.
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

TEST_F(BatchRunTest, TheWatchLooksForTheWordOfTheStart) {
  run.Start("successor", {}, "VirtualDub");
  launcher.running[kFirst] = false;
  desktop.titles = {"VirtualDub64 - Job 2"};
  // The process has ended and "VirtualDub64" does not contain "VirtualDubMod", so this holds only
  // if the watch uses the word passed to Start.
  EXPECT_TRUE(run.EncoderBusy());
  desktop.titles.clear();
  EXPECT_FALSE(run.EncoderBusy());
}

// The result of a watch covers every Run it took in, each with its own
// jobs; a start that failed added none.
TEST_F(BatchRunTest, HandsOutTheRecordOfEveryRunOnce) {
  const auto start = std::chrono::system_clock::now();
  run.Start("first", RunRecord{start, {RunJob{1, "a.mpg", "o\\1.avi"}}});
  launcher.start_failure = "not found";
  EXPECT_THROW(
      run.Start("failed", RunRecord{start, {RunJob{1, "x.mpg", "o\\x.avi"}}}),
      EStartError);
  launcher.start_failure.reset();
  run.Start("second", RunRecord{start,
                                {RunJob{7, "b.mpg", "o\\7.avi"},
                                 RunJob{8, "c.mpg", "o\\8.avi"}}});

  // Taken while both processes still count as running: the records do not wait for the watch to
  // end. The call also empties the store, which the last expectation checks.
  const std::vector<RunRecord> runs = run.TakeRuns();
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs[0].jobs.size(), 1u);
  EXPECT_EQ(runs[0].jobs[0].input, "a.mpg");
  ASSERT_EQ(runs[1].jobs.size(), 2u);
  EXPECT_EQ(runs[1].jobs[0].number, 7);
  EXPECT_EQ(runs[1].jobs[1].output_name, "o\\8.avi");
  EXPECT_TRUE(run.TakeRuns().empty());
}

}  // namespace
}  // namespace zantor
