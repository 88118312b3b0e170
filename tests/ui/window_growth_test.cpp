// The window made larger: the list takes the room, the template and output
// folder boxes the width, and what lies under the list keeps its distance
// to the bottom edge. Its size and place are kept for the next start, where
// they fit on a screen of the desktop then.

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <optional>

#include "tests/ui/window_fixture.h"
#include "ui/window_place.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::WriteBytes;

// The client area without the menu bar; the window itself is higher by the menu's height, which
// depends on the system's style and font.
constexpr QSize kLeastClient(225, 387);

class WindowGrowthTest : public WindowTest {
 protected:
  /// A window over the program folder that keeps its values in `values`.
  std::unique_ptr<TForm1> Window(const std::string& values) {
    // Context() names a new file of values at each call. Replacing it lets two windows share one
    // file, or a window start from a file the test wrote.
    AppContext context = Context();
    context.user_settings_file = QString::fromStdString(values);
    return std::make_unique<TForm1>(context, dialogs, launcher, window_titles,
                                    sound_player, power);
  }

  static void Show(TForm1& form) {
    form.show();
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  // The available area leaves out what the system reserves, such as a task bar.
  static QRect MainScreen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
  }
};

TEST_F(WindowGrowthTest, OpensAtItsLeastSizeAndGetsNoSmaller) {
  TForm1& form = Form();
  Show(form);
  const QSize least(225, form.MainMenu1->height() + 387);
  EXPECT_EQ(form.size(), least);
  EXPECT_EQ(form.minimumSize(), least);
  EXPECT_GT(form.maximumWidth(), 2000);
  EXPECT_GT(form.maximumHeight(), 2000);

  form.resize(100, 100);
  // No condition can be awaited here, since the size should stay as it is; the pause gives a wrong
  // resize time to show.
  QTest::qWait(50);
  EXPECT_EQ(form.size(), least);
  EXPECT_EQ(form.centralWidget()->size(), kLeastClient);
  EXPECT_EQ(form.lstFiles->geometry(), QRect(0, 24, 225, 169));
}

// Each control's place in a client area grown by 300 x 200 pixels to
// 525 x 587, and grown in one direction only.
TEST_F(WindowGrowthTest,
       TheListTakesTheRoomAndTheControlsUnderItStayByTheFoot) {
  // One expected rectangle for each growth, all in client coordinates. The list, for example, is
  // 225 x 169 at the least size: 300 px wider makes it 525 x 169, 200 px taller 225 x 369. A
  // control under the list keeps its size in height and only moves, as btnRun does from y 264 to
  // 464.
  struct Place {
    const char* name;
    QRect wider;   // 300 px wider
    QRect taller;  // 200 px taller
    QRect both;
  };
  const Place places[] = {
      {"cmbTemplate", {56, 0, 469, 20}, {56, 0, 169, 20}, {56, 0, 469, 20}},
      {"lstFiles", {0, 24, 525, 169}, {0, 24, 225, 369}, {0, 24, 525, 369}},
      {"edtOutputdir",
       {55, 212, 462, 20},
       {55, 412, 162, 20},
       {55, 412, 462, 20}},
      {"edtPrefix", {54, 237, 51, 20}, {54, 437, 51, 20}, {54, 437, 51, 20}},
      {"cbSeq", {112, 240, 73, 17}, {112, 440, 73, 17}, {112, 440, 73, 17}},
      {"edtCnt", {184, 240, 25, 20}, {184, 440, 25, 20}, {184, 440, 25, 20}},
      {"btnSave", {0, 264, 57, 25}, {0, 464, 57, 25}, {0, 464, 57, 25}},
      {"btnRun", {61, 264, 57, 25}, {61, 464, 57, 25}, {61, 464, 57, 25}},
      {"btnClear", {123, 264, 57, 25}, {123, 464, 57, 25}, {123, 464, 57, 25}},
      {"spnEncoders",
       {184, 266, 41, 21},
       {184, 466, 41, 21},
       {184, 466, 41, 21}},
      {"btnStop", {0, 292, 150, 23}, {0, 492, 150, 23}, {0, 492, 150, 23}},
      {"btnStopNow",
       {154, 292, 71, 23},
       {154, 492, 71, 23},
       {154, 492, 71, 23}},
      {"btnPause", {0, 318, 57, 23}, {0, 518, 57, 23}, {0, 518, 57, 23}},
      {"cmbPriority",
       {108, 319, 417, 21},
       {108, 519, 117, 21},
       {108, 519, 417, 21}},
      {"cmbWhenDone",
       {108, 344, 417, 21},
       {108, 544, 117, 21},
       {108, 544, 417, 21}},
      {"StatusBar1", {0, 368, 525, 19}, {0, 568, 225, 19}, {0, 568, 525, 19}},
  };
  // The labels keep the size of their text and move with the controls
  // beside them.
  struct LabelPlace {
    // Only the place at the least size is listed; the loop below works out the grown one, and the
    // size is compared with the label's own hint because it depends on the font.
    const char* name;
    QPoint least;
  };
  const LabelPlace labels[] = {
      {"Label1", {6, 4}},         {"lblCnt", {2, 198}},
      {"Label3", {0, 216}},       {"Label4", {16, 240}},
      {"lblPriority", {68, 322}}, {"lblWhenDone", {45, 347}}};

  TForm1& form = Form();
  Show(form);
  const QSize least = form.size();
  struct Growth {
    const char* what;
    QSize by;
    // A pointer to member picks the column of `places` that belongs to this growth, so one loop
    // serves all three.
    QRect Place::*place;
  };
  const Growth growths[] = {{"wider", {300, 0}, &Place::wider},
                            {"taller", {0, 200}, &Place::taller},
                            {"both", {300, 200}, &Place::both}};
  for (const Growth& growth : growths) {
    SCOPED_TRACE(growth.what);
    // Counted from the least size and not from the growth before: the step from "wider" to
    // "taller" also takes the width back from 525 to 225, so shrinking is tested too.
    form.resize(least + growth.by);
    // The window system may apply a resize later; the places are read only when the client area
    // has its new size.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return form.centralWidget()->size() == kLeastClient + growth.by;
    }));
    for (const Place& p : places) {
      SCOPED_TRACE(p.name);
      auto* control = form.findChild<QWidget*>(QString::fromLatin1(p.name));
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->geometry(), p.*growth.place);
    }
    for (const LabelPlace& l : labels) {
      SCOPED_TRACE(l.name);
      auto* label = form.findChild<QWidget*>(QString::fromLatin1(l.name));
      ASSERT_NE(label, nullptr);
      // The list begins at y 24. Label1 at y 4 lies above it and stays, while lblCnt at y 198 goes
      // to 398 when the window is 200 px taller.
      const bool under_list = l.least.y() > 24;
      EXPECT_EQ(label->pos(),
                l.least + QPoint(0, under_list ? growth.by.height() : 0));
      EXPECT_EQ(label->size(), label->sizeHint());
    }
    // The status bar stays at the foot, over the whole width.
    EXPECT_EQ(form.StatusBar1->geometry().bottomRight(),
              form.centralWidget()->rect().bottomRight());
  }

  // Back to the least size: every control where the fixed layout puts it.
  form.resize(least);
  // Shrinking has to undo the growth exactly, with no offset left over from the three sizes
  // before.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form.centralWidget()->size() == kLeastClient; }));
  EXPECT_EQ(form.lstFiles->geometry(), QRect(0, 24, 225, 169));
  EXPECT_EQ(form.btnClear->geometry(), QRect(123, 264, 57, 25));
  EXPECT_EQ(form.lblCnt->pos(), QPoint(2, 198));
}

