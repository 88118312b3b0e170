// zantor on Linux with the encoder under Wine, for real: the native
// launcher starts the Windows stand-in encoder ("VirtualDubMod.exe", a
// Windows program) through wine, the X11 watch sees the window that Wine
// makes for it, and the encoder, which opens every path of the job list
// with the Win32 calls as it stands, writes the outputs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb_server.h"
#include "ui/zantor1.h"

namespace zantor::e2e {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::WriteBytes;

// A path the way Wine names it: the root is drive Z:, "\" separates.
std::string WinePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

std::vector<std::string> Lines(const std::string& text,
                               const std::string& end) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

// The fixture's folders and inputs, and one more input whose folder and
// name hold blanks.
class WineRunFolder : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::create_directories(dir / "my captures");
    inputs.push_back(dir / "my captures/d e.mpg");
    WriteBytes(inputs.back(), "content of d e.mpg");
  }

  const std::string log = dir / "encoder.log";
};

using WineCliRunTest = WineRunFolder;

TEST_F(WineCliRunTest, RunStartsTheEncoderThroughWineAndWaitsForIt) {
  std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  std::vector<std::string> args = {"run", "--interval-ms", "400", "-t", "t.job",
                                   "-d",  out_dir,         "-p",  "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  testing::ProgramResult result = testing::RunProgram(
      app_dir + "zantor-cli", args, {}, {},
      {"ZANTOR_STAND_IN_OPEN_MS=1000", "ZANTOR_STAND_IN_JOB_MS=400",
       "ZANTOR_STAND_IN_LOG=" + WinePath(log)});
  ASSERT_EQ(result.status, 0) << result.err;

  std::vector<std::string> lines = Lines(result.out, "\n");
  ASSERT_GE(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines.front(), ExpectedCommandLine());
  EXPECT_EQ(lines.back(), "complete.");
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
              Each("wait."));
  ExpectOutputsWritten();

  // wine builds the encoder's command line anew from the arguments that
  // the launcher split: the same arguments, quoted where they hold a blank.
  std::vector<std::string> logged = Lines(ReadBytes(log), "\r\n");
  ASSERT_EQ(logged.size(), 1 + inputs.size()) << ReadBytes(log);
  EXPECT_EQ(logged[0], "\"" + WinePath(vdm_dir) + "\\VirtualDubMod.exe\" \"/s" +
                           WinePath(app_dir) + "temp.jobs\" /c /x /r");
  // The job list holds the paths as they were dropped, and Wine opens them.
  EXPECT_EQ(logged[1], "done " + inputs[0] + " -> " + out_dir + "\\ep1.avi");
}

class WineWindowRunTest : public WineRunFolder {
 protected:
  void TearDown() override {
    if (form_) WaitUntil([this] { return !form_->Timer1->isActive(); }, 60000);
    form_.reset();
  }

  ui::TForm1& Form() {
    if (form_) return *form_;
    form_ =
        std::make_unique<ui::TForm1>(ui::AppContext{app_dir + "zantor"},
                                     dialogs, *launcher, *window_titles, sound);
    QObject::connect(form_->StatusBar1, &QStatusBar::messageChanged,
                     [this](const QString& text) {
                       statuses.push_back(text.toStdString());
                     });
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    return *form_;
  }

  // Chooses the template and the output folder and drops the inputs on the
  // file list, as a file manager would.
  void FillInputs() {
    ui::TForm1& form = Form();
    form.cmbTemplate->setCurrentIndex(form.cmbTemplate->findText("t.job"));
    form.edtOutputdir->setText(QString::fromStdString(out_dir));
    form.edtPrefix->setText("ep");
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& input : inputs)
      urls.append(QUrl::fromLocalFile(input.c_str()));
    mime.setUrls(urls);
    QWidget* target = form.lstFiles->viewport();
    QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_EQ(form.lstFiles->count(), static_cast<int>(inputs.size()));
  }

  bool Shown(const std::string& text) const {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  }

  // Whether the X server has a top-level window of the encoder at work.
  bool EncoderWindowOpen() {
    std::vector<std::string> titles = window_titles->TopLevelTitles();
    return std::any_of(titles.begin(), titles.end(),
                       [](const std::string& title) {
                         return title.rfind("VirtualDubMod - Job ", 0) == 0;
                       });
  }

  RecordingDialogs dialogs;
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  std::unique_ptr<WindowTitles> window_titles = MakeSystemWindowTitles();
  RecordingSound sound;
  std::vector<std::string> statuses;

 private:
  std::unique_ptr<ui::TForm1> form_;
};

TEST_F(WineWindowRunTest, RunWatchesTheEncodersWineWindowToTheEnd) {
  // Four jobs of 1.5 s: the encoder's window outlives the first tick.
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "1500");
  FillInputs();
  QTest::mouseClick(Form().btnRun, Qt::LeftButton);
  ASSERT_THAT(statuses, ElementsAre(ExpectedCommandLine()));

  EXPECT_TRUE(WaitUntil([this] { return EncoderWindowOpen(); }, 30000))
      << "the X11 watch never saw the window that Wine made for the encoder";
  ASSERT_TRUE(WaitUntil([this] { return Shown("complete."); }, 90000));
  EXPECT_FALSE(EncoderWindowOpen());

  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses.back(), "complete.");
  EXPECT_THAT(
      std::vector<std::string>(statuses.begin() + 1, statuses.end() - 1),
      Each("wait."));
  ExpectOutputsWritten();
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_THAT(dialogs.errors, IsEmpty());
}

}  // namespace
}  // namespace zantor::e2e
