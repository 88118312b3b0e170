// Run in the real window: the real launcher starts the stand-in encoder,
// the real X11 title watch follows its window, on a private X server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run_watch.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_driver.h"
#include "ui/zantor1.h"

namespace zantor::e2e {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ScopedEnv;
using ui::testing::StatusText;

// Three jobs of 1.5 s each: the first tick, 3 s after Run, finds the
// encoder at work; one of the next finds it gone.
constexpr char kSlowJobs[] = "1500";
constexpr int kRunTimeoutMs = 60000;

TEST_F(WindowRunTest, RunShowsTheCommandLineWaitsAndAnnouncesTheEnd) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", kSlowJobs);
  FillInputs();
  ClickRun();
  ASSERT_THAT(statuses(), ElementsAre(ExpectedCommandLine()));
  EXPECT_TRUE(Form().Timer1->isActive());

  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("wait."); }, kRunTimeoutMs));
  // The watch looks at the encoders' processes many times a second, so
  // "wait." may come before an encoder has mapped its window; the window
  // must show while the Run is still at work.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return EncoderWindowOpen() || Shown("complete."); },
      kRunTimeoutMs));
  EXPECT_FALSE(Shown("complete."))
      << "the Run ended before an encoder's window was seen";
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  // The encoders have ended; the X server takes their windows away once it
  // has seen their connections close.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !EncoderWindowOpen(); }, 5000));

  ASSERT_GE(statuses().size(), 3u);
  EXPECT_EQ(statuses().front(), ExpectedCommandLine());
  EXPECT_EQ(statuses().back(), "complete.");
  // Between them "wait." and the command lines of the later starts.
  for (auto status = statuses().begin() + 1; status != statuses().end() - 1;
       ++status) {
    if (*status == ExpectedCommandLine(2) || *status == ExpectedCommandLine(3))
      continue;
    EXPECT_EQ(*status, "wait.");
  }
  ExpectOutputsWritten();
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_FALSE(Form().Timer1->isActive());
  EXPECT_THAT(dialogs.errors, IsEmpty());
}

TEST_F(WindowRunTest, AnEncoderThatIsNotThereIsReportedAndNotWatched) {
  WriteSettings(dir / "nowhere");
  FillInputs();
  ClickRun();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  const std::string error = dialogs.errors[0].toStdString();
  EXPECT_THAT(error, HasSubstr("\"" + std::string(dir / "nowhere") +
                               "\\VirtualDubMod.exe /x /s\"Z:"));
  EXPECT_THAT(error, HasSubstr(dir / "nowhere/VirtualDubMod.exe: not found"));
  EXPECT_FALSE(Form().Timer1->isActive());
  // Past the first tick's time: still no "complete." and no sound.
  QTest::qWait(kWatchIntervalMs + 500);
  EXPECT_THAT(statuses(), IsEmpty());
  EXPECT_EQ(StatusText(Form()), "");
  EXPECT_THAT(sound.played, IsEmpty());
}

TEST_F(WindowRunTest, ASecondRunJoinsTheWatchOnTheFirstOnesSchedule) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", kSlowJobs);
  FillInputs();
  ClickRun();
  QTest::qWait(1000);
  const int remaining_before = Form().Timer1->remainingTime();
  // Outputs of their own, from a work file of its own.
  ui::testing::Type(Form().edtPrefix, QStringLiteral("second"));
  ClickRun();
  EXPECT_LE(Form().Timer1->remainingTime(), remaining_before)
      << "the schedule started anew";
  EXPECT_EQ(StatusText(Form()).toStdString(),
            "\"" + vdm_dir + "\\VirtualDubMod.exe\" /x /s\"" +
                WinePath(app_dir) + "temp2-jobs\\job-1.jobs\"");
  EXPECT_TRUE(QTest::qWaitFor([this] { return EncoderWindows() == 2; }, 3000))
      << "the second encoder did not come up beside the first";

  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  // Neither encoder is left when the watch ends; the X server takes their
  // windows away once it has seen their connections close.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !EncoderWindowOpen(); }, 5000));
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  ExpectOutputsWritten();
}

TEST_F(WindowRunTest, AFailedRunDuringAWatchLeavesTheWatchGoing) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", kSlowJobs);
  FillInputs();
  ClickRun();
  QTest::qWait(500);
  // The encoder keeps working; its program file is gone for the next Run,
  // and back before the first Run starts its next job.
  const std::string program = vdm_dir + "/VirtualDubMod.exe";
  std::filesystem::rename(program, program + ".aside");
  ui::testing::Type(Form().edtPrefix, QStringLiteral("second"));
  ClickRun();
  std::filesystem::rename(program + ".aside", program);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_THAT(dialogs.errors[0].toStdString(), HasSubstr("not found"));
  EXPECT_TRUE(Form().Timer1->isActive());
  EXPECT_EQ(StatusText(Form()).toStdString(), ExpectedCommandLine());

  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  EXPECT_TRUE(Shown("wait."));
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  ExpectOutputsWritten();
}

}  // namespace
}  // namespace zantor::e2e
