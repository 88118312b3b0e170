// The controls of a Run at work: what each offers in each state, what they ask
// of the Run and show, the system kept awake from the start to the end (and a
// Run that goes on without it), and the priority and the end's choice.

#include "ui/run_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "ui/remembered_values.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::FakePowerRequests;

// Holds the controls over a plain window, with callbacks that only record what was asked. No Run
// stands behind them, so every state seen in these tests comes from the controls themselves.
class RunControlsTest : public ::testing::Test {
 protected:
  RunControlsTest() {
    window.resize(400, 200);
    // Built in the constructor's body, when all members exist, since the callbacks write to them
    // through this. The actions are given by position: stop starting, stop now, pause, resume,
    // status text.
    controls = std::make_unique<RunControls>(
        &window, power,
        RunControls::Actions{[this] { asked.push_back("stop starting"); },
                             [this] { asked.push_back("stop now"); },
                             [this] { asked.push_back("pause"); },
                             [this] { asked.push_back("resume"); },
                             [this](const QString& text) { status = text; }},
        [this] { ++quits; });
    window.show();
    // The buttons need no place of their own to take their keys.
    window.activateWindow();
    // EXPECT and not ASSERT, because googletest's fatal checks return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::activeWindow(), &window);
  }
  // Which of stop, stop now and pause are offered.
  std::vector<bool> Offered() const {
    // The order is fixed, and the expected lists below rely on it: {false, true, false} means that
    // only "stop now" is offered.
    return {controls->btnStop->isEnabled(), controls->btnStopNow->isEnabled(),
            controls->btnPause->isEnabled()};
  }

  // Members are destroyed in reverse order, so the controls go before the window and the power
  // requests they were given.
  QWidget window;
  FakePowerRequests power;
  std::unique_ptr<RunControls> controls;
  std::vector<std::string> asked;
  QString status;
  int quits = 0;
};

TEST_F(RunControlsTest, OfferWhatFitsEachState) {
  EXPECT_EQ(Offered(), (std::vector<bool>{false, false, false}));
  // Started returns a note only when the system could not be kept awake, so an empty result means
  // that the request was granted.
  EXPECT_FALSE(controls->Started(true, "a batch"));
  EXPECT_EQ(Offered(), (std::vector<bool>{true, true, true}));

  QTest::mouseClick(controls->btnPause, Qt::LeftButton);
  EXPECT_EQ(controls->state(), RunControls::State::kPaused);
  EXPECT_EQ(controls->btnPause->text(), QStringLiteral("resume"));
  EXPECT_EQ(status, QString::fromLatin1(kPausedText));
  // Qt clears a button's shortcut when it is given a text without an ampersand, so the shortcut
  // has to be set again after each change of the label.
  EXPECT_EQ(controls->btnPause->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
  QTest::mouseClick(controls->btnPause, Qt::LeftButton);
  EXPECT_EQ(controls->state(), RunControls::State::kRunning);
  EXPECT_EQ(status, QStringLiteral("wait."));

  QTest::mouseClick(controls->btnStop, Qt::LeftButton);
  EXPECT_EQ(controls->state(), RunControls::State::kStopping);
  EXPECT_EQ(status, QString::fromLatin1(kStoppingText));
  // Stopping: only "stop now" is left.
  EXPECT_EQ(Offered(), (std::vector<bool>{false, true, false}));
  QTest::mouseClick(controls->btnStopNow, Qt::LeftButton);
  EXPECT_EQ(status, QString::fromLatin1(kStoppingNowText));
  // One request for each click, in order. The stop came from the running state, so no second
  // "resume" goes before it.
  EXPECT_EQ(asked, (std::vector<std::string>{"pause", "resume", "stop starting",
                                             "stop now"}));
  controls->Ended(&window);
  EXPECT_EQ(Offered(), (std::vector<bool>{false, false, false}));
}

// Both stop buttons, pressed while paused, must ask for the resume themselves, and before the
// stop. Ended closes each round, so that the next Started begins a new Run.
TEST_F(RunControlsTest, APausedRunIsResumedBeforeItStops) {
  struct Case {
    QPushButton* RunControls::*button;
    const char* stop;
  };
  const Case cases[] = {{&RunControls::btnStop, "stop starting"},
                        {&RunControls::btnStopNow, "stop now"}};
  for (const Case& c : cases) {
    asked.clear();
    controls->Started(false, "");
    QTest::mouseClick(controls->btnPause, Qt::LeftButton);
    // The case holds a pointer to a member, and unique_ptr has no ->* operator, so the controls
    // are dereferenced first.
    QTest::mouseClick((*controls).*c.button, Qt::LeftButton);
    EXPECT_EQ(asked, (std::vector<std::string>{"pause", "resume", c.stop}));
    controls->Ended(&window);
  }
}

TEST_F(RunControlsTest, TheSystemIsKeptAwakeFromTheStartToTheEnd) {
  EXPECT_FALSE(controls->Started(true, "a batch of 3 jobs"));
  // A Run that joins the one at work takes no second lock.
  EXPECT_FALSE(controls->Started(true, "another"));
  EXPECT_EQ(power.calls,
            std::vector<std::string>{"KeepAwake a batch of 3 jobs"});
  // One Ended releases the lock although Started was called twice: the starts are not counted.
  controls->Ended(&window);
  EXPECT_EQ(power.calls, (std::vector<std::string>{
                             "KeepAwake a batch of 3 jobs", "released"}));

  // Without the setting, nothing is asked.
  power.calls.clear();
  EXPECT_FALSE(controls->Started(false, "x"));
  controls->Ended(&window);
  EXPECT_TRUE(power.calls.empty());

  // Without logind the Run goes on, with one note.
  power.refusal = "Could not keep the system awake: no logind";
  const std::optional<QString> note = controls->Started(true, "x");
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->startsWith(
      QStringLiteral("Could not keep the system awake: no logind")));
  // The refused lock changes only the return value; the state is the same as after a granted one.
  EXPECT_EQ(controls->state(), RunControls::State::kRunning);
  controls->Ended(&window);
}

