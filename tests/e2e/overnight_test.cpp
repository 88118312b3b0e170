// A batch left running overnight, for real: the window marks each input as
// its job settles while the encoder still works and counts the jobs on the
// status bar; the end reaches a notification service on the session bus;
// and a second Run leaves out the jobs whose outputs are complete, in the
// window (after its question) and with zantor-cli run --skip-complete.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/session_bus.h"
#include "tests/support/window_driver.h"
#include "tools/avi_writer.h"
#include "ui/dialogs.h"
#include "ui/zantor1.h"

namespace zantor::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::WriteBytes;
using Answer = ui::Dialogs::Answer;

constexpr int kRunTimeoutMs = 60000;

class OvernightWindowTest : public WindowRunTest {
 protected:
  QListWidgetItem* Item(int k) { return Form().lstFiles->item(k); }
  QString Count() {
    auto* count = Form().StatusBar1->findChild<QLabel*>("RunCount");
    return count && count->isVisible() ? count->text() : QString();
  }
  std::string Output(int number) const {
    return out_dir + "/ep" + std::to_string(number) + ".avi";
  }
  void WaitForTheEnd() {
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  }
};

TEST_F(OvernightWindowTest, MarksEachInputAsItsJobSettlesWhileTheEncoderWorks) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "2500");
  FillInputs();
  ClickRun();
  // The first job settles once the second output has appeared, long before
  // the encoder is done.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Item(0)->toolTip().contains("\nmade: "); },
      kRunTimeoutMs));
  EXPECT_FALSE(Shown("complete."));
  EXPECT_TRUE(Form().Timer1->isActive());
  EXPECT_EQ(Count().toStdString(), "1/3");
  EXPECT_EQ(Item(1)->toolTip().toStdString(),
            inputs[1] + "\nworking: " + out_dir + "\\ep2.avi");
  EXPECT_EQ(Item(2)->toolTip(), Item(2)->text());
  const QImage shot = Form().grab().toImage();
  if (const char* folder = std::getenv("ZANTOR_SCREENSHOT_DIR"))
    shot.save(QString::fromLocal8Bit(folder) + "/overnight-progress.png");

  WaitForTheEnd();
  EXPECT_EQ(Count().toStdString(), "3/3");
  EXPECT_EQ(
      Form().StatusBar1->findChild<QProgressBar*>("RunProgressBar")->value(),
      3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(WithoutTimes(Item(k)->toolTip()),
              inputs[static_cast<size_t>(k)] + "\nmade: " + out_dir + "\\ep" +
                  std::to_string(k + 1) + ".avi")
        << k;
  }
  EXPECT_EQ(statuses().back(), "complete.");
  // "clear" takes the count away with the list.
  ui::testing::Click(Form().btnClear);
  EXPECT_EQ(Count(), QString());
}

TEST_F(OvernightWindowTest, TheEndReachesTheNotificationServiceOfTheDesktop) {
  const std::string notes = dir / "notes.txt";
  testing::BackgroundProgram service({ZANTOR_NOTIFICATION_SERVICE, notes});
  ASSERT_EQ(service.line(), "ready");
  ScopedEnv unfinished("ZANTOR_STAND_IN_UNFINISHED", "b.mpg");
  FillInputs();
  ClickRun();
  WaitForTheEnd();
  // The service opens its file before it writes the line: wait for the line
  // itself, not for the file.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return testing::Exists(notes) && ReadBytes(notes).ends_with('\n');
      },
      10000));
  EXPECT_EQ(ReadBytes(notes), "zantor\tzantor: 2 of 3 outputs made\t\n");
}

TEST_F(OvernightWindowTest, ASecondRunAsksAndLeavesOutTheCompleteOutputs) {
  WriteBytes(Output(1), tools::StandInAvi("an earlier run's"));
  WriteBytes(Output(2), tools::StandInAvi("killed", false));
  WriteBytes(Output(3), tools::StandInAvi("an earlier run's"));
  const std::string question =
      "2 of 3 outputs already exist as complete files. Run only the other "
      "jobs?";
  FillInputs();
  // Cancel: nothing is written or started.
  dialogs.answers = {Answer::kCancel};
  ClickRun();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].toStdString(), question);
  EXPECT_FALSE(testing::Exists(app_dir + "temp.jobs"));
  EXPECT_FALSE(Form().Timer1->isActive());
  EXPECT_THAT(statuses(), IsEmpty());

  dialogs.answers = {Answer::kYes};
  ClickRun();
  ASSERT_EQ(dialogs.questions.size(), 2u);
  const std::string list = ReadBytes(app_dir + "temp.jobs");
  EXPECT_EQ(list.rfind("// $numjobs 2\r\n// $job \"Job 2\"\r\n", 0), 0u)
      << list;
  EXPECT_THAT(list, HasSubstr("b.mpg"));
  EXPECT_THAT(list, ::testing::Not(HasSubstr("a.mpg")));
  EXPECT_THAT(list, ::testing::Not(HasSubstr("c.mpg")));
  WaitForTheEnd();
  EXPECT_EQ(ReadBytes(Output(2)), tools::StandInAvi(ReadBytes(inputs[1])));
  EXPECT_EQ(ReadBytes(Output(1)), tools::StandInAvi("an earlier run's"));
  EXPECT_EQ(WithoutTimes(Item(1)->toolTip()),
            inputs[1] + "\nmade: " + out_dir + "\\ep2.avi");
  EXPECT_EQ(Item(0)->toolTip(), Item(0)->text());
  EXPECT_EQ(Count().toStdString(), "1/1");
}

class SkipCompleteCliTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
    // The tests' system bus has no logind: the note that says so would
    // stand in the standard error these tests read whole.
    WriteBytes(app_dir + "zantor.ini",
               ReadBytes(app_dir + "zantor.ini") + "keepawake=0\r\n");
  }
  testing::ProgramResult Run(const std::vector<std::string>& more,
                             const std::vector<std::string>& env) {
    std::vector<std::string> args = {
        "run", "--interval-ms", "400", "-t", "t.job",
        "-d",  out_dir,         "-p",  "ep"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::vector<std::string> all_env = env;
    all_env.push_back(testing::SilentSoundDevice(dir.path()));
    return testing::RunProgram(app_dir + "zantor-cli", args, {}, {}, all_env);
  }
};

TEST_F(SkipCompleteCliTest, ASecondRunDoesOnlyTheJobThatWasLeftUnfinished) {
  const testing::ProgramResult first =
      Run({}, {"ZANTOR_STAND_IN_UNFINISHED=b.mpg"});
  ASSERT_EQ(first.status, 3) << first.out << first.err;

  const testing::ProgramResult second = Run({"--skip-complete"}, {});
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.err,
            "2 of 3 outputs already exist as complete files: their jobs are "
            "left out\n");
  const std::string list = ReadBytes(app_dir + "temp.jobs");
  EXPECT_EQ(list.rfind("// $numjobs 2\r\n// $job \"Job 2\"\r\n", 0), 0u)
      << list;
  EXPECT_THAT(list, ::testing::Not(HasSubstr("a.mpg")));
  const std::vector<std::string> lines = testing::Lines(second.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_THAT(
      lines,
      ::testing::Contains(
          "2\tmade\t" + out_dir + "\\ep2.avi\t" +
          std::to_string(tools::StandInAvi(ReadBytes(inputs[1])).size())));
  EXPECT_EQ(lines.back(), "1 of 1 outputs made");
}

}  // namespace
}  // namespace zantor::e2e