TEST_F(WindowGrowthTest, TheCounterStillFitsItsTextInAGrownWindow) {
  TForm1& form = Form();
  Show(form);
  form.resize(form.size() + QSize(100, 100));
  // Fills Form(), which is the window already held in `form`, so the counter's text changes after
  // the growth.
  FillInputs({"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"});
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("3 file(s)"));
  // 198 at the least size and 100 px lower now; the longer text must widen the label without
  // moving it.
  EXPECT_EQ(form.lblCnt->pos(), QPoint(2, 298));
  EXPECT_GE(form.lblCnt->width(),
            form.lblCnt->fontMetrics().horizontalAdvance(form.lblCnt->text()));
}

TEST_F(WindowGrowthTest, StartsWhereAndAsLargeAsItWasLeft) {
  const std::string values = dir / "values.ini";
  const QRect screen = MainScreen();
  QRect left_at;
  {
    // The first window lives in a block of its own: it is closed and destroyed before the second
    // one is built and reads the values.
    std::unique_ptr<TForm1> first = Window(values);
    Show(*first);
    first->resize(first->size() + QSize(150, 100));
    first->move(screen.topLeft() + QPoint(40, 30));
    // The frame's corner: the system puts the inside within it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return first->frameGeometry().topLeft() ==
             screen.topLeft() + QPoint(40, 30);
    }));
    // Taken only after the move has arrived, and without the frame, as the second window is
    // compared by geometry() too.
    left_at = first->geometry();
    first->close();
  }
  std::unique_ptr<TForm1> second = Window(values);
  // Compared before the window is shown: the kept place is already applied when the constructor
  // returns.
  EXPECT_EQ(second->geometry(), left_at);
  Show(*second);
  EXPECT_EQ(second->centralWidget()->size(), kLeastClient + QSize(150, 100));
  // The list takes the whole growth: 225 + 150 = 375 wide and 169 + 100 = 269 high.
  EXPECT_EQ(second->lstFiles->geometry(), QRect(0, 24, 375, 269));
}

