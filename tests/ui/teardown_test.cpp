// The window closed and destroyed in the states a user leaves it in (with
// items, with the marks of a Run, during a Run), which the sanitizer build
// runs too; the input list's one change a removal; and a failure in a slot
// of the input list that reaches the error handler and leaves the list
// usable.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"
#include "ui/handler_guard.h"
#include "ui/input_list.h"

namespace zantor::ui::testing {
namespace {

using Names = std::vector<std::string>;

class TeardownTest : public WindowTest {};

TEST_F(TeardownTest, TheWindowGoesWithItemsWithMarksAndDuringARun) {
  struct Case {
    const char* what;
    std::function<void(TForm1&)> leave;
  };
  const Case cases[] = {
      {"with items", [](TForm1&) {}},
      {"with the marks of a Run",
       [this](TForm1& form) {
         Click(form.btnRun);
         // One encoder a job: each ends as soon as it starts.
         for (int tick = 0; tick < 10 && form.Timer1->isActive(); ++tick) {
           launcher.FinishAll();
           form.Timer1Timer();
         }
         ASSERT_FALSE(form.Timer1->isActive());
       }},
      {"during a Run of several encoders",
       [this](TForm1& form) {
         form.spnEncoders->setValue(2);
         Click(form.btnRun);
         ASSERT_TRUE(form.Timer1->isActive());
         form.Timer1Timer();
         // Closed during a Run, the window asks first.
         dialogs.answers.push_back(Dialogs::Answer::kYes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = std::make_unique<TForm1>(Context(), dialogs, launcher,
                                         window_titles, sound_player, power);
    FillInputs(*form, {"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"});
    form->show();
    c.leave(*form);
    form->close();
    form.reset();
    QApplication::processEvents();
  }
  EXPECT_EQ(dialogs.Shown(),
            std::vector<QString>{QString::fromLatin1(kCloseDuringRunQuestion)});
}

// The input list alone, its failures reported where a test sees them.
class InputListSlotsTest : public ::testing::Test {
 protected:
  InputListSlotsTest()
      : inputs_(&list_, &counter_, HandlerGuard([this](std::exception_ptr f) {
          try {
            std::rethrow_exception(f);
          } catch (const std::exception& error) {
            failures_.push_back(error.what());
          }
        })) {
    QObject::connect(&inputs_, &InputList::Changed, [this] { ++changes_; });
    inputs_.Add({"/c/0.avi", "/c/1.avi", "/c/2.avi", "/c/3.avi", "/c/4.avi",
                 "/c/5.avi"},
                InputTypes());
    changes_ = 0;
  }
  void Select(const std::vector<int>& rows) {
    for (int row : rows) list_.item(row)->setSelected(true);
  }

  QListWidget list_;
  QLabel counter_;
  std::vector<std::string> failures_;
  int changes_ = 0;
  InputList inputs_;
};

TEST_F(InputListSlotsTest, RemovingSeveralItemsIsOneChange) {
  Select({0, 2, 3, 5});
  inputs_.RemoveSelected();
  EXPECT_EQ(inputs_.Names(), (Names{"/c/1.avi", "/c/4.avi"}));
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(counter_.text(), QStringLiteral("2 file(s)"));
  // Nothing selected, nothing removed, no change.
  inputs_.RemoveSelected();
  EXPECT_EQ(changes_, 1);
}

// What follows a change fails: the failure reaches the handler instead of
// unwinding through Qt, and the list goes on working.
TEST_F(InputListSlotsTest, AFailureInASlotReachesTheHandlerAndTheListStays) {
  bool fail = true;
  QObject::connect(&inputs_, &InputList::Changed, [&fail] {
    if (fail) throw std::runtime_error("the marks could not follow");
  });
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"remove from the menu",
       [this] {
         Select({1});
         inputs_.remove1->trigger();
       }},
      {"sort from the menu", [this] { inputs_.sortbyname1->trigger(); }},
      {"the list's own change", [this] { list_.takeItem(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    failures_.clear();
    c.act();
    EXPECT_EQ(failures_,
              std::vector<std::string>{"the marks could not follow"});
  }
  fail = false;
  failures_.clear();
  Select({0});
  inputs_.remove1->trigger();
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(counter_.text(),
            QString::number(list_.count()) + QStringLiteral(" file(s)"));
}

}  // namespace
}  // namespace zantor::ui::testing
