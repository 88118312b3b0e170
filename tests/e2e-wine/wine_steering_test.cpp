// A Run steered in the window with the Windows stand-in encoder under Wine,
// two at once: "pause" stops the Wine processes of the encoders (as /proc
// shows) and starts nothing, "resume" lets them go on, "stop after the jobs
// at work" lets them finish and starts no more; "stop now" ends them, and
// their jobs fail "stopped".

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/proc_stat.h"
#include "tests/support/scoped_env.h"
#include "tools/avi_writer.h"
#include "ui/run_controls.h"

namespace zantor::e2e {
namespace {

using testing::AllInState;
using testing::Exists;
using ::testing::HasSubstr;
using testing::ProcessState;
using testing::ReadBytes;
using testing::ScopedEnv;
using ::testing::UnorderedElementsAre;

class WineWindowSteeringTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    AddInput("d.mpg");
  }

  // The processes that run the encoder under Wine: their command line
  // names the encoder's program.
  static std::vector<pid_t> Encoders() {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream file(entry.path() / "cmdline");
      const std::string command_line((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
      if (command_line.find("VirtualDubMod.exe") != std::string::npos &&
          command_line.find("--gtest") == std::string::npos) {
        found.push_back(std::stoi(name));
      }
    }
    return found;
  }
  // The jobs the stand-ins began, from their log.
  std::vector<std::string> Began() const {
    std::vector<std::string> began;
    std::ifstream file(stand_in_log);
    for (std::string line; std::getline(file, line);) {
      if (line.rfind("start ", 0) == 0)
        began.push_back(line.substr(6, line.rfind(' ') - 6));
    }
    return began;
  }
  // Four inputs on two encoders; returns once both have begun their jobs.
  void RunFourOnTwo() {
    FillInputs();
    Form().spnEncoders->setValue(2);
    ClickRun();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Began().size() == 2; }, 60000))
        << "the two encoders did not begin their jobs under Wine";
  }
  bool Made(int job) const {
    const std::string output = out_dir + "/ep" + std::to_string(job) + ".avi";
    return Exists(output) &&
           ReadBytes(output) == tools::StandInAvi(ReadBytes(inputs[job - 1]));
  }
  QString ToolTip(int row) { return Form().lstFiles->item(row)->toolTip(); }

  const std::string stand_in_log = dir / "stand-in.log";
  ScopedEnv log_env{"ZANTOR_STAND_IN_LOG", stand_in_log};
};

TEST_F(WineWindowSteeringTest, PauseResumeAndStopAfterTheJobsAtWork) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "4000");
  RunFourOnTwo();
  const std::vector<pid_t> encoders = Encoders();
  ASSERT_FALSE(encoders.empty());

  ui::testing::Click(Form().btnPause);
  EXPECT_TRUE(QTest::qWaitFor([&] { return AllInState(encoders, 'T'); }, 10000))
      << "the encoders' Wine processes were not stopped";
  // Longer than a job takes: nothing ends and nothing starts.
  QTest::qWait(6000);
  EXPECT_TRUE(AllInState(encoders, 'T'));
  EXPECT_THAT(Began(), UnorderedElementsAre("Job 1", "Job 2"));
  EXPECT_TRUE(Shown(ui::kPausedText));
  EXPECT_TRUE(Form().Timer1->isActive());

  ui::testing::Click(Form().btnPause);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !AllInState(encoders, 'T'); }, 10000));
  ui::testing::Click(Form().btnStop);
  EXPECT_TRUE(Shown(ui::kStoppingText));
  ASSERT_TRUE(QTest::qWaitFor([this] { return Shown("complete."); }, 90000));
  EXPECT_TRUE(Made(1));
  EXPECT_TRUE(Made(2));
  EXPECT_THAT(Began(), UnorderedElementsAre("Job 1", "Job 2"));
  EXPECT_THAT(ToolTip(2).toStdString(), HasSubstr("never begun"));
  EXPECT_THAT(ToolTip(3).toStdString(), HasSubstr("never begun"));
}

TEST_F(WineWindowSteeringTest, StopNowEndsTheEncodersWineProcesses) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "30000");
  RunFourOnTwo();
  const std::vector<pid_t> encoders = Encoders();
  ASSERT_FALSE(encoders.empty());
  ui::testing::Click(Form().btnStopNow);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Shown("complete."); }, 60000));
  EXPECT_TRUE(QTest::qWaitFor([] { return Encoders().empty(); }, 10000));
  for (int row : {0, 1}) {
    EXPECT_THAT(ToolTip(row).toStdString(), HasSubstr("failed: stopped"))
        << row;
  }
  EXPECT_THAT(Began(), UnorderedElementsAre("Job 1", "Job 2"));
}

}  // namespace
}  // namespace zantor::e2e
