// A Run steered from the window, with encoders that the test ends: stop
// after the jobs at work and stop now (by mouse and by key), pause and
// resume, closing the window during a Run, the encoders' priority, the
// system kept awake for the Run's length, what follows its end, each job's
// times in its tool tip and the last Run's log from the File menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/run_log.h"
#include "core/run_session.h"
#include "tests/ui/window_fixture.h"
#include "ui/run_controls.h"
#include "ui/when_done.h"
#include "ui/window_run.h"

namespace zantor::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;

constexpr auto kFirst = FakeLauncher::kFirstProcess;
const std::vector<std::string> kFourInputs = {"/cap/a.mpg", "/cap/b.mpg",
                                              "/cap/c.mpg", "/cap/d.mpg"};

class RunSteeringTest : public WindowTest {
 protected:
  // The window, its logs in a folder of the test's own.
  TForm1& Window() {
    if (!form_) {
      AppContext context = Context();
      context.log_folder = log_folder;
      form_ = std::make_unique<TForm1>(context, dialogs, launcher,
                                       window_titles, sound_player, power);
      form_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    return *form_;
  }
  // Four jobs, two encoders at once.
  void RunFourOnTwo() {
    FillInputs(Window(), kFourInputs);
    Window().spnEncoders->setValue(2);
    Click(Window().btnRun);
    ASSERT_EQ(launcher.started.size(), 2u);
  }
  // The full looks until the watch ends (at most `ticks` of them).
  void Tick(int ticks = 10) {
    for (int tick = 0; tick < ticks && Window().Timer1->isActive(); ++tick) {
      Window().Timer1Timer();
    }
  }
  QString ToolTip(int row) { return Window().lstFiles->item(row)->toolTip(); }
  // Presses Alt and `key` in the window, as a person steers from the
  // keyboard; a button pressed by its key shows itself pressed a moment
  // before it acts.
  void PressAlt(Qt::Key key) {
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    const QString before = StatusText(Window());
    QTest::keyClick(&Window(), key, Qt::AltModifier);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return StatusText(Window()) != before; }, 2000));
  }
  // Every encoder ends as soon as it is started, until the watch ends.
  void EndTheWatch() {
    for (int tick = 0; tick < 20 && Window().Timer1->isActive(); ++tick) {
      launcher.FinishAll();
      Window().Timer1Timer();
    }
    ASSERT_FALSE(Window().Timer1->isActive());
  }
  // A new window over new encoders.
  void Again() {
    form_.reset();
    launcher = FakeLauncher();
  }

  const std::string log_folder = dir / "logs/";
  std::unique_ptr<TForm1> form_;
};

