// Start-up and the window: the layout, the initial state, the focus, the
// road from the entry to the loop and back, and a start without settings.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "base/errors.h"
#include "base/file_io.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/window_fixture.h"
#include "ui/application.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::WriteBytes;

// The tests prepare the test folder first and then build the window, because building it reads the
// settings and the job folder. Some do so through Form(), which lets a failure out as an
// exception. Others go through RunMainWindow, which shows the failure in an error box and returns
// 0, and which otherwise runs the event loop until the window closes.
class StartupTest : public WindowTest {};

// Gives the text a control displays, whatever its class, so that one table can describe them all.
// Push buttons and check boxes share the QAbstractButton branch. The list and the spin box match
// no branch and yield an empty string, which is why their rows have "" as text.
QString ControlText(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* box = qobject_cast<QComboBox*>(control)) return box->currentText();
  if (auto* bar = qobject_cast<QStatusBar*>(control))
    return bar->currentMessage();
  return QString();
}

TEST_F(StartupTest, LaysOutEveryControlWithinTheClientArea) {
  struct Control {
    const char* name;
    const char* kind;
    const char* text;
    QRect place;  // a label's size is that of its text
  };
  // Places are x, y, width and height within the client area. The labels carry a size of 0 by 0
  // because theirs is not compared. The last row closes the area: the status bar begins at 368 and
  // is 19 high, which makes the client height of 387.
  const Control controls[] = {
      {"Label1", "QLabel", "template", {6, 4, 0, 0}},
      {"cmbTemplate", "QComboBox", "", {56, 0, 169, 20}},
      {"lstFiles", "QListWidget", "", {0, 24, 225, 169}},
      {"lblCnt", "QLabel", "0 file(s)", {2, 198, 0, 0}},
      {"Label3", "QLabel", "output dir", {0, 216, 0, 0}},
      {"edtOutputdir", "QLineEdit", "", {55, 212, 162, 20}},
      {"Label4", "QLabel", "prefix", {16, 240, 0, 0}},
      {"edtPrefix", "QLineEdit", "", {54, 237, 51, 20}},
      {"cbSeq", "QCheckBox", "sequence", {112, 240, 73, 17}},
      {"edtCnt", "QLineEdit", "1", {184, 240, 25, 20}},
      {"btnSave", "QPushButton", "save", {0, 264, 57, 25}},
      {"btnRun", "QPushButton", "run", {61, 264, 57, 25}},
      {"btnClear", "QPushButton", "clear", {123, 264, 57, 25}},
      {"spnEncoders", "QSpinBox", "", {184, 266, 41, 21}},
      // The controls of a Run at work, below the reference's layout.
      {"btnStop",
       "QPushButton",
       "stop after the jobs at work",
       {0, 292, 150, 23}},
      {"btnStopNow", "QPushButton", "stop now", {154, 292, 71, 23}},
      {"btnPause", "QPushButton", "pause", {0, 318, 57, 23}},
      {"lblPriority", "QLabel", "priority", {68, 322, 0, 0}},
      {"cmbPriority", "QComboBox", "normal", {108, 319, 117, 21}},
      {"lblWhenDone", "QLabel", "when done", {45, 347, 0, 0}},
      {"cmbWhenDone", "QComboBox", "nothing", {108, 344, 117, 21}},
      {"StatusBar1", "QStatusBar", "", {0, 368, 225, 19}},
  };
  TForm1& form = Form();
  QWidget* client = form.centralWidget();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->size(), QSize(225, 387));
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    auto* control = form.findChild<QWidget*>(QString::fromLatin1(c.name));
    // Stops the test at a missing control, since the lines below use the pointer.
    ASSERT_NE(control, nullptr);
    // Being a direct child makes the control's geometry relative to the client area, as the table
    // assumes. This holds for the status bar too.
    EXPECT_EQ(control->parentWidget(), client);
    // The exact class name is compared, so a subclass with its own Q_OBJECT would not pass as the
    // plain control.
    EXPECT_STREQ(control->metaObject()->className(), c.kind);
    EXPECT_EQ(ControlText(control), QString::fromLatin1(c.text));
    EXPECT_EQ(control->font(), form.font());
    // A label's size depends on the metrics of the font in use, so it is held against its own size
    // hint, and only its corner is fixed.
    if (qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(control->pos(), c.place.topLeft());
      EXPECT_EQ(control->size(), control->sizeHint());
    } else {
      EXPECT_EQ(control->geometry(), c.place);
    }
  }
}

