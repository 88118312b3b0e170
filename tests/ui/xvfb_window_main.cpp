// The real program on a private X server: it is started from a program
// folder of its own, its window is found among the desktop's top-level
// windows, measured, photographed into the build folder and closed as a
// window manager would close it. And the input list as a person builds it
// there: files and folders dragged from a file manager (a GTK drag source,
// a real XDND drop), items dragged within the list, the Delete key and the
// context menu, all through the X server's pointer and keyboard (xdotool).
// And a Run of the stand-in encoder in the window, photographed under way.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/support/fake_os.h"
#include "tests/support/scoped_env.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "tests/support/xvfb_server.h"
#include "tests/ui/x_desktop.h"
#include "ui/remembered_values.h"
#include "ui/when_done.h"
#include "ui/zantor1.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;

// The X server's display name, set by main().
std::string& Display() {
  static std::string display;
  return display;
}

class XvfbWindowTest : public zantor::testing::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.ok()) << "cannot reach " << Display();
    std::filesystem::create_directories(dir / "job");
    std::filesystem::copy_file(ZANTOR_PROGRAM, dir / "zantor");
    std::filesystem::copy_file(ZANTOR_APP_SOURCE "/job/example.job",
                               dir / "job/example.job");
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(5000);
    }
  }

  /// Starts the program; `scale` is the screen's scale it is told of
  /// (QT_SCALE_FACTOR), empty for none.
  void Start(const QStringList& arguments = {},
             const QString& working_folder = QStringLiteral("/"),
             const QString& scale = QString()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QString::fromStdString(Display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("xcb"));
    if (!scale.isEmpty())
      environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    program_.setProcessEnvironment(environment);
    // The program finds its folder by its own path, not the working folder.
    program_.setWorkingDirectory(working_folder);
    program_.start(QString::fromStdString(dir / "zantor"), arguments);
    ASSERT_TRUE(program_.waitForStarted(10000));
  }

  /// The first mapped top-level window titled "zantor", within 20 s.
  std::optional<TopLevel> WaitForWindow() {
    std::optional<TopLevel> window;
    (void)QTest::qWaitFor(
        [&] {
          for (const TopLevel& w : x_.VisibleTopLevels()) {
            if (w.title == "zantor") window = w;
          }
          return window.has_value() || program_.state() == QProcess::NotRunning;
        },
        20000);
    return window;
  }

  /// A picture of `window` once it has been painted (more than one colour).
  QImage Photograph(const TopLevel& window) {
    QImage image;
    (void)QTest::qWaitFor(
        [&] {
          image = QGuiApplication::primaryScreen()
                      ->grabWindow(static_cast<WId>(window.id))
                      .toImage();
          QSet<QRgb> colours;
          for (int y = 0; y < image.height() && colours.size() < 3; y += 4) {
            for (int x = 0; x < image.width(); x += 4)
              colours.insert(image.pixel(x, y));
          }
          return colours.size() >= 3;
        },
        10000);
    return image;
  }

  /// Closes `window` and waits for the program to end; its exit status.
  int CloseAndWait(const TopLevel& window) {
    x_.Close(window.id);
    if (!program_.waitForFinished(15000)) return -1;
    if (program_.exitStatus() != QProcess::NormalExit) return -2;
    return program_.exitCode();
  }

  XDesktop x_{Display()};
  QProcess program_;
};