TEST_F(RunSteeringTest, StopAfterTheJobsAtWorkStartsNoFurtherJob) {
  struct Case {
    const char* how;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"by mouse", [this] { Click(Window().btnStop); }},
      {"by key", [this] { PressAlt(Qt::Key_A); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Again();
    RunFourOnTwo();
    c.stop();
    EXPECT_EQ(StatusText(Window()), QString::fromLatin1(kStoppingText));
    EXPECT_FALSE(Window().btnStop->isEnabled());
    EXPECT_TRUE(Window().btnStopNow->isEnabled());
    // The jobs at work end; no further one starts.
    launcher.FinishAll();
    Window().PollTimerTimer();
    EXPECT_EQ(launcher.started.size(), 2u);
    EXPECT_TRUE(launcher.ended.empty());
    Tick();
    EXPECT_FALSE(Window().Timer1->isActive());
    EXPECT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(StatusText(Window()), QStringLiteral("complete."));
    // The jobs never begun are settled as their outputs are.
    EXPECT_THAT(ToolTip(2).toStdString(), HasSubstr("never begun"));
    EXPECT_FALSE(Window().btnStop->isEnabled());
    EXPECT_FALSE(Window().btnStopNow->isEnabled());
  }
}

TEST_F(RunSteeringTest, StopNowEndsTheEncodersAndTheirJobsFailStopped) {
  struct Case {
    const char* how;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"by mouse", [this] { Click(Window().btnStopNow); }},
      {"by key", [this] { PressAlt(Qt::Key_N); }},
      {"while paused",
       [this] {
         Click(Window().btnPause);
         Click(Window().btnStopNow);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Again();
    RunFourOnTwo();
    // The test takes the looks itself: no quick look, which the key's wait
    // for the status may let run, settles the ended encoders' jobs before
    // the status is read.
    Window().PollTimer->stop();
    c.stop();
    EXPECT_EQ(StatusText(Window()), QString::fromLatin1(kStoppingNowText));
    EXPECT_THAT(launcher.ended, ElementsAre(kFirst, kFirst + 1));
    Tick();
    EXPECT_FALSE(Window().Timer1->isActive());
    EXPECT_EQ(launcher.started.size(), 2u);
    for (int row : {0, 1}) {
      EXPECT_THAT(ToolTip(row).toStdString(), HasSubstr("failed: stopped"));
    }
    EXPECT_THAT(ToolTip(3).toStdString(), HasSubstr("never begun"));
  }
}

TEST_F(RunSteeringTest, APausedRunStartsNothingAndKeepsItsCountUntilResumed) {
  RunFourOnTwo();
  const auto* count = Window().findChild<QLabel*>(QStringLiteral("RunCount"));
  ASSERT_NE(count, nullptr);
  // The first job ends before the pause.
  launcher.running[kFirst] = false;
  Window().PollTimerTimer();
  ASSERT_EQ(launcher.started.size(), 3u);
  const QString counted = count->text();
  const QString first_tip = ToolTip(0);

  Click(Window().btnPause);
  EXPECT_THAT(launcher.suspended, ElementsAre(kFirst + 1, kFirst + 2));
  EXPECT_EQ(Window().btnPause->text(), QStringLiteral("resume"));
  EXPECT_EQ(StatusText(Window()), QString::fromLatin1(kPausedText));
  // The looks go on and say so; an encoder that ends meanwhile makes room
  // for no job.
  launcher.running[kFirst + 1] = false;
  Window().PollTimerTimer();
  Window().Timer1Timer();
  EXPECT_EQ(StatusText(Window()), QString::fromLatin1(kPausedText));
  EXPECT_EQ(launcher.started.size(), 3u);
  EXPECT_EQ(count->text(), QStringLiteral("2/4"));
  EXPECT_NE(counted, QString());
  EXPECT_EQ(ToolTip(0), first_tip);
  EXPECT_TRUE(Window().Timer1->isActive());

  PressAlt(Qt::Key_R);
  EXPECT_EQ(Window().btnPause->text(), QStringLiteral("pause"));
  EXPECT_THAT(launcher.resumed, ElementsAre(kFirst + 2));
  Window().PollTimerTimer();
  EXPECT_EQ(launcher.started.size(), 4u);
  EndTheWatch();
  EXPECT_EQ(count->text(), QStringLiteral("4/4"));
  EXPECT_EQ(StatusText(Window()), QStringLiteral("complete."));
}

TEST_F(RunSteeringTest, ARunThatJoinsAPausedWatchWaitsWithIt) {
  RunFourOnTwo();
  Click(Window().btnPause);
  Type(Window().edtPrefix, QStringLiteral("second"));
  Click(Window().btnRun);
  ASSERT_EQ(launcher.started.size(), 4u);
  EXPECT_THAT(launcher.suspended,
              ElementsAre(kFirst, kFirst + 1, kFirst + 2, kFirst + 3));
  EXPECT_EQ(Window().btnPause->text(), QStringLiteral("resume"));
  Click(Window().btnPause);
  EXPECT_THAT(launcher.resumed,
              ElementsAre(kFirst, kFirst + 1, kFirst + 2, kFirst + 3));
  EndTheWatch();
}

TEST_F(RunSteeringTest, ClosingDuringARunAsksAndStopsItOnYes) {
  RunFourOnTwo();
  Click(Window().btnPause);
  // No: the window and the Run stay.
  EXPECT_FALSE(Window().close());
  EXPECT_THAT(dialogs.questions,
              ElementsAre(QString::fromLatin1(kCloseDuringRunQuestion)));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_TRUE(Window().Timer1->isActive());
  EXPECT_TRUE(launcher.ended.empty());

  dialogs.answers.push_back(Dialogs::Answer::kYes);
  Window().cmbWhenDone->setCurrentIndex(
      Window().cmbWhenDone->findText(QStringLiteral("shut down")));
  EXPECT_TRUE(Window().close());
  EXPECT_THAT(launcher.ended, ElementsAre(kFirst, kFirst + 1));
  EXPECT_FALSE(Window().Timer1->isActive());
  // The lock goes with the Run, and no countdown follows a Run stopped so.
  EXPECT_THAT(power.calls, ElementsAre(HasSubstr("KeepAwake"), "released"));
  EXPECT_EQ(Window().run().controls().when_done().countdown(), nullptr);
  // The log tells what became of the jobs at work.
  const std::string log = ReadBytes(LastRunLog(log_folder));
  EXPECT_THAT(log, HasSubstr("\tfailed\t"));
  EXPECT_THAT(log, HasSubstr("\tstopped"));
  EXPECT_THAT(log, HasSubstr("0 of 4 outputs made"));

  // Once the Run has ended, the window closes without a question.
  Again();
  dialogs.questions.clear();
  RunFourOnTwo();
  EndTheWatch();
  EXPECT_TRUE(Window().close());
  EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(RunSteeringTest, ThePriorityChosenReachesTheEncoders) {
  struct Case {
    const char* chosen;
    StartPriority priority;
  };
  const Case cases[] = {{"normal", StartPriority::kNormal},
                        {"below", StartPriority::kBelow},
                        {"idle", StartPriority::kIdle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Again();
    TForm1& form = Window();
    form.cmbPriority->setCurrentIndex(
        form.cmbPriority->findText(QString::fromLatin1(c.chosen)));
    RunFourOnTwo();
    EXPECT_THAT(launcher.priorities, ElementsAre(c.priority, c.priority));
    Click(Window().btnStopNow);
    Tick();
  }
}

TEST_F(RunSteeringTest, TheSettingsPriorityIsOfferedUntilTheUserChooses) {
  WriteBytes(dir / "zantor.ini",
             "vdmdir=C:\\vdm\r\nendwav=sound/end.wav\r\npriority=below\r\n");
  EXPECT_EQ(Window().cmbPriority->currentText(), QStringLiteral("below"));
}

TEST_F(RunSteeringTest, TheSystemIsKeptAwakeForTheRunsLength) {
  RunFourOnTwo();
  EXPECT_THAT(power.calls, ElementsAre("KeepAwake zantor runs a batch of 4 "
                                       "jobs"));
  EndTheWatch();
  EXPECT_THAT(power.calls, ElementsAre(HasSubstr("KeepAwake"), "released"));

  // keepawake=0: nothing is asked.
  Again();
  power.calls.clear();
  WriteBytes(dir / "zantor.ini",
             "vdmdir=C:\\vdm\r\nendwav=sound/end.wav\r\nkeepawake=0\r\n");
  RunFourOnTwo();
  EndTheWatch();
  EXPECT_TRUE(power.calls.empty());

  // Without logind: the Run goes on, and the status line says so once.
  Again();
  WriteBytes(dir / "zantor.ini", "vdmdir=C:\\vdm\r\nendwav=sound/end.wav\r\n");
  power.refusal = "Could not keep the system awake: there is no system bus";
  RunFourOnTwo();
  EXPECT_THAT(StatusText(Window()).toStdString(),
              HasSubstr("there is no system bus; the system may sleep"));
  EXPECT_TRUE(Window().Timer1->isActive());
  EndTheWatch();
  EXPECT_EQ(StatusText(Window()), QStringLiteral("complete."));
}

TEST_F(RunSteeringTest, WhatFollowsTheEndComesAfterTheSound) {
  // "nothing" at every start, whatever was chosen last time.
  EXPECT_EQ(Window().cmbWhenDone->currentText(), QStringLiteral("nothing"));
  Window().cmbWhenDone->setCurrentIndex(
      Window().cmbWhenDone->findText(QStringLiteral("sleep")));
  RunFourOnTwo();
  EndTheWatch();
  ASSERT_EQ(sound_player.played.size(), 1u);
  CountdownDialog* countdown = form_->run().controls().when_done().countdown();
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(countdown->lblCountdown->text(),
            QStringLiteral("The system goes to sleep in 60 s."));
  Click(countdown->btnCancel);
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return !form_->run().controls().when_done().countdown(); }));
  EXPECT_THAT(power.calls, ElementsAre(HasSubstr("KeepAwake"), "released"));

  Again();
  EXPECT_EQ(Window().cmbWhenDone->currentText(), QStringLiteral("nothing"));
  Window().cmbWhenDone->setCurrentIndex(
      Window().cmbWhenDone->findText(QStringLiteral("quit zantor")));
  sound_player.played.clear();
  RunFourOnTwo();
  EndTheWatch();
  EXPECT_EQ(sound_player.played.size(), 1u);
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(RunSteeringTest, EachJobsTimesInItsToolTipAndTheLastLogFromTheMenu) {
  Window().lastlog1->trigger();
  EXPECT_THAT(dialogs.check_messages,
              ElementsAre(QString::fromLatin1(kNoRunLogText)));
  EXPECT_TRUE(dialogs.opened_files.empty());

  RunFourOnTwo();
  EndTheWatch();
  // Each job ran for no time at all here; its line tells when.
  for (int row = 0; row < 4; ++row) {
    EXPECT_THAT(ToolTip(row).toStdString(), HasSubstr("\nmissing in 0 s ("))
        << row;
  }
  const std::string log = Window().run().last_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.rfind(log_folder, 0), 0u) << log;
  Window().lastlog1->trigger();
  EXPECT_THAT(dialogs.opened_files, ElementsAre(QString::fromStdString(log)));
  const std::string text = ReadBytes(log);
  EXPECT_THAT(text, HasSubstr("t.job"));
  EXPECT_THAT(text, HasSubstr("0 of 4 outputs made"));
  for (const char* output : {"ep1.avi", "ep2.avi", "ep3.avi", "ep4.avi"}) {
    EXPECT_THAT(text, HasSubstr(output));
  }
}

}  // namespace
}  // namespace zantor::ui::testing