TEST_F(StartupTest, TheWindowIsTheClientAreaUnderTheMenuBarAndCanGrow) {
  TForm1& form = Form();
  form.show();
  // The menu bar gets its final geometry when the window is laid out, so the measurements wait
  // until it is on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("zantor"));
  EXPECT_EQ(form.MainMenu1->geometry(),
            QRect(0, 0, 225, form.MainMenu1->height()));
  // The style sets the height of the menu bar, so the other checks use the measured value. This
  // one keeps them from passing with a bar that has no height.
  EXPECT_GT(form.MainMenu1->height(), 0);
  EXPECT_EQ(form.centralWidget()->geometry(),
            QRect(0, form.MainMenu1->height(), 225, 387));
  EXPECT_EQ(form.size(), QSize(225, form.MainMenu1->height() + 387));
  // That is its least size; window_growth_test.cpp makes it larger.
  EXPECT_EQ(form.minimumSize(), form.size());
  // Equal least and greatest sizes would make a window that cannot be resized.
  EXPECT_NE(form.maximumSize(), form.size());

  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.palette().color(QPalette::Window),
            form.palette().color(QPalette::Button));
}

// Japanese names and the captions' room: caption_test.cpp.
TEST_F(StartupTest, TheFontIsTheGothicFaceOrItsStandInAtTwelvePixels) {
  const QFont font = Form().font();
  const QString family = QFontInfo(font).family();
  const QStringList faces = {
      QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
      QStringLiteral("Liberation Sans"), QStringLiteral("Tahoma")};
  EXPECT_TRUE(faces.contains(family)) << family.toStdString();
  EXPECT_EQ(QFontInfo(font).pixelSize(), 12);
  // The File menu opens as a window of its own: it is given the font too.
  EXPECT_EQ(Form().File1->font(), font);
}

TEST_F(StartupTest, StartsWithTheCatalogueAndNothingChosen) {
  // Beside the program rather than in its job folder: not listed.
  WriteBytes(dir / "beside.job", kTemplate);
  TForm1& form = Form();
  std::vector<QString> entries = CatalogueEntries(form);
  // The order of the entries is not the matter here, so they are sorted before the comparison.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<QString>{QStringLiteral("t.job"),
                                           QStringLiteral("u.job")}));
  // A QComboBox selects its first entry by itself when it is filled, so a box without a choice
  // needs its index set back to -1. The checks in front of Save and Run rely on this to ask for a
  // template.
  EXPECT_EQ(form.cmbTemplate->currentIndex(), -1);
  EXPECT_EQ(form.cmbTemplate->currentText(), QString());
  EXPECT_FALSE(form.cmbTemplate->isEditable());
  EXPECT_EQ(form.lstFiles->count(), 0);
  EXPECT_EQ(form.lstFiles->selectionMode(),
            QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(form.cbSeq->isChecked());
  EXPECT_TRUE(form.edtCnt->isEnabled());
  EXPECT_FALSE(form.Timer1->isActive());
  // The interval is in place before any Run, while the timer is still at rest. It must repeat,
  // since a watch takes as many ticks as the encoders need.
  EXPECT_EQ(form.Timer1->interval(), 3000);
  EXPECT_FALSE(form.Timer1->isSingleShot());
  EXPECT_EQ(StatusText(form), QString());
}

