// The batch run's completion watch, with fakes for the OS: what a tick
// decides from the desktop's titles and the encoders' processes.

#include "core/batch_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zantor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(AnyEncoderWindowTest, LooksForTheWordCaseSensitivelyInTheFirst255Bytes) {
  const std::string word = "VirtualDubMod";
  struct Case {
    std::vector<std::string> titles;
    bool found;
  };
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
    EXPECT_EQ(AnyEncoderWindow(c.titles), c.found)
        << (c.titles.empty() ? "(none)" : c.titles.back());
  }
}

// A launcher whose processes run until the test ends them.
class FakeLauncher : public Launcher {
 public:
  ProcessId Start(const std::string& command_line) override {
    if (!failure.empty())
      throw EStartError("Cannot start \"" + command_line + "\": " + failure);
    started.push_back(command_line);
    ProcessId process = next_process++;
    running[process] = true;
    return process;
  }
  bool IsRunning(ProcessId process) override {
    asked.push_back(process);
    return running.count(process) && running[process];
  }

  std::string failure;  ///< when set, Start() fails with this reason
  std::vector<std::string> started;
  std::map<ProcessId, bool> running;
  std::vector<ProcessId> asked;
  ProcessId next_process = 100;
};

class FakeTitles : public WindowTitles {
 public:
  std::vector<std::string> TopLevelTitles() override { return titles; }
  std::vector<std::string> titles;
};

class BatchRunTest : public ::testing::Test {
 protected:
  FakeLauncher launcher;
  FakeTitles desktop;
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
    FakeLauncher launcher;
    FakeTitles desktop;
    BatchRun run(launcher, desktop);
    run.Start("encoder");
    launcher.running[100] = c.encoder_process_running;
    desktop.titles = c.titles;
    EXPECT_EQ(run.EncoderBusy(), c.busy) << c.what;
  }
}

TEST_F(BatchRunTest, WithNothingStartedOnlyTheTitlesCount) {
  EXPECT_FALSE(run.EncoderBusy());
  desktop.titles = {"VirtualDubMod"};
  EXPECT_TRUE(run.EncoderBusy());
  EXPECT_THAT(launcher.asked, IsEmpty());
}

TEST_F(BatchRunTest, AStartThatFailsRaisesAndIsNotWatched) {
  launcher.failure = "not found";
  try {
    run.Start(R"(C:\nowhere\VirtualDubMod.exe /sC:\t\temp.jobs /c /x /r)");
    FAIL() << "no error";
  } catch (const EStartError& error) {
    EXPECT_THAT(error.what(),
                HasSubstr(R"(C:\nowhere\VirtualDubMod.exe /sC:\t\temp.jobs)"));
    EXPECT_THAT(error.what(), HasSubstr("not found"));
  }
  EXPECT_FALSE(run.EncoderBusy());
}

TEST_F(BatchRunTest, AFailedStartDuringAWatchLeavesTheWatchAsItWas) {
  run.Start("first");
  launcher.failure = "not found";
  EXPECT_THROW(run.Start("second"), EStartError);
  EXPECT_TRUE(run.EncoderBusy());
  launcher.running[100] = false;
  EXPECT_FALSE(run.EncoderBusy());
}

TEST_F(BatchRunTest, ASecondRunJoinsTheWatchUntilBothHaveEnded) {
  run.Start("first");
  EXPECT_TRUE(run.EncoderBusy());
  run.Start("second");
  EXPECT_THAT(launcher.started, ElementsAre("first", "second"));
  launcher.running[100] = false;
  EXPECT_TRUE(run.EncoderBusy());
  launcher.running[101] = false;
  desktop.titles = {
      "VirtualDubMod - Job 3"};  // the second one's window lingers
  EXPECT_TRUE(run.EncoderBusy());
  desktop.titles.clear();
  EXPECT_FALSE(run.EncoderBusy());
}

TEST_F(BatchRunTest, EveryTickAsksAfterEveryLiveProcessAndForgetsEndedOnes) {
  run.Start("first");
  run.Start("second");
  desktop.titles = {"VirtualDubMod"};
  launcher.running[100] = false;
  EXPECT_TRUE(run.EncoderBusy());
  // Asked although the title already says busy: asking collects an ended
  // process, so none stays a zombie.
  EXPECT_THAT(launcher.asked, ElementsAre(100, 101));
  launcher.asked.clear();
  EXPECT_TRUE(run.EncoderBusy());
  EXPECT_THAT(launcher.asked, ElementsAre(101));
}

}  // namespace
}  // namespace zantor
