// A Run steered in the real window, as a person steers it: the real
// launcher starts the stand-in encoder, two at once, on a private X server;
// "stop after the jobs at work", "stop now", "pause" and "resume" are
// pressed while they work, and what became of the encoders' processes is
// read in /proc. What follows the end (the countdown before sleep) and the
// system kept awake go to a stand-in for logind on a private bus.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/power_requests.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/background_program.h"
#include "tests/support/proc_stat.h"
#include "tests/support/scoped_env.h"
#include "tools/avi_writer.h"
#include "ui/run_controls.h"
#include "ui/when_done.h"
#include "ui/window_run.h"

namespace zantor::e2e {
namespace {

using testing::AllInState;
using ::testing::Contains;
using ::testing::ElementsAre;
using testing::Exists;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ProcessState;
using testing::ReadBytes;
using testing::ScopedEnv;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

constexpr int kRunTimeoutMs = 60000;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class WindowSteeringTest : public WindowRunTest {
 protected:
  void SetUp() override {
    WindowRunTest::SetUp();
    AddInput("d.mpg");
  }

  // The stand-in encoders running now: the processes whose program is the
  // encoder folder's.
  std::vector<pid_t> Encoders() const {
    std::vector<pid_t> found;
    const std::filesystem::path program =
        std::filesystem::canonical(vdm_dir + "/VirtualDubMod.exe");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code error;
      const auto exe =
          std::filesystem::read_symlink(entry.path() / "exe", error);
      if (!error && exe == program) found.push_back(std::stoi(name));
    }
    return found;
  }

  // Four inputs, two encoders at once; returns once both encoders have
  // begun their jobs.
  void RunFourOnTwo() {
    FillInputs();
    Form().spnEncoders->setValue(2);
    ClickRun();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Encoders().size() == 2 && Began().size() == 2; },
        20000))
        << "the two encoders did not come up";
  }
  bool WaitForTheEnd() {
    return QTest::qWaitFor([this] { return Shown("complete."); },
                           kRunTimeoutMs);
  }
  std::string Output(int job) const {
    return out_dir + "/ep" + std::to_string(job) + ".avi";
  }
  bool Made(int job) const {
    return Exists(Output(job)) &&
           ReadBytes(Output(job)) ==
               tools::StandInAvi(ReadBytes(inputs[job - 1]));
  }
  // The jobs the stand-ins began, from their log.
  std::vector<std::string> Began() const {
    std::vector<std::string> began;
    for (const std::string& line : Lines(stand_in_log)) {
      if (line.rfind("start ", 0) == 0)
        began.push_back(line.substr(6, line.rfind(' ') - 6));
    }
    return began;
  }
  QString ToolTip(int row) { return Form().lstFiles->item(row)->toolTip(); }

  const std::string stand_in_log = dir / "stand-in.log";
  ScopedEnv log_env{"ZANTOR_STAND_IN_LOG", stand_in_log};
};

TEST_F(WindowSteeringTest,
       StopAfterTheJobsAtWorkLetsBothFinishAndStartsNoMore) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "2000");
  RunFourOnTwo();
  ui::testing::Click(Form().btnStop);
  EXPECT_TRUE(Shown(ui::kStoppingText));
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_TRUE(Made(1));
  EXPECT_TRUE(Made(2));
  EXPECT_FALSE(Exists(Output(3)));
  EXPECT_FALSE(Exists(Output(4)));
  EXPECT_THAT(Began(), UnorderedElementsAre("Job 1", "Job 2"));
  // How long it ran, and when: "made in 2 s (... to ...)".
  EXPECT_THAT(ToolTip(0).toStdString(), HasSubstr("\nmade in "));
  EXPECT_THAT(ToolTip(0).toStdString(), HasSubstr(" s ("));
  EXPECT_THAT(ToolTip(3).toStdString(), HasSubstr("never begun"));
  EXPECT_TRUE(Encoders().empty());
  EXPECT_THAT(dialogs.Shown(), IsEmpty());
}

TEST_F(WindowSteeringTest, StopNowEndsBothEncodersAndTheirJobsFailStopped) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "20000");
  RunFourOnTwo();
  const std::vector<pid_t> encoders = Encoders();
  // By key, as a person who keeps the hands on the keyboard.
  Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  QTest::keyClick(&Form(), Qt::Key_N, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Shown(ui::kStoppingNowText); }));
  ASSERT_TRUE(WaitForTheEnd());
  // Gone, not left as zombies either.
  for (pid_t pid : encoders) EXPECT_EQ(ProcessState(pid), 0) << pid;
  EXPECT_TRUE(Encoders().empty());
  for (int row : {0, 1}) {
    EXPECT_THAT(ToolTip(row).toStdString(), HasSubstr("failed: stopped"))
        << row;
  }
  EXPECT_THAT(Began(), UnorderedElementsAre("Job 1", "Job 2"));
  EXPECT_FALSE(Exists(Output(3)));
}