TEST_F(StartupTest, TheMenuHasOnlyItsOwnAccessKeysAndNoShortcuts) {
  TForm1& form = Form();
  ASSERT_EQ(form.MainMenu1->actions().size(), 1);
  EXPECT_EQ(form.MainMenu1->actions().first()->text(), QStringLiteral("&File"));
  EXPECT_EQ(form.MainMenu1->actions().first()->menu(), form.File1);
  const QList<QAction*> items = form.File1->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0], form.addjobtemplate1);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&add job template"));
  EXPECT_EQ(items[1], form.lastlog1);
  EXPECT_EQ(items[1]->text(), QStringLiteral("&last run's log"));
  EXPECT_EQ(items[2], form.N1);
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_EQ(items[3], form.exit1);
  EXPECT_EQ(items[3]->text(), QStringLiteral("&exit"));
  // Searches the whole window and not just the File menu, so an action added elsewhere is covered
  // too.
  for (QAction* item : form.findChildren<QAction*>()) {
    EXPECT_TRUE(item->shortcuts().isEmpty())
        << item->objectName().toStdString();
  }
  // In a Qt button's text an ampersand makes the next letter an Alt key, which the buttons here
  // are not to have.
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    EXPECT_FALSE(button->text().contains(QLatin1Char('&')))
        << button->objectName().toStdString();
  }
}

TEST_F(StartupTest, TheTemplateBoxHasTheFocusAndTabFollowsTheWindowsOrder) {
  TForm1& form = Form();
  form.show();
  form.activateWindow();
  // Qt gives the keyboard focus to a widget of the active window, so without this wait
  // focusWidget() could be null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.cmbTemplate);

  std::vector<QString> visited;
  // The round has 12 stops. The 13th key press leads from cmbTemplate to lstFiles again and so
  // shows that the round is closed.
  for (int i = 0; i < 13; ++i) {
    // The key goes to whichever widget has the focus at that moment, as it would from a keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName());
  }
  const std::vector<QString> expected = {
      QStringLiteral("lstFiles"), QStringLiteral("btnSave"),
      QStringLiteral("btnClear"), QStringLiteral("edtOutputdir"),
      QStringLiteral("edtPrefix"), QStringLiteral("cbSeq"),
      QStringLiteral("btnRun"), QStringLiteral("edtCnt"),
      QStringLiteral("spnEncoders"),
      // The controls of a Run come last; the stop and pause buttons take
      // the focus only while a Run works.
      QStringLiteral("cmbPriority"), QStringLiteral("cmbWhenDone"),
      QStringLiteral("cmbTemplate"), QStringLiteral("lstFiles")};
  EXPECT_EQ(visited, expected);
}

TEST_F(StartupTest, WithoutASettingsFileTheWindowIsNotBuilt) {
  std::filesystem::remove(dir / "zantor.ini");
  // A try block rather than EXPECT_THROW, because the message is checked as well: it must name the
  // missing file.
  try {
    Form();
    FAIL() << "the window was built";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "zantor.ini"), std::string::npos)
        << e.what();
  }
}

// Counts how often a main window is shown.
class ShowSpy : public QObject {
 public:
  int shown = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sits on the application and so sees the events of its objects in general. The
    // cast lets just the main window count, not a box or a menu.
    if (event->type() == QEvent::Show && qobject_cast<TForm1*>(watched))
      ++shown;
    // False passes the event on, so watching does not change what happens.
    return false;
  }
};

TEST_F(StartupTest, TheEntryShowsOneErrorBoxAndNoWindowWithoutASettingsFile) {
  std::filesystem::remove(dir / "zantor.ini");
  ShowSpy spy;
  qApp->installEventFilter(&spy);
  const int status = RunMainWindow(Context(), dialogs, launcher, window_titles,
                                   sound_player, power);
  // Taken off as soon as the entry returns, so that the count covers the entry and nothing after
  // it.
  qApp->removeEventFilter(&spy);

  // The status is 0 here as well, so a caller cannot tell a failed start by it; the error box is
  // the sign.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(spy.shown, 0);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_TRUE(
      dialogs.errors[0].contains(QString::fromStdString(dir / "zantor.ini")))
      << dialogs.errors[0].toStdString();
  EXPECT_TRUE(dialogs.check_messages.empty());
}