TEST_F(XvfbWindowTest,
       ShowsTheWindowWithItsClientAreaAndEndsWithZeroWhenClosed) {
  WriteBytes(dir / "zantor.ini", "vdmdir=\r\nendwav=end.wav\r\n");
  // The size the layout gives on this display, worked out by the same
  // window class: the client area under the menu bar.
  zantor::testing::FakeLauncher launcher;
  zantor::testing::FakeWindowTitles titles;
  zantor::testing::RecordingSound sound;
  zantor::testing::FakePowerRequests power;
  QtDialogs dialogs;
  QSize expected;
  {
    TForm1 layout(AppContext{dir / "zantor"}, dialogs, launcher, titles, sound,
                  power);
    ASSERT_EQ(layout.centralWidget()->size(), QSize(225, 387));
    expected = layout.size();
    EXPECT_EQ(expected, QSize(225, layout.MainMenu1->height() + 387));
  }

  Start();
  const std::optional<TopLevel> window = WaitForWindow();
  ASSERT_TRUE(window) << "no window titled zantor";
  EXPECT_EQ(QSize(window->width, window->height), expected);

  const QImage picture = Photograph(*window);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), expected);
  EXPECT_TRUE(
      picture.save(QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-window.png")));

  EXPECT_EQ(CloseAndWait(*window), 0);
  EXPECT_FALSE(zantor::testing::Exists(dir / "temp.jobs"));
}

// On a screen scaled to 150 % and 200 % the whole window scales: the
// pictures, in the build folder, show every caption whole.
TEST_F(XvfbWindowTest, OnAScaledScreenTheWholeWindowScales) {
  WriteBytes(dir / "zantor.ini", "vdmdir=\r\nendwav=end.wav\r\n");
  Start();
  std::optional<TopLevel> window = WaitForWindow();
  ASSERT_TRUE(window) << "no window titled zantor";
  const QSize unscaled(window->width, window->height);
  ASSERT_EQ(CloseAndWait(*window), 0);
  for (const char* scale : {"1.5", "2"}) {
    SCOPED_TRACE(scale);
    Start({}, QStringLiteral("/"), QString::fromLatin1(scale));
    window = WaitForWindow();
    ASSERT_TRUE(window) << "no window titled zantor";
    const QSize scaled(window->width, window->height);
    EXPECT_NEAR(scaled.width(), unscaled.width() * std::atof(scale), 2);
    // The menu bar's text is drawn at the larger size too.
    EXPECT_NEAR(scaled.height(), unscaled.height() * std::atof(scale), 8);
    const QImage picture = Photograph(*window);
    EXPECT_EQ(picture.size(), scaled);
    EXPECT_TRUE(picture.save(
        QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-window-at-") +
        QString::fromLatin1(scale) + QStringLiteral(".png")));
    EXPECT_EQ(CloseAndWait(*window), 0);
  }
}

// The README's picture: the window as a user sees it with a few files in
// the list, drawn by the X server. Kept in docs/ (scripts/screenshot).
TEST_F(XvfbWindowTest, PicturesTheWindowWithAFewFilesInTheList) {
  WriteBytes(dir / "zantor.ini", "vdmdir=\r\nendwav=end.wav\r\n");
  zantor::testing::FakeLauncher launcher;
  zantor::testing::FakeWindowTitles titles;
  zantor::testing::RecordingSound sound;
  zantor::testing::FakePowerRequests power;
  QtDialogs dialogs;
  TForm1 form(AppContext{dir / "zantor"}, dialogs, launcher, titles, sound,
              power);
  const std::vector<std::string> inputs = {
      "/home/me/videos/holiday-01.avi", "/home/me/videos/holiday-02.avi",
      "/home/me/videos/holiday-03.avi", "/home/me/videos/interview.mpg"};
  FillInputs(form, QStringLiteral("example.job"),
             QStringLiteral("/home/me/encoded"), QStringLiteral("holiday-"),
             inputs);
  ASSERT_EQ(form.lstFiles->count(), 4);
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("4 file(s)"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  std::optional<TopLevel> window;
  for (const TopLevel& w : x_.VisibleTopLevels()) {
    if (w.title == "zantor") window = w;
  }
  ASSERT_TRUE(window) << "no window titled zantor on the X server";
  const QImage picture = Photograph(*window);
  EXPECT_EQ(picture.size(), form.size());
  EXPECT_TRUE(picture.save(
      QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-window-files.png")));
}

// The manual's picture of a Run under way: the window with the system's
// launcher and window titles runs the stand-in encoder on six inputs, each
// job taking a while, and is photographed once the watch has found some
// outputs made and one being written: ticks and a play sign on the items,
// the count with the encoder's percentage, the progress bar. Kept in docs/
// (scripts/screenshot).
TEST_F(XvfbWindowTest, PicturesARunUnderWay) {
  // The folders a user has: a home of its own where scripts/screenshot
  // gives the test one (ZANTOR_PICTURE_HOME, "/home/me" in a private mount
  // of its own), else the test's folder.
  const char* picture_home = std::getenv("ZANTOR_PICTURE_HOME");
  const std::string home = picture_home && *picture_home
                               ? std::string(picture_home) + "/"
                               : dir.path();
  const std::string program_dir = home + "apps/zantor/";
  std::filesystem::create_directories(program_dir + "job");
  std::filesystem::copy_file(ZANTOR_APP_SOURCE "/job/example.job",
                             program_dir + "job/example.job",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string encoder_dir = home + "VirtualDubMod";
  std::filesystem::create_directories(encoder_dir);
  std::filesystem::copy_file(ZANTOR_STAND_IN_ENCODER,
                             encoder_dir + "/VirtualDubMod.exe",
                             std::filesystem::copy_options::overwrite_existing);
  // The encoder makes no folder.
  std::filesystem::create_directories(home + "encoded");
  WriteBytes(program_dir + "zantor.ini",
             "vdmdir=" + encoder_dir + "\r\nendwav=end.wav\r\n");
  std::vector<std::string> inputs;
  for (int k = 1; k <= 6; ++k) {
    inputs.push_back(home + "videos/holiday-0" + std::to_string(k) + ".avi");
    std::filesystem::create_directories(home + "videos");
    WriteBytes(inputs.back(), "frames of holiday " + std::to_string(k));
  }
  // Six jobs of 1.5 s: a look of the watch, every 3 s, finds some made and
  // one at work; the window's title counts the job's percent up.
  const zantor::testing::ScopedEnv job_time("ZANTOR_STAND_IN_JOB_MS", "1500");
  const zantor::testing::ScopedEnv percent("ZANTOR_STAND_IN_PERCENT", "1");
  ForgetUserSettings();
  RecordingDialogs dialogs;
  const std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  const std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
  zantor::testing::RecordingSound sound;
  zantor::testing::FakePowerRequests power;
  TForm1 form(AppContext{program_dir + "zantor"}, dialogs, *launcher, *titles,
              sound, power);
  // The new controls as a user sets them for the night: the encoders below
  // normal priority, the system asleep once the batch is done.
  form.cmbPriority->setCurrentIndex(
      form.cmbPriority->findText(QStringLiteral("below")));
  form.cmbWhenDone->setCurrentIndex(
      form.cmbWhenDone->findText(QStringLiteral("sleep")));
  FillInputs(form, QStringLiteral("example.job"),
             QString::fromStdString(home + "encoded"),
             QStringLiteral("holiday-"), inputs);
  ASSERT_EQ(form.lstFiles->count(), 6);
  // Away from the corner where the encoder's windows open.
  form.move(400, 100);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  std::optional<TopLevel> window;
  for (const TopLevel& w : x_.VisibleTopLevels()) {
    if (w.title == "zantor") window = w;
  }
  ASSERT_TRUE(window) << "no window titled zantor on the X server";

  Click(form.btnRun);
  ASSERT_TRUE(dialogs.Shown().empty());
  const auto* count = form.findChild<QLabel*>(QStringLiteral("RunCount"));
  const auto* bar =
      form.findChild<QProgressBar*>(QStringLiteral("RunProgressBar"));
  ASSERT_NE(count, nullptr);
  ASSERT_NE(bar, nullptr);
  auto marked = [&](const char* state) {
    for (int row = 0; row < form.lstFiles->count(); ++row) {
      if (form.lstFiles->item(row)->toolTip().contains(
              QLatin1Char('\n') + QLatin1String(state) + QLatin1String(": ")))
        return true;
    }
    return false;
  };
  // Two or more made and one at work: the count short of all.
  const QRegularExpression under_way(
      QStringLiteral("^[2-5]/6( \u00b7 \\d+%)?$"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return marked("made") && marked("working") &&
               under_way.match(count->text()).hasMatch() &&
               StatusText(form) == QStringLiteral("wait.");
      },
      30000))
      << count->text().toStdString();
  EXPECT_TRUE(count->isVisible());
  EXPECT_TRUE(bar->isVisible());
  // The Run's controls are offered while it works.
  EXPECT_TRUE(form.btnStop->isEnabled());
  EXPECT_TRUE(form.btnStopNow->isEnabled());
  EXPECT_TRUE(form.btnPause->isEnabled());
  // What the look changed is on the X server before it is photographed.
  form.repaint();
  QTest::qWait(200);
  const QImage picture = Photograph(*window);
  EXPECT_EQ(picture.size(), form.size());
  EXPECT_TRUE(
      picture.save(QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-run.png")));

  // The Run ends as any does: every output made, the count full.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Timer1->isActive(); }, 60000));
  EXPECT_EQ(count->text(), QStringLiteral("6/6"));
  EXPECT_EQ(StatusText(form), QStringLiteral("complete."));
  for (int k = 1; k <= 6; ++k) {
    EXPECT_TRUE(zantor::testing::Exists(home + "encoded/holiday-" +
                                        std::to_string(k) + ".avi"))
        << k;
  }
  EXPECT_TRUE(dialogs.Shown().empty());
  // Then the countdown before sleep, which the test cancels.
  CountdownDialog* countdown = form.run().controls().when_done().countdown();
  ASSERT_NE(countdown, nullptr);
  Click(countdown->btnCancel);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !form.run().controls().when_done().countdown(); }));
  EXPECT_EQ(power.calls.back(), "released");
}

TEST_F(XvfbWindowTest, WithoutSettingsShowsOnlyTheErrorBoxAndEndsWithZero) {
  Start();
  const std::optional<TopLevel> box = WaitForWindow();
  ASSERT_TRUE(box) << "no error box";
  const QImage picture = Photograph(*box);
  EXPECT_TRUE(picture.save(
      QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-no-settings.png")));
  // Only the box is up: no window of the main window's width.
  for (const TopLevel& w : x_.VisibleTopLevels())
    EXPECT_NE(w.width, 225) << w.title;

  EXPECT_EQ(CloseAndWait(*box), 0);
}

// How many logs of Runs in the user's data folder (the tests' own, which
// main() names) have their last line.
size_t EndedRunLogs() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::filesystem::path logs =
      std::filesystem::path(data ? data : "") / "zantor" / "logs";
  size_t ended = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(logs, error)) {
    if (ReadBytes(entry.path().string()).find(" outputs made\n") !=
        std::string::npos)
      ++ended;
  }
  return ended;
}

// Runs xdotool with `arguments` on the test's X server, handling this
// process's events meanwhile (its window takes part in what xdotool
// does); whether it ended well within 60 s.
bool Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  if (!xdotool.waitForStarted(10000)) return false;
  const bool ended = QTest::qWaitFor(
      [&] { return xdotool.state() == QProcess::NotRunning; }, 60000);
  if (!ended) xdotool.kill();
  return ended && xdotool.exitCode() == 0;
}

QStringList Point(const QPoint& at) {
  return {QString::number(at.x()), QString::number(at.y())};
}

// Presses the left button at `from`, moves in steps past the drag
// threshold to `to`, lingers there as a person does and lets go.
bool DragWithPointer(const QPoint& from, const QPoint& to) {
  QStringList arguments =
      QStringList{QStringLiteral("mousemove")} + Point(from) +
      QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
  constexpr int kSteps = 12;
  for (int step = 1; step <= kSteps; ++step) {
    arguments << QStringLiteral("mousemove")
              << Point(from + (to - from) * step / kSteps)
              << QStringLiteral("sleep") << QStringLiteral("0.05");
  }
  arguments << QStringLiteral("sleep") << QStringLiteral("1")
            << QStringLiteral("mousemove") << Point(to + QPoint(1, 0))
            << QStringLiteral("sleep") << QStringLiteral("1")
            << QStringLiteral("mouseup") << QStringLiteral("1");
  return Xdotool(arguments);
}

bool ClickWithPointer(const QPoint& at, int button = 1) {
  return Xdotool(QStringList{QStringLiteral("mousemove")} + Point(at) +
                 QStringList{QStringLiteral("sleep"), QStringLiteral("0.2"),
                             QStringLiteral("click"), QString::number(button)});
}

// Where the top-level window `id` stands on the screen, as xdotool tells;
// nullopt where it does not answer.
std::optional<QPoint> WindowOrigin(uint64_t id) {
  QProcess where;
  where.start(QStringLiteral("xdotool"),
              {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
               QString::number(id)});
  if (!where.waitForFinished(10000) || where.exitCode() != 0) {
    return std::nullopt;
  }
  QPoint origin;
  for (const QByteArray& line : where.readAllStandardOutput().split('\n')) {
    if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
    if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
  }
  return origin;
}

// The window built in this process on the X server, driven through the
// server's pointer and keyboard.
class XvfbInputListTest : public zantor::testing::TempDirTest {
 protected:
  void SetUp() override {
    ForgetUserSettings();
    std::filesystem::create_directories(dir / "job");
    WriteBytes(dir / "zantor.ini", "vdmdir=\r\nendwav=end.wav\r\n");
    WriteBytes(dir / "job/t.job", "in=%openfile1%\r\n");
    form_ = std::make_unique<TForm1>(AppContext{dir / "zantor"}, dialogs_,
                                     launcher_, titles_, sound_, power_);
    form_->move(300, 100);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  void TearDown() override {
    if (source_.state() != QProcess::NotRunning) {
      source_.kill();
      source_.waitForFinished(5000);
    }
    form_.reset();
  }

  TForm1& form() { return *form_; }

  /// Makes the files `names` (below `dir`, their folders too).
  void MakeFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      std::filesystem::create_directories(
          std::filesystem::path(dir / name).parent_path());
      WriteBytes(dir / name, "x");
    }
  }

  /// Starts the file manager's drag source offering `paths`; false when
  /// its window did not come up.
  bool OfferFiles(const std::vector<std::string>& paths) {
    QStringList uris;
    for (const QUrl& url : FileUrls(paths))
      uris << QString::fromLatin1(url.toEncoded());
    return OfferUris(uris);
  }

  /// The same of any URIs.
  bool OfferUris(const QStringList& uris) {
    source_.start(QStringLiteral(ZANTOR_DRAG_SOURCE), uris);
    return source_.waitForStarted(10000) &&
           QTest::qWaitFor(
               [this] {
                 return source_.canReadLine() &&
                        source_.readLine().trimmed() == "ready";
               },
               20000);
  }

  /// The middle of item `row` of the list, on the screen.
  QPoint ItemOnScreen(int row, int dy = 0) {
    QListWidget* list = form().lstFiles;
    const QRect item = list->visualItemRect(list->item(row));
    return list->viewport()->mapToGlobal(item.center() + QPoint(0, dy));
  }

  bool ListIs(const std::vector<std::string>& names) {
    (void)QTest::qWaitFor([&] { return form().InputNames() == names; }, 10000);
    return form().InputNames() == names;
  }

  void SaveScreenshot(const char* name) {
    const QImage picture = form().grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromLatin1(ZANTOR_SCREENSHOT_DIR) +
                             QLatin1Char('/') + QString::fromLatin1(name)));
  }

  RecordingDialogs dialogs_;
  zantor::testing::FakeLauncher launcher_;
  zantor::testing::FakeWindowTitles titles_;
  zantor::testing::RecordingSound sound_;
  zantor::testing::FakePowerRequests power_;
  std::unique_ptr<TForm1> form_;
  QProcess source_;
};

