// The real program on a private X server: it is started from a program
// folder of its own, its window is found among the desktop's top-level
// windows, measured, photographed into the build folder and closed as a
// window manager would close it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "tests/support/xvfb_server.h"
#include "tests/ui/x_desktop.h"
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

  void Start() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QString::fromStdString(Display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("xcb"));
    program_.setProcessEnvironment(environment);
    // The program finds its folder by its own path, not the working folder.
    program_.setWorkingDirectory(QStringLiteral("/"));
    program_.start(QString::fromStdString(dir / "zantor"), {});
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
  QtDialogs dialogs;
  QSize expected;
  {
    TForm1 layout(AppContext{dir / "zantor"}, dialogs, launcher, titles, sound);
    ASSERT_EQ(layout.centralWidget()->size(), QSize(225, 308));
    expected = layout.size();
    EXPECT_EQ(expected, QSize(225, layout.MainMenu1->height() + 308));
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

// The README's picture: the window as a user sees it with a few files in
// the list, drawn by the X server. Kept in docs/ (scripts/screenshot).
TEST_F(XvfbWindowTest, PicturesTheWindowWithAFewFilesInTheList) {
  WriteBytes(dir / "zantor.ini", "vdmdir=\r\nendwav=end.wav\r\n");
  zantor::testing::FakeLauncher launcher;
  zantor::testing::FakeWindowTitles titles;
  zantor::testing::RecordingSound sound;
  QtDialogs dialogs;
  TForm1 form(AppContext{dir / "zantor"}, dialogs, launcher, titles, sound);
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
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