// Installed where the user may not write, with no folder of the user's own
// to be made: one error box names the folder, and no window shows. The
// program lies in Linux's sysfs, which nobody may write, root included.
TEST_F(StartupTest, TheEntryShowsTheUserFolderThatCannotBeMadeInTheErrorBox) {
  const std::string program_dir = "/sys/";
  // The test needs a program folder that refuses writing and a test folder that accepts it. Where
  // either does not hold, the failure could not be brought about as described, so it is skipped.
  if (FolderWritable(program_dir) || !FolderWritable(dir.path()))
    GTEST_SKIP() << "no folder here that nobody may write";
  // A plain file at this path makes any folder below it impossible, even for root, whom
  // permissions alone would not stop.
  WriteBytes(dir / "taken", "a file where a folder would go");
  // The variable points two levels down, to "data" under the file, and must be set before the
  // entry looks for the user's folder.
  zantor::testing::ScopedEnv data_home("XDG_DATA_HOME", dir / "taken/data");
  ShowSpy spy;
  qApp->installEventFilter(&spy);
  const int status =
      RunMainWindow(AppContext{program_dir + "zantor"}, dialogs, launcher,
                    window_titles, sound_player, power);
  qApp->removeEventFilter(&spy);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(spy.shown, 0);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  // The name in the message ends at "taken", which the closing quote in the text checks: the box
  // names the level that is in the way and not the deeper folder that was asked for.
  EXPECT_TRUE(dialogs.errors[0].startsWith(
      QString::fromStdString("Cannot create folder \"" + dir / "taken\"")))
      << dialogs.errors[0].toStdString();
}

TEST_F(StartupTest, TheEntryShowsTheWindowCentredAndReturnsZeroOnExit) {
  // Filled in by the callback while the window exists and checked after the entry has returned,
  // when there is no window left to ask.
  bool seen = false;
  bool visible = false;
  QPoint centre_offset;
  // The name only: the window is gone when the entry returns.
  QString focus;
  QTimer fallback;  // a window nobody closes must not hang the test
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, qApp, &QCoreApplication::quit);
  fallback.start(20000);
  // Queued before the entry is called, because that call does not return until the loop ends. A
  // zero timer fires once the loop runs, and by then the window is to be shown.
  QTimer::singleShot(0, qApp, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* form = qobject_cast<TForm1*>(widget);
      if (!form) continue;
      seen = true;
      visible = form->isVisible();
      // The distance between the two centres; manhattanLength() adds both parts, so 3 across and 5
      // down would just reach the limit of 8 below.
      centre_offset = form->geometry().center() -
                      form->screen()->availableGeometry().center();
      if (QWidget* focused = form->focusWidget()) {
        focus = focused->objectName();
      }
      // Closing the window ends the loop, which lets the entry return. The callback leaves at
      // once, because the remaining pointers in the list need not be valid any more.
      form->exit1->trigger();
      return;
    }
  });
  const int status = RunMainWindow(Context(), dialogs, launcher, window_titles,
                                   sound_player, power);

  // A single-shot timer stays active until it fires. If it is no longer active, the loop was ended
  // by the fallback and not by the exit command.
  EXPECT_TRUE(fallback.isActive()) << "the window was not closed by exit";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(visible);
  // The frame, which the system draws round the window, shifts it a little.
  EXPECT_LE(centre_offset.manhattanLength(), 8);
  EXPECT_EQ(focus, QStringLiteral("cmbTemplate"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(StartupTest, StartsWithAnEmptySettingsFileAndNoTemplateFolder) {
  // An empty settings file is enough for a start, unlike a missing one, which stops the window
  // from being built.
  WriteBytes(dir / "zantor.ini", "");
  // The job folder goes with its templates. A missing folder counts as an empty catalogue and
  // brings up no box.
  std::filesystem::remove_all(dir / "job");
  TForm1& form = Form();
  EXPECT_EQ(form.cmbTemplate->count(), 0);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(StartupTest, ExitClosesTheWindowWithoutAsking) {
  TForm1& form = Form();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // trigger() runs the command before it returns, so the result can be checked without turning the
  // event loop.
  form.exit1->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
}  // namespace zantor::ui::testing