TEST_F(WindowSteeringTest, PauseStopsTheEncodersAndStartsNothingUntilResumed) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "1500");
  RunFourOnTwo();
  const std::vector<pid_t> encoders = Encoders();
  const auto* count = Form().findChild<QLabel*>(QStringLiteral("RunCount"));
  ASSERT_NE(count, nullptr);
  ui::testing::Click(Form().btnPause);
  EXPECT_EQ(ui::testing::StatusText(Form()),
            QString::fromLatin1(ui::kPausedText));
  // Suspended, as /proc shows ("T", stopped).
  EXPECT_TRUE(QTest::qWaitFor([&] { return AllInState(encoders, 'T'); }, 5000));
  const QString counted = count->text();
  // Longer than a job takes, and past a full look: nothing ends, nothing
  // starts, the count stays, and the status line still says paused.
  QTest::qWait(4000);
  EXPECT_TRUE(AllInState(encoders, 'T'));
  EXPECT_THAT(Began(), UnorderedElementsAre("Job 1", "Job 2"));
  EXPECT_EQ(Encoders().size(), 2u);
  EXPECT_EQ(count->text(), counted);
  EXPECT_EQ(ui::testing::StatusText(Form()),
            QString::fromLatin1(ui::kPausedText));
  EXPECT_TRUE(Form().Timer1->isActive());

  ui::testing::Click(Form().btnPause);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !AllInState(encoders, 'T'); }, 5000));
  ASSERT_TRUE(WaitForTheEnd());
  for (int job = 1; job <= 4; ++job) EXPECT_TRUE(Made(job)) << job;
  EXPECT_EQ(count->text(), QStringLiteral("4/4"));
  EXPECT_THAT(dialogs.Shown(), IsEmpty());
}

TEST_F(WindowSteeringTest, ClosingDuringARunAsksAndYesEndsTheEncoders) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "20000");
  RunFourOnTwo();
  const std::vector<pid_t> encoders = Encoders();
  // No: nothing changes.
  EXPECT_FALSE(Form().close());
  EXPECT_THAT(dialogs.questions,
              ElementsAre(QString::fromLatin1(ui::kCloseDuringRunQuestion)));
  EXPECT_TRUE(Form().isVisible());
  EXPECT_EQ(Encoders().size(), 2u);

  dialogs.answers.push_back(ui::Dialogs::Answer::kYes);
  EXPECT_TRUE(Form().close());
  for (pid_t pid : encoders) EXPECT_EQ(ProcessState(pid), 0) << pid;
  EXPECT_FALSE(Form().Timer1->isActive());
  // The log says what became of them.
  const std::string log = ReadBytes(Form().run().last_log());
  EXPECT_THAT(log, HasSubstr("\tstopped"));
  EXPECT_THAT(log, HasSubstr("0 of 4 outputs made"));
}

// The countdown before sleep, and the lock that keeps the system awake,
// against a stand-in for logind on the test's own bus.
TEST_F(WindowSteeringTest, TheCountdownsCancelAsksNothingOfTheSystem) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_NE(bus, nullptr);
  const std::string calls = dir / "logind-calls";
  testing::BackgroundProgram logind(
      {ZANTOR_LOGIND_SERVICE, bus, calls, "yes", "yes"});
  ASSERT_EQ(logind.line(), "ready");
  const std::unique_ptr<PowerRequests> system = MakeSystemPowerRequests(bus);
  power_requests = system.get();

  ui::WhenDoneChoice& when_done = Form().run().controls().when_done();
  // Short, so that the test sees the time run out with nothing asked.
  when_done.countdown_seconds = 2;
  Form().cmbWhenDone->setCurrentIndex(
      Form().cmbWhenDone->findText(QStringLiteral("sleep")));
  FillInputs();
  ClickRun();
  ASSERT_TRUE(WaitForTheEnd());
  ASSERT_NE(when_done.countdown(), nullptr);
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  ui::testing::Click(when_done.countdown()->btnCancel);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !when_done.countdown(); }));
  QTest::qWait(3000);
  // The lock was taken at the start and let go at the end; no sleep.
  const std::vector<std::string> lines = Lines(calls);
  EXPECT_THAT(lines, Contains(HasSubstr("Inhibit\tsleep:idle\tzantor\t")));
  EXPECT_THAT(lines, Contains("released"));
  EXPECT_THAT(lines, Not(Contains(StartsWith("Suspend"))));
  ExpectOutputsWritten();
}

}  // namespace
}  // namespace zantor::e2e