TEST_F(XvfbInputListTest, AFolderAndFilesDraggedFromAFileManagerAreListed) {
  MakeFiles({"clips/ep10.avi", "clips/ep2.avi", "clips/readme.txt",
             "clips/more/x.mkv", "a note.txt"});
  ASSERT_TRUE(OfferFiles({dir / "a note.txt", dir / "clips"}));
  const QListWidget* list = form().lstFiles;
  ASSERT_TRUE(DragWithPointer(
      QPoint(60, 30), list->viewport()->mapToGlobal(list->rect().center())));
  EXPECT_TRUE(ListIs({dir / "a note.txt", dir / "clips/ep2.avi",
                      dir / "clips/ep10.avi", dir / "clips/more/x.mkv"}))
      << form().InputNames().size();
  EXPECT_EQ(form().lblCnt->text(), QStringLiteral("4 file(s)"));
  EXPECT_TRUE(dialogs_.Shown().empty());
  SaveScreenshot("zantor-folder-drop.png");
}

// A drag from a file manager of a name that holds a line break, of a file
// named by a URL of "localhost" and of a file on a share no desktop has
// mounted here: the first two are listed, the break drawn as a mark within
// its row; the third is named in the status line as left out.
TEST_F(XvfbInputListTest, OddURLsAndALineBreakInANameFromAFileManager) {
  MakeFiles({"above.avi", "two\nlines.avi", "by localhost.avi"});
  const QStringList uris = {
      QString::fromLatin1(
          QUrl::fromLocalFile(QString::fromStdString(dir / "above.avi"))
              .toEncoded()),
      QString::fromLatin1(
          QUrl::fromLocalFile(QString::fromStdString(dir / "two\nlines.avi"))
              .toEncoded()),
      QStringLiteral("file://localhost") +
          QString::fromLatin1(QUrl::toPercentEncoding(
              QString::fromStdString(dir / "by localhost.avi"), "/")),
      QStringLiteral("smb://nowhere/share/b.avi")};
  ASSERT_TRUE(OfferUris(uris));
  const QListWidget* list = form().lstFiles;
  ASSERT_TRUE(DragWithPointer(
      QPoint(60, 30), list->viewport()->mapToGlobal(list->rect().center())));
  EXPECT_TRUE(ListIs(
      {dir / "above.avi", dir / "two\nlines.avi", dir / "by localhost.avi"}))
      << form().InputNames().size();
  EXPECT_EQ(list->item(1)->text(), QString::fromStdString(dir / "two") +
                                       QChar(0x00B6) +
                                       QStringLiteral("lines.avi"));
  EXPECT_EQ(StatusText(form()),
            QStringLiteral("left out smb://nowhere/share/b.avi: its share is "
                           "not mounted here"));
  SaveScreenshot("zantor-odd-drop.png");
}

