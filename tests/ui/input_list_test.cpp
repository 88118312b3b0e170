// The input list as people build it: the program's own arguments, the
// Delete key and the context menu, the marks of a Run going with every
// change, names elided so the file name shows, and the values kept from
// one start to the next.

#include "ui/input_list.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <filesystem>
#include <functional>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;
using Names = std::vector<std::string>;

// Tests the input list through real windows, and once as a bare list widget with its counter. The
// fixture's helpers make files on disk and send clicks and menu events to the list's viewport.
// Window tests fill the list, act as a user would, then compare the stored names, the counter
// label and the status text. Tests that click on items show the window first and wait until it is
// exposed, because the helpers take their points from the laid-out items.
class InputListTest : public WindowTest {
 protected:
  // Makes the files `names` (below `dir`, their folders too).
  void MakeFiles(const Names& names) {
    for (const std::string& name : names) {
      std::filesystem::create_directories(
          std::filesystem::path(dir / name).parent_path());
      WriteBytes(dir / name, "x");
    }
  }

  static QPoint ItemCentre(TForm1& form, int row) {
    // The rectangle is in viewport coordinates, so events at this point go to the viewport and not
    // to the list widget itself.
    return form.lstFiles->visualItemRect(form.lstFiles->item(row)).center();
  }

  // Clicks item `row`, holding `modifiers` (Ctrl adds it to the selection).
  static void ClickItem(TForm1& form, int row,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(form.lstFiles->viewport(), Qt::LeftButton, modifiers,
                      ItemCentre(form, row));
  }

  // Opens the list's context menu over item `row`, as a right click does,
  // and clicks its item `caption`.
  static void ChooseFromContextMenu(TForm1& form, int row,
                                    const QString& caption) {
    QWidget* viewport = form.lstFiles->viewport();
    const QPoint at = ItemCentre(form, row);
    // The event carries the point twice, once relative to the viewport and once on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("lstFilesMenu"));
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_NE(menu, nullptr);
    // Showing a popup may need the event loop, so the wait runs it for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == caption) chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << caption.toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << caption.toStdString();
    // Clicking at the action's place, instead of calling trigger(), takes the path of a real
    // click, which also closes the menu.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(chosen).center());
    EXPECT_FALSE(menu->isVisible());
  }
};

