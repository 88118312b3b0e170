// What follows a Run that is done: the choices the system allows, nothing
// by default, quitting, and the countdown before sleep and shut down whose
// cancel asks nothing of the system.

#include "ui/when_done.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/fake_os.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::FakePowerRequests;

QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

class WhenDoneTest : public ::testing::Test {
 protected:
  // The choices of all tests work on the fixture's one box and its fakes. The countdown is set to
  // 2 s before RunIsDone can start it, and the waits in the tests are sized for that.
  std::unique_ptr<WhenDoneChoice> Choice() {
    auto choice = std::make_unique<WhenDoneChoice>(
        &box, power, [this] { ++quits; },
        HandlerGuard([this](std::exception_ptr failure) {
          // An exception_ptr gives up its message only when rethrown; the texts land in `errors`
          // in the order of the failures.
          try {
            std::rethrow_exception(failure);
          } catch (const std::exception& error) {
            errors.push_back(error.what());
          }
        }));
    choice->countdown_seconds = 2;
    return choice;
  }
  // findText gives -1 for a text the box does not hold, and index -1 leaves nothing selected, so
  // the text must match an item exactly.
  void Choose(const char* text) {
    box.setCurrentIndex(box.findText(QString::fromLatin1(text)));
  }

  // Declared before `box`, its child: members are destroyed in reverse order, so the box leaves
  // its parent first. The other way round the window would delete a child that is not on the heap.
  QWidget window;
  QComboBox box{&window};
  FakePowerRequests power;
  int quits = 0;
  std::vector<std::string> errors;
};

TEST_F(WhenDoneTest, OffersWhatTheSystemAllowsWithNothingChosen) {
  struct Case {
    bool can_suspend;
    bool can_power_off;
    QStringList items;
  };
  const Case cases[] = {
      {true, true, {"nothing", "quit zantor", "sleep", "shut down"}},
      {false, true, {"nothing", "quit zantor", "shut down"}},
      {true, false, {"nothing", "quit zantor", "sleep"}},
      {false, false, {"nothing", "quit zantor"}},
  };
  for (const Case& c : cases) {
    // Both answers are set before the choice is built; the box must then hold exactly this case's
    // items, with none left from the case before.
    power.can_suspend = c.can_suspend;
    power.can_power_off = c.can_power_off;
    auto choice = Choice();
    EXPECT_EQ(Items(box), c.items);
    EXPECT_EQ(choice->choice(), WhenDone::kNothing);
    choice->RunIsDone(&window);
    EXPECT_EQ(choice->countdown(), nullptr);
  }
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(power.calls.empty());
}

TEST_F(WhenDoneTest, QuitClosesAtOnce) {
  auto choice = Choice();
  Choose("quit zantor");
  EXPECT_EQ(choice->choice(), WhenDone::kQuit);
  choice->RunIsDone(&window);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(choice->countdown(), nullptr);
}

TEST_F(WhenDoneTest, TheCountdownEndsInTheSystemsCall) {
  struct Case {
    const char* choice;
    const char* text;
    const char* call;
  };
  const Case cases[] = {
      {"sleep", "The system goes to sleep in 2 s.", "Suspend"},
      {"shut down", "The system shuts down in 2 s.", "PowerOff"},
  };
  for (const Case& c : cases) {
    power.calls.clear();
    auto choice = Choice();
    Choose(c.choice);
    choice->RunIsDone(&window);
    CountdownDialog* countdown = choice->countdown();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->lblCountdown->text(), QString::fromLatin1(c.text));
    // Nothing is asked while it counts.
    QTest::qWait(1200);
    EXPECT_TRUE(power.calls.empty());
    // 1200 ms lies between the first and the second tick of a second each, so the 2 has become 1
    // and about 800 ms remain.
    EXPECT_EQ(countdown->seconds_left(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !power.calls.empty(); }, 3000));
    EXPECT_EQ(power.calls, std::vector<std::string>{c.call});
    // The pointer turns null only once the dialog has gone, which may take another turn of the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !choice->countdown(); }, 1000));
  }
}

TEST_F(WhenDoneTest, CancelAsksNothingOfTheSystem) {
  auto choice = Choice();
  Choose("shut down");
  choice->RunIsDone(&window);
  ASSERT_NE(choice->countdown(), nullptr);
  QTest::mouseClick(choice->countdown()->btnCancel, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !choice->countdown(); }, 1000));
  // Longer than the whole 2 s countdown: one that went on unseen after the cancel would have made
  // its call by now.
  QTest::qWait(2500);
  EXPECT_TRUE(power.calls.empty());
}

TEST_F(WhenDoneTest, ARefusalOfTheSystemIsReported) {
  auto choice = Choice();
  Choose("sleep");
  power.refusal = "Could not put the system to sleep: Access denied";
  choice->RunIsDone(&window);
  // The refusal comes only when the 2 s are over, long after RunIsDone has returned, so it is
  // awaited in `errors`.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 4000));
  EXPECT_EQ(errors, std::vector<std::string>{*power.refusal});
}

}  // namespace
}  // namespace zantor::ui::testing