TEST_F(XvfbInputListTest, ItemsAreMovedRemovedAndSortedAsAPersonDoes) {
  const std::vector<std::string> names = {
      "/videos/holiday 2024 part 00010.mpg",
      "/videos/holiday 2024 part 00002.mpg",
      "/videos/holiday 2024 part 00001.mpg",
      "/home/me/videos/a long folder name for a long time/holiday 2024 part "
      "00017.mpg"};
  ASSERT_TRUE(Drop(form().lstFiles->viewport(), FileUrls(names)));
  SaveScreenshot("zantor-long-names.png");

  // The first item dragged onto the lower half of the third goes below it.
  ASSERT_TRUE(DragWithPointer(ItemOnScreen(0), ItemOnScreen(2, 3)));
  ASSERT_TRUE(ListIs({names[1], names[2], names[0], names[3]}));
  EXPECT_EQ(form().lblCnt->text(), QStringLiteral("4 file(s)"));

  // A click selects the item, the Delete key removes it.
  ASSERT_TRUE(ClickWithPointer(ItemOnScreen(1)));
  ASSERT_TRUE(Xdotool(QStringList{QStringLiteral("key")} << "Delete"));
  ASSERT_TRUE(ListIs({names[1], names[0], names[3]}));
  EXPECT_EQ(form().lblCnt->text(), QStringLiteral("3 file(s)"));

  // A right click opens the context menu; "sort by name" sorts.
  ASSERT_TRUE(ClickWithPointer(ItemOnScreen(0), 3));
  auto* menu = form().findChild<QMenu*>(QStringLiteral("lstFilesMenu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
  QAction* sort = menu->findChild<QAction*>(QStringLiteral("sortbyname1"));
  ASSERT_NE(sort, nullptr);
  ASSERT_TRUE(
      ClickWithPointer(menu->mapToGlobal(menu->actionGeometry(sort).center())));
  EXPECT_TRUE(ListIs({names[3], names[1], names[0]}));

  // And "remove" takes the selected items away, here two of them.
  ASSERT_TRUE(ClickWithPointer(ItemOnScreen(0)));
  const QStringList ctrl_click =
      QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl"),
                  QStringLiteral("mousemove")} +
      Point(ItemOnScreen(2)) +
      QStringList{QStringLiteral("click"), QStringLiteral("1"),
                  QStringLiteral("keyup"), QStringLiteral("ctrl")};
  ASSERT_TRUE(Xdotool(ctrl_click));
  ASSERT_TRUE(ClickWithPointer(ItemOnScreen(2), 3));
  ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
  QAction* remove = menu->findChild<QAction*>(QStringLiteral("remove1"));
  ASSERT_NE(remove, nullptr);
  ASSERT_TRUE(ClickWithPointer(
      menu->mapToGlobal(menu->actionGeometry(remove).center())));
  EXPECT_TRUE(ListIs({names[1]}));
  EXPECT_EQ(form().lblCnt->text(), QStringLiteral("1 file(s)"));
  EXPECT_TRUE(dialogs_.Shown().empty());
}

// The program itself, started with a file (named relative to the working
// folder) and a folder, as a drop on its icon or "Send to" starts it; its
// kept values choose the template, "%inputdir%\enc" and the prefix. Run
// shows what the list held: the work file's jobs, and the folders beside
// the inputs that Run made. The encoder is the system's "true".
TEST_F(XvfbWindowTest, StartedWithAFileAndAFolderListsThemAsIfDropped) {
  WriteBytes(dir / "zantor.ini",
             "vdmdir=/bin\r\nencoder=true\r\nendwav=end.wav\r\n");
  WriteBytes(dir / "job/t.job", "in=%openfile1% out=%savefile1%\r\n");
  WriteBytes(dir / "a.mpg", "x");
  for (const char* name : {"v/ep10.avi", "v/ep9.avi", "v/notes.txt"}) {
    std::filesystem::create_directories(dir / "v");
    WriteBytes(dir / name, "x");
  }
  {
    QSettings kept(QSettings::UserScope,
                   QString::fromLatin1(kSettingsOrganisation),
                   QString::fromLatin1(kSettingsApplication));
    kept.clear();
    kept.setValue(QStringLiteral("template"), QByteArray("t.job"));
    kept.setValue(QStringLiteral("outputdir"),
                  QStringLiteral("%inputdir%\\enc"));
    kept.setValue(QStringLiteral("prefix"), QStringLiteral("ep"));
  }
  int menu_height = 0;
  {
    zantor::testing::FakeLauncher launcher;
    zantor::testing::FakeWindowTitles titles;
    zantor::testing::RecordingSound sound;
    zantor::testing::FakePowerRequests power;
    QtDialogs dialogs;
    TForm1 layout(AppContext{dir / "zantor"}, dialogs, launcher, titles, sound,
                  power);
    menu_height = layout.MainMenu1->height();
  }

  const size_t ended_before = EndedRunLogs();
  Start({QStringLiteral("a.mpg"), QString::fromStdString(dir / "v")},
        QString::fromStdString(dir.path()));
  const std::optional<TopLevel> window = WaitForWindow();
  ASSERT_TRUE(window) << "no window titled zantor";
  const QImage picture = Photograph(*window);
  EXPECT_TRUE(picture.save(
      QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-arguments.png")));

  // Where the window is: the pointer clicks "run" there.
  const std::optional<QPoint> origin = WindowOrigin(window->id);
  ASSERT_TRUE(origin) << "xdotool did not tell where the window is";
  ASSERT_TRUE(
      ClickWithPointer(*origin + QPoint(61 + 28, menu_height + 264 + 12)));

  const std::string expected =
      "// $numjobs 3\r\n"
      "in=" +
      dir / "a.mpg" + " out=" + dir.path().substr(0, dir.path().size() - 1) +
      "\\enc\\ep1.avi\r\n\r\n"
      "in=" +
      dir / "v/ep9.avi" + " out=" + dir / "v" +
      "\\enc\\ep2.avi\r\n\r\n"
      "in=" +
      dir / "v/ep10.avi" + " out=" + dir / "v" +
      "\\enc\\ep3.avi\r\n\r\n"
      "// $done\r\n";
  (void)QTest::qWaitFor(
      [&] {
        return zantor::testing::Exists(dir / "temp.jobs") &&
               ReadBytes(dir / "temp.jobs") == expected;
      },
      20000);
  ASSERT_TRUE(zantor::testing::Exists(dir / "temp.jobs"));
  EXPECT_EQ(ReadBytes(dir / "temp.jobs"), expected);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "enc"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "v/enc"));
  // Closed during the Run, the window would ask first: it is closed once
  // the Run's log (in the tests' own data folder) has its last line.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return EndedRunLogs() > ended_before; }, 20000));
  EXPECT_EQ(CloseAndWait(*window), 0);
}

// The window's corner dragged as a window manager does it (xdotool asks the
// X server for the new size): the list takes the room, "run" is found under
// the pointer where it moved with the bottom edge, and the next start opens
// at the size the window was left at.
TEST_F(XvfbWindowTest, GrowsWithItsCornerAndStartsAgainAtThatSize) {
  zantor::ui::testing::ForgetUserSettings();
  WriteBytes(dir / "zantor.ini", "vdmdir=\r\nendwav=end.wav\r\n");
  int menu_height = 0;
  {
    zantor::testing::FakeLauncher launcher;
    zantor::testing::FakeWindowTitles titles;
    zantor::testing::RecordingSound sound;
    zantor::testing::FakePowerRequests power;
    QtDialogs dialogs;
    TForm1 layout(AppContext{dir / "zantor"}, dialogs, launcher, titles, sound,
                  power);
    menu_height = layout.MainMenu1->height();
  }
  const QSize least(225, menu_height + 387);
  const QSize grown = least + QSize(300, 150);

  Start();
  std::optional<TopLevel> window = WaitForWindow();
  ASSERT_TRUE(window) << "no window titled zantor";
  ASSERT_EQ(QSize(window->width, window->height), least);
  // Into the screen's corner first, so that the grown window stays on the
  // screen.
  ASSERT_TRUE(
      Xdotool({QStringLiteral("windowmove"), QString::number(window->id),
               QStringLiteral("0"), QStringLiteral("0")}));
  ASSERT_TRUE(Xdotool(
      {QStringLiteral("windowsize"), QString::number(window->id),
       QString::number(grown.width()), QString::number(grown.height())}));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    window = WaitForWindow();
    return window && QSize(window->width, window->height) == grown;
  })) << "the window stayed "
      << window->width << "x" << window->height;
  // Given a moment to lay out and paint at the new size.
  QTest::qWait(500);
  const QImage picture = Photograph(*window);
  ASSERT_EQ(picture.size(), grown);
  EXPECT_TRUE(picture.save(
      QStringLiteral(ZANTOR_SCREENSHOT_DIR "/zantor-window-grown.png")));
  // The list's empty inside reaches into the added width and height.
  const QRgb list_inside = picture.pixel(100, menu_height + 100);
  EXPECT_EQ(picture.pixel(grown.width() - 10, menu_height + 320), list_inside);
  // The status bar's foot is the window's.
  EXPECT_NE(picture.pixel(grown.width() / 2, grown.height() - 5), list_inside);

  const std::optional<QPoint> origin = WindowOrigin(window->id);
  ASSERT_TRUE(origin) << "xdotool did not tell where the window is";
  // "run" with nothing filled in: the check box tells what is missing.
  ASSERT_TRUE(ClickWithPointer(*origin +
                               QPoint(61 + 28, menu_height + 264 + 150 + 12)));
  std::optional<TopLevel> box;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const TopLevel& w : x_.VisibleTopLevels()) {
          if (w.title == "check") box = w;
        }
        return box.has_value();
      },
      20000))
      << "no check box: the click did not land on run";
  x_.Close(box->id);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const TopLevel& w : x_.VisibleTopLevels()) {
      if (w.title == "check") return false;
    }
    return true;
  }));
  EXPECT_EQ(CloseAndWait(*window), 0);

  Start();
  window = WaitForWindow();
  ASSERT_TRUE(window) << "no window titled zantor the second time";
  EXPECT_EQ(QSize(window->width, window->height), grown);
  EXPECT_EQ(CloseAndWait(*window), 0);
}

}  // namespace
}  // namespace zantor::ui::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  // Declared first: the server outlives every connection to it.
  zantor::testing::XvfbServer server;
  if (server.display().empty()) {
    std::cerr << "window_xvfb_tests: Xvfb did not start\n";
    return 1;
  }
  zantor::ui::testing::Display() = server.display();
  ::setenv("DISPLAY", server.display().c_str(), 1);
  // A session bus of its own: the notification at the end of a Run goes
  // there, never to the desktop of whoever runs the tests.
  zantor::testing::SessionBus bus;
  if (bus.address().empty()) {
    std::cerr << "window_xvfb_tests: dbus-daemon did not start\n";
    return 1;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The programs started here inherit it too.
  const zantor::testing::TempDir user_settings;
  zantor::ui::testing::UsePrivateUserSettings(user_settings.path());
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