TEST_F(InputListTest, TheProgramsArgumentsAreAddedAsIfDropped) {
  MakeFiles({"a.mpg", "v/ep2.avi", "v/ep1.avi", "v/readme.txt"});
  std::filesystem::create_directories(dir / "empty");
  AppContext context = Context();
  // Inputs keep their order and a folder is replaced by its videos: v gives ep1 and ep2 in name
  // order, though ep2 was made first, and readme.txt is left out. Then comes a.mpg.
  context.inputs = {dir / "v", dir / "a.mpg", dir / "empty"};
  TForm1 form(context, dialogs, launcher, window_titles, sound_player, power);
  EXPECT_EQ(form.InputNames(),
            (Names{dir / "v/ep1.avi", dir / "v/ep2.avi", dir / "a.mpg"}));
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("3 file(s)"));
  // The / binds tighter than the +, so the path is built first and then joined to the message. A
  // folder without videos is reported in the status line, not in a box.
  EXPECT_EQ(StatusText(form),
            QString::fromStdString("no video files in " + dir / "empty"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(InputListTest, TheDeleteKeyAndTheMenusRemoveTakeTheSelectedItemsAway) {
  struct Case {
    const char* what;
    std::function<void(TForm1&)> remove;
  };
  const Case cases[] = {
      {"Delete key",
       [](TForm1& form) { QTest::keyClick(form.lstFiles, Qt::Key_Delete); }},
      {"context menu",
       [](TForm1& form) {
         // Row 3 is one of the two selected rows. Opening the menu over it has to leave row 1
         // selected too, or only one name would go.
         ChooseFromContextMenu(form, 3, QStringLiteral("remove"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm1 form(Context(), dialogs, launcher, window_titles, sound_player,
                power);
    FillInputs(form,
               {"/c/0.avi", "/c/1.avi", "/c/2.avi", "/c/3.avi", "/c/4.avi"});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A plain click selects row 1 alone, and the Ctrl click adds row 3. Removing both leaves rows
    // 0, 2 and 4.
    ClickItem(form, 1);
    ClickItem(form, 3, Qt::ControlModifier);
    ASSERT_EQ(form.lstFiles->selectedItems().size(), 2);

    c.remove(form);
    EXPECT_EQ(form.InputNames(), (Names{"/c/0.avi", "/c/2.avi", "/c/4.avi"}));
    EXPECT_EQ(form.lblCnt->text(), QStringLiteral("3 file(s)"));

    // With nothing selected, nothing goes.
    form.lstFiles->clearSelection();
    QTest::keyClick(form.lstFiles, Qt::Key_Delete);
    EXPECT_EQ(form.lstFiles->count(), 3);
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(InputListTest, TheMenusSortByNameOrdersInNaturalOrder) {
  TForm1& form = Form();
  FillInputs(
      {"/c/ep10.avi", "/c/Ep2.avi", "/c/ep1.avi", "/b/z.avi", "/c/ep2.avi"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ChooseFromContextMenu(form, 0, QStringLiteral("sort by name"));
  // Whole paths are compared, so /b/z.avi leads. Digits count as numbers, which puts ep2 before
  // ep10, and case does not part Ep2 from ep2.
  EXPECT_EQ(form.InputNames(), (Names{"/b/z.avi", "/c/ep1.avi", "/c/Ep2.avi",
                                      "/c/ep2.avi", "/c/ep10.avi"}));
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("5 file(s)"));

  // The job list follows the new order.
  dialogs.save_answers.push_back(QString::fromStdString(dir / "x.jobs"));
  Click(form.btnSave);
  const std::string list = ReadBytes(dir / "x.jobs");
  // Output numbers follow the rows after the sort: ep1.avi is now second and gets ep2, while
  // ep10.avi, dropped first, is fifth and gets ep5.
  EXPECT_LT(list.find("in=/c/ep1.avi out=E:\\out\\ep2.avi"),
            list.find("in=/c/ep10.avi out=E:\\out\\ep5.avi"));
}

// The list by itself, with the marks a Run leaves: every change of the
// list takes them away.
TEST(InputListMarksTest, EveryChangeOfTheListTakesTheMarksAway) {
  struct Case {
    const char* what;
    // Takes the widget as well as the list, because a selection and a row move are made on the
    // widget, behind the list's back.
    std::function<void(InputList&, QListWidget&)> change;
    Names after;
  };
  // Declared before the cases, whose lambdas hold a reference to it.
  const InputTypes types = InputTypes::FromList(kDefaultInputTypes);
  const Case cases[] = {
      {"names added",
       [&types](InputList& list, QListWidget&) {
         list.Add({"/d/x.avi"}, types);
       },
       {"/c/b.avi", "/c/a.avi", "/c/c.avi", "/d/x.avi"}},
      {"a drop of nothing",
       [&types](InputList& list, QListWidget&) { list.Add({}, types); },
       {"/c/b.avi", "/c/a.avi", "/c/c.avi"}},
      {"removed",
       [](InputList& list, QListWidget& widget) {
         // Row 1 is the one without a mark, so both marked rows survive the removal and have to be
         // cleared where they stand.
         widget.item(1)->setSelected(true);
         list.RemoveSelected();
       },
       {"/c/b.avi", "/c/c.avi"}},
      {"sorted",
       [](InputList& list, QListWidget&) { list.SortByName(); },
       {"/c/a.avi", "/c/b.avi", "/c/c.avi"}},
      {"moved",
       [](InputList&, QListWidget& widget) {
         // Moves the last row in front of the first, turning b, a, c into c, b, a. It goes through
         // the model alone, so the list has to notice the change itself.
         widget.model()->moveRow(QModelIndex(), 2, QModelIndex(), 0);
       },
       {"/c/c.avi", "/c/b.avi", "/c/a.avi"}},
      {"cleared", [](InputList& list, QListWidget&) { list.Clear(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Widget and label are declared before the list that gets their addresses, so they are
    // destroyed after it.
    QListWidget widget;
    QLabel counter;
    InputList list(&widget, &counter);
    // The names are out of order on purpose: adding keeps b, a, c as given, so the sort case has
    // something to change.
    list.Add({"/c/b.avi", "/c/a.avi", "/c/c.avi"}, types);
    const QIcon icon =
        widget.style()->standardIcon(QStyle::SP_DialogApplyButton);
    list.Mark(0, icon, QStringLiteral("made: E:\\out\\ep1.avi"));
    list.Mark(2, icon, QStringLiteral("made: E:\\out\\ep3.avi"));
    ASSERT_FALSE(widget.item(0)->icon().isNull());
    // A mark adds its note to the tooltip on a second line, below the name.
    ASSERT_EQ(widget.item(0)->toolTip(),
              QStringLiteral("/c/b.avi\nmade: E:\\out\\ep1.avi"));

    c.change(list, widget);
    EXPECT_EQ(list.Names(), c.after);
    EXPECT_EQ(counter.text(),
              QString::number(c.after.size()) + QStringLiteral(" file(s)"));
    // Without a mark the tooltip is the item's text alone. After clearing there are no rows, and
    // the counter check above covers that case.
    for (int row = 0; row < widget.count(); ++row) {
      EXPECT_TRUE(widget.item(row)->icon().isNull()) << row;
      EXPECT_EQ(widget.item(row)->toolTip(), widget.item(row)->text()) << row;
    }
  }
}

TEST_F(InputListTest, LongNamesAreElidedInTheMiddleAndKeptWholeBehind) {
  const std::string folder = "/home/me/videos/holiday 2024 part ";
  Names names;
  for (int k = 0; k < 3; ++k) {
    // The names differ only in the last digit before .mpg, far to the right of what the list can
    // show.
    names.push_back(folder + std::string(60, 'x') + "/holiday 2024 part 0001" +
                    std::to_string(k) + ".mpg");
  }
  TForm1& form = Form();
  FillInputs(names);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QListWidget* list = form.lstFiles;
  EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  // A hidden scroll bar could still have a range to scroll through, so the range is checked as
  // well.
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
  for (int row = 0; row < list->count(); ++row) {
    SCOPED_TRACE(row);
    // Each item is as wide as the list shows, so the delegate elides its
    // text rather than the list cutting it off at the right.
    EXPECT_LE(list->visualItemRect(list->item(row)).width(),
              list->viewport()->width());
    // Eliding is a matter of drawing only: the item's text has to stay the full path.
    EXPECT_EQ(list->item(row)->text().toStdString(), names[row]);
    EXPECT_EQ(list->item(row)->toolTip().toStdString(), names[row]);
  }
  EXPECT_EQ(form.InputNames(), names);
}

TEST_F(InputListTest, TheChosenValuesAreKeptFromOneStartToTheNext) {
  // One context serves the first three windows, and the kept values travel with it. The later
  // windows call Context() anew and so begin without them.
  const AppContext context = Context();
  const std::string ini = ReadBytes(dir / "zantor.ini");
  {
    // The block destroys the first window before the second is built, so whatever is kept has to
    // be stored by then.
    TForm1 first(context, dialogs, launcher, window_titles, sound_player,
                 power);
    ChooseTemplate(first, QStringLiteral("u.job"));
    Type(first.edtOutputdir, QStringLiteral("%inputdir%\\enc"));
    Type(first.edtPrefix, QStringLiteral("ep"));
    // Typed before the click on cbSeq, because unchecking that box disables this field.
    Type(first.edtCnt, QStringLiteral("5"));
    Click(first.cbSeq);
    first.spnEncoders->setValue(3);
    ASSERT_TRUE(Drop(first.lstFiles->viewport(), FileUrls({"/c/a.avi"})));
  }
  {
    TForm1 second(context, dialogs, launcher, window_titles, sound_player,
                  power);
    EXPECT_EQ(second.cmbTemplate->currentText(), QStringLiteral("u.job"));
    EXPECT_EQ(second.edtOutputdir->text(), QStringLiteral("%inputdir%\\enc"));
    EXPECT_EQ(second.edtPrefix->text(), QStringLiteral("ep"));
    EXPECT_FALSE(second.cbSeq->isChecked());
    EXPECT_FALSE(second.edtCnt->isEnabled());
    // The number is kept although its field is disabled, so it is there again when cbSeq is
    // checked.
    EXPECT_EQ(second.edtCnt->text(), QStringLiteral("5"));
    EXPECT_EQ(second.spnEncoders->value(), 3);
    // The input list is not kept.
    EXPECT_EQ(second.lstFiles->count(), 0);
  }
  // A template that is gone leaves the box without a choice; the rest
  // stays.
  std::filesystem::remove(dir / "job/u.job");
  // The stored name u.job no longer matches a file. That costs only the template choice and raises
  // no box, as the dialogs check below confirms.
  TForm1 third(context, dialogs, launcher, window_titles, sound_player, power);
  EXPECT_EQ(third.cmbTemplate->currentIndex(), -1);
  EXPECT_EQ(third.edtPrefix->text(), QStringLiteral("ep"));
  // Nothing of it went into the settings file beside the program.
  EXPECT_EQ(ReadBytes(dir / "zantor.ini"), ini);
  EXPECT_TRUE(dialogs.Shown().empty());

  // Another store starts from the window's own initial values.
  TForm1 fresh(Context(), dialogs, launcher, window_titles, sound_player,
               power);
  EXPECT_EQ(fresh.cmbTemplate->currentIndex(), -1);
  EXPECT_EQ(fresh.edtOutputdir->text(), QString());
  EXPECT_TRUE(fresh.cbSeq->isChecked());
  EXPECT_EQ(fresh.edtCnt->text(), QStringLiteral("1"));
  EXPECT_EQ(fresh.spnEncoders->value(), 1);

  // Until the user chooses, the number of encoders is the setting's.
  WriteBytes(dir / "zantor.ini", ini + "encoders=4\r\n");
  TForm1 set(Context(), dialogs, launcher, window_titles, sound_player, power);
  // With nothing stored, the 4 from the settings file takes the place of the initial 1 seen in the
  // window before.
  EXPECT_EQ(set.spnEncoders->value(), 4);
}

}  // namespace
}  // namespace zantor::ui::testing