TEST_F(RunControlsTest, ThePriorityAndTheEndsChoice) {
  EXPECT_EQ(controls->priority(), EncoderPriority::kNormal);
  controls->SetPriority(EncoderPriority::kIdle);
  EXPECT_EQ(controls->cmbPriority->currentText(), QStringLiteral("idle"));
  EXPECT_EQ(controls->priority(), EncoderPriority::kIdle);
  // The box itself holds the priority: a change of its index, with no call to SetPriority, is what
  // priority() then returns. Index 1 is "below" and index 2 "idle".
  controls->cmbPriority->setCurrentIndex(1);
  EXPECT_EQ(controls->priority(), EncoderPriority::kBelow);

  controls->Started(false, "");
  // Chosen after the start, as the choice counts when the Run ends. It is looked up by its text,
  // so the test does not depend on the order of the entries.
  controls->cmbWhenDone->setCurrentIndex(
      controls->cmbWhenDone->findText(QStringLiteral("quit zantor")));
  controls->Ended(&window);
  // The quit callback has run by the time Ended returns, exactly once, with no turn of the event
  // loop in between.
  EXPECT_EQ(quits, 1);
}

// Plays two starts of the program over one user.ini. The inner block ends the first
// RememberedValues before the second one reads the file.
TEST_F(RunControlsTest, ThePriorityChosenIsKeptForTheNextStart) {
  const zantor::testing::TempDir dir;
  const QString file = QString::fromStdString(dir / "user.ini");
  // These widgets are here because RememberedValues takes them; the test checks only the priority.
  QComboBox templates;
  QLineEdit output_dir, prefix, start;
  QCheckBox sequence;
  QSpinBox encoders;
  {
    RememberedValues values(&templates, &output_dir, &prefix, &sequence, &start,
                            &encoders, file);
    values.AddChoice(controls->cmbPriority, "priority");
    values.Restore();
    // Nothing kept yet: the setting's stays.
    controls->SetPriority(EncoderPriority::kBelow);
    controls->cmbPriority->setCurrentIndex(2);
  }
  // The actions are left empty, as no button of these controls is pressed.
  RunControls next(&window, power, {}, [] {});
  // The setting says normal before Restore runs, so the idle expected at the end can only come
  // from the file.
  next.SetPriority(EncoderPriority::kNormal);
  RememberedValues values(&templates, &output_dir, &prefix, &sequence, &start,
                          &encoders, file);
  // The key must be the one used in the first round, as it ties the box to its kept value.
  values.AddChoice(next.cmbPriority, "priority");
  values.Restore();
  EXPECT_EQ(next.priority(), EncoderPriority::kIdle);
}

}  // namespace
}  // namespace zantor::ui::testing