// A place kept on a screen that is gone, or one that a person spoiled in
// the file: the window opens in the middle of the main screen.
TEST_F(WindowGrowthTest, AKeptPlaceOffEveryScreenGivesTheMiddleOfTheMainOne) {
  struct Case {
    const char* what;
    const char* kept;
    QSize size;  // of the window; empty: the least
  };
  // A usable size survives a place that is off the screens: 400 x 420 is kept and only centred.
  // One unreadable number, as in "left=ten", or a width of 0 discards the whole entry, its valid
  // numbers included, and the least size applies. A size below the least is raised to it.
  const Case cases[] = {
      {"left of every screen",
       "left=-5000\ntop=20\nwidth=400\nheight=420\n",
       {400, 420}},
      {"below every screen",
       "left=10\ntop=90000\nwidth=300\nheight=440\n",
       {300, 440}},
      {"no number", "left=ten\ntop=20\nwidth=400\nheight=420\n", {}},
      {"a size of nothing", "left=10\ntop=20\nwidth=0\nheight=420\n", {}},
      {"smaller than the least",
       "left=-900\ntop=-900\nwidth=50\nheight=40\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string values = dir / "kept.ini";
    // Written before the window is built, since the values are read then.
    WriteBytes(values, std::string("[window]\n") + c.kept);
    std::unique_ptr<TForm1> form = Window(values);
    Show(*form);
    const QRect screen = MainScreen();
    EXPECT_TRUE(screen.contains(form->geometry()))
        << form->geometry().x() << "," << form->geometry().y();
    // Halving odd widths and heights rounds, so the two centres may differ by a pixel each way.
    EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(),
              2);
    if (c.size.isEmpty()) {
      EXPECT_EQ(form->centralWidget()->size(), kLeastClient);
    } else {
      EXPECT_EQ(form->size(), c.size);
    }
  }
}

// PlaceOnDesktop works on plain rectangles, so screens that this machine lacks can be tested
// without a window.
TEST(PlaceOnDesktopTest, AKeptPlaceWhereItFitsElseTheMiddleOfTheMainScreen) {
  const QSize least(225, 330);
  const QRect main(0, 0, 1920, 1040);       // a task bar below
  const QRect second(1920, 0, 1280, 1024);  // to its right
  const QList<QRect> two = {main, second};
  struct Case {
    const char* what;
    // Empty when nothing was kept, which is not the same as a kept rectangle that lies off the
    // screens.
    std::optional<QRect> kept;
    QList<QRect> screens;
    QRect place;
  };
  // Centring on the main screen: (1920 - 400) / 2 = 760 and (1040 - 500) / 2 = 270; a half rounds
  // up, 847.5 to 848. A place sticking out is pushed back: 1800 + 300 passes 1920, so x becomes
  // 1620. Between two screens the larger share decides: at x 1800 a width of 400 has 120 px on the
  // main and 280 on the second. A size is cut to its screen but not below the least, hence 330
  // high on a screen of 300. With no screen, a kept place stays unchanged.
  const Case cases[] = {
      {"none kept", std::nullopt, two, {848, 355, 225, 330}},
      {"fits the main screen",
       QRect(100, 50, 600, 700),
       two,
       {100, 50, 600, 700}},
      {"fits the second screen",
       QRect(2000, 100, 400, 500),
       two,
       {2000, 100, 400, 500}},
      {"smaller than the least",
       QRect(100, 50, 100, 100),
       two,
       {100, 50, 225, 330}},
      {"off every screen",
       QRect(-3000, 50, 400, 500),
       two,
       {760, 270, 400, 500}},
      {"on a second screen that is gone",
       QRect(2000, 100, 400, 500),
       {main},
       {760, 270, 400, 500}},
      {"sticking out at the right",
       QRect(1800, 900, 300, 400),
       {main},
       {1620, 640, 300, 400}},
      {"sticking out at the top left",
       QRect(-50, -20, 300, 400),
       {main},
       {0, 0, 300, 400}},
      {"larger than its screen",
       QRect(10, 10, 2500, 1500),
       {main},
       {0, 0, 1920, 1040}},
      {"mostly on the second screen",
       QRect(1800, 100, 400, 500),
       two,
       {1920, 100, 400, 500}},
      {"mostly on the main screen",
       QRect(1700, 100, 400, 500),
       two,
       {1520, 100, 400, 500}},
      {"off every screen and larger than the main one",
       QRect(-5000, 0, 3000, 2000),
       two,
       {0, 0, 1920, 1040}},
      {"nothing kept on a screen lower than the least size",
       std::nullopt,
       {QRect(0, 0, 400, 300)},
       {88, 0, 225, 330}},
      {"off every screen lower than the least size",
       QRect(-900, 0, 300, 400),
       {QRect(100, 0, 400, 300)},
       {150, 0, 300, 330}},
      {"no screen at all", QRect(-5000, 0, 300, 400), {}, {-5000, 0, 300, 400}},
      {"no screen and nothing kept", std::nullopt, {}, {0, 0, 225, 330}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceOnDesktop(c.kept, least, c.screens), c.place);
  }
}

}  // namespace
}  // namespace zantor::ui::testing
