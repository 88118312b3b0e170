// zantor on Linux with the encoder under Wine, for real: the native
// launcher starts the Windows stand-in encoder ("VirtualDubMod.exe", a
// Windows program) through wine, the X11 watch sees the window that Wine
// makes for it, and the encoder, which opens every path of the job list
// with the Win32 calls as it stands, writes the outputs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"

namespace zantor::e2e {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Lines;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::WriteBytes;

// The fixture's folders and inputs, and one more input whose folder and
// name hold blanks.
class WineCliRunTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    AddInput("my captures/d e.mpg");
  }

  const std::string log = dir / "encoder.log";
};

TEST_F(WineCliRunTest, RunStartsTheEncoderThroughWineAndWaitsForIt) {
  std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  std::vector<std::string> args = {"run", "--interval-ms", "400", "-t", "t.job",
                                   "-d",  out_dir,         "-p",  "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  testing::ProgramResult result = testing::RunProgram(
      app_dir + "zantor-cli", args, {}, {},
      {"ZANTOR_STAND_IN_OPEN_MS=1000", "ZANTOR_STAND_IN_JOB_MS=400",
       "ZANTOR_STAND_IN_LOG=" + WinePath(log)});
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<std::string> lines = Lines(result.out, "\n");
  ASSERT_GE(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines.front(), ExpectedCommandLine());
  // "wait." at every tick and "complete." at the end; each later job's
  // command line as its encoder starts; each job's line as soon as the job
  // is settled, in job order; last the count of outputs made.
  std::vector<std::string> ticks, outcome, starts = {lines.front()};
  for (size_t k = 1; k + 1 < lines.size(); ++k) {
    if (lines[k].find("VirtualDubMod.exe") != std::string::npos) {
      starts.push_back(lines[k]);
    } else {
      (lines[k].find('\t') != std::string::npos ? outcome : ticks)
          .push_back(lines[k]);
    }
  }
  ASSERT_EQ(starts.size(), inputs.size()) << result.out;
  for (size_t k = 0; k < starts.size(); ++k) {
    EXPECT_EQ(starts[k], ExpectedCommandLine(static_cast<int>(k) + 1));
  }
  ASSERT_EQ(outcome.size(), inputs.size()) << result.out;
  for (size_t k = 0; k < outcome.size(); ++k) {
    EXPECT_EQ(outcome[k].rfind(std::to_string(k + 1) + "\tmade\t" + out_dir +
                                   "\\ep" + std::to_string(k + 1) + ".avi\t",
                               0),
              0u)
        << outcome[k];
  }
  EXPECT_EQ(lines.back(), "4 of 4 outputs made");
  ASSERT_FALSE(ticks.empty()) << result.out;
  EXPECT_EQ(ticks.back(), "complete.") << result.out;
  ticks.pop_back();
  EXPECT_THAT(ticks, Each("wait.")) << result.out;
  ExpectOutputsWritten();

  // wine builds the encoder's command line anew from the arguments that
  // the launcher split: the same arguments, quoted where they hold a blank.
  // Each encoder's command line, then its job's start, its "done" and its
  // end.
  std::vector<std::string> logged = Lines(ReadBytes(log));
  ASSERT_EQ(logged.size(), 4 * inputs.size()) << ReadBytes(log);
  for (size_t k = 0; k < inputs.size(); ++k) {
    EXPECT_EQ(logged[4 * k], "\"" + WinePath(vdm_dir) +
                                 "\\VirtualDubMod.exe\" /x \"/s" +
                                 WinePath(app_dir) + "temp-jobs\\job-" +
                                 std::to_string(k + 1) + ".jobs\"");
  }
  // The job list holds the paths as they were dropped, and Wine opens them.
  EXPECT_EQ(logged[2], "done " + inputs[0] + " -> " + out_dir + "\\ep1.avi");
}

// The same in the window.
class WineWindowRunTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    AddInput("my captures/d e.mpg");
  }
};

TEST_F(WineWindowRunTest, RunWatchesTheEncodersWineWindowToTheEnd) {
  // Four jobs of 1.5 s: the encoder's window outlives the first tick.
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "1500");
  FillInputs();
  ClickRun();
  ASSERT_THAT(statuses(), ElementsAre(ExpectedCommandLine()));

  EXPECT_TRUE(QTest::qWaitFor([this] { return EncoderWindowOpen(); }, 30000))
      << "the X11 watch never saw the window that Wine made for the encoder";
  ASSERT_TRUE(QTest::qWaitFor([this] { return Shown("complete."); }, 90000));
  // Wine takes the encoder's window away with the encoder.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !EncoderWindowOpen(); }, 5000));

  ASSERT_GE(statuses().size(), 3u);
  EXPECT_EQ(statuses().back(), "complete.");
  // Between the first start and the end: a "wait." at every look, and the
  // later jobs' command lines as their encoders start.
  const std::vector<std::string> shown = statuses();
  std::vector<std::string> looks;
  for (auto it = shown.begin() + 1; it + 1 != shown.end(); ++it) {
    if (it->find("VirtualDubMod.exe") == std::string::npos)
      looks.push_back(*it);
  }
  EXPECT_THAT(looks, Each("wait."));
  ExpectOutputsWritten();
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_THAT(dialogs.errors, IsEmpty());
}

// The Windows encoder's error box under Wine is an X11 window of the
// process that wine started: the native watch finds it, fails the job with
// the box's title (its text is drawn, not kept) and answers it.
TEST_F(WineCliRunTest, AnErrorBoxUnderWineFailsItsJobAndTheBatchGoesOn) {
  std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  std::vector<std::string> args = {"run", "--interval-ms", "400", "-t", "t.job",
                                   "-d",  out_dir,         "-p",  "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  testing::ProgramResult result = testing::RunProgram(
      app_dir + "zantor-cli", args, {}, {},
      {"ZANTOR_STAND_IN_BOX=b.mpg", "ZANTOR_STAND_IN_JOB_MS=200"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  std::vector<std::string> jobs;
  for (const std::string& line : Lines(result.out, "\n")) {
    if (line.find('\t') != std::string::npos) {
      jobs.push_back(line.substr(0, line.find('\t', 2)));
    }
  }
  EXPECT_THAT(jobs, ElementsAre("1\tmade", "2\tfailed", "3\tmade", "4\tmade"))
      << result.out;
  EXPECT_THAT(result.out, ::testing::HasSubstr("\t-\tVirtualDubMod Error\n"));
  EXPECT_THAT(result.out, ::testing::HasSubstr("\n3 of 4 outputs made\n"));
}

}  // namespace
}  // namespace zantor::e2e
