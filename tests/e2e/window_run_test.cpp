// Run in the real window: the real launcher starts the stand-in encoder,
// the real X11 title watch follows its window, on a private X server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
#include <string>
#include <vector>

#include "core/batch_run.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/xvfb_server.h"
#include "ui/zantor1.h"

namespace zantor::e2e {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ScopedEnv;

class WindowRunTest : public BatchRunFolder {
 protected:
  void TearDown() override {
    // Let encoders still at work finish before their folders go.
    if (form_) WaitUntil([this] { return !form_->Timer1->isActive(); }, 30000);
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

  // Chooses the template and the output folder and drops the three inputs
  // on the file list, as a file manager would.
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
    ASSERT_EQ(form.lstFiles->count(), 3);
  }

  void ClickRun() { QTest::mouseClick(Form().btnRun, Qt::LeftButton); }

  bool Shown(const std::string& text) const {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  }

  size_t EncoderWindows() {
    std::vector<std::string> titles = window_titles->TopLevelTitles();
    return std::count_if(titles.begin(), titles.end(),
                         [](const std::string& title) {
                           return title.rfind("VirtualDubMod - Job ", 0) == 0;
                         });
  }
  bool EncoderWindowOpen() { return EncoderWindows() > 0; }

  RecordingDialogs dialogs;
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  std::unique_ptr<WindowTitles> window_titles = MakeSystemWindowTitles();
  RecordingSound sound;
  /// Every text the status line showed, in order.
  std::vector<std::string> statuses;

 private:
  std::unique_ptr<ui::TForm1> form_;
};

// Three jobs of 1.5 s each: the first tick, 3 s after Run, finds the
// encoder at work; one of the next finds it gone.
constexpr char kSlowJobs[] = "1500";
constexpr int kRunTimeoutMs = 60000;

TEST_F(WindowRunTest, RunShowsTheCommandLineWaitsAndAnnouncesTheEnd) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", kSlowJobs);
  FillInputs();
  ClickRun();
  ASSERT_THAT(statuses, ElementsAre(ExpectedCommandLine()));
  EXPECT_TRUE(Form().Timer1->isActive());

  ASSERT_TRUE(WaitUntil([this] { return Shown("wait."); }, kRunTimeoutMs));
  EXPECT_TRUE(EncoderWindowOpen())
      << "the watch said wait. without the encoder's window";
  ASSERT_TRUE(WaitUntil([this] { return Shown("complete."); }, kRunTimeoutMs));
  EXPECT_FALSE(EncoderWindowOpen());

  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses.front(), ExpectedCommandLine());
  EXPECT_EQ(statuses.back(), "complete.");
  EXPECT_THAT(
      std::vector<std::string>(statuses.begin() + 1, statuses.end() - 1),
      Each("wait."));
  ExpectOutputsWritten();
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_FALSE(Form().Timer1->isActive());
  EXPECT_THAT(dialogs.errors, IsEmpty());
}

TEST_F(WindowRunTest, AnEncoderThatIsNotThereIsReportedAndNotWatched) {
  WriteSettings(dir / "nowhere");
  FillInputs();
  ClickRun();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  const std::string error = dialogs.errors[0].toStdString();
  EXPECT_THAT(error, HasSubstr("\"" + std::string(dir / "nowhere") +
                               "\\VirtualDubMod.exe /s\"Z:"));
  EXPECT_THAT(error, HasSubstr(dir / "nowhere/VirtualDubMod.exe: not found"));
  EXPECT_FALSE(Form().Timer1->isActive());
  // Past the first tick's time: still no "complete." and no sound.
  Pass(kWatchIntervalMs + 500);
  EXPECT_THAT(statuses, IsEmpty());
  EXPECT_EQ(Form().StatusText(), "");
  EXPECT_THAT(sound.played, IsEmpty());
}

TEST_F(WindowRunTest, ASecondRunJoinsTheWatchOnTheFirstOnesSchedule) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", kSlowJobs);
  FillInputs();
  ClickRun();
  Pass(1000);
  const int remaining_before = Form().Timer1->remainingTime();
  ClickRun();
  EXPECT_LE(Form().Timer1->remainingTime(), remaining_before)
      << "the schedule started anew";
  EXPECT_EQ(Form().StatusText().toStdString(), ExpectedCommandLine());
  EXPECT_TRUE(WaitUntil([this] { return EncoderWindows() == 2; }, 3000))
      << "the second encoder did not come up beside the first";

  ASSERT_TRUE(WaitUntil([this] { return Shown("complete."); }, kRunTimeoutMs));
  // Neither encoder is left when the watch ends.
  EXPECT_FALSE(EncoderWindowOpen());
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  ExpectOutputsWritten();
}

TEST_F(WindowRunTest, AFailedRunDuringAWatchLeavesTheWatchGoing) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", kSlowJobs);
  FillInputs();
  ClickRun();
  Pass(500);
  // The encoder keeps working; its program file is gone for the next Run.
  std::filesystem::remove(vdm_dir + "/VirtualDubMod.exe");
  ClickRun();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_THAT(dialogs.errors[0].toStdString(), HasSubstr("not found"));
  EXPECT_TRUE(Form().Timer1->isActive());
  EXPECT_EQ(Form().StatusText().toStdString(), ExpectedCommandLine());

  ASSERT_TRUE(WaitUntil([this] { return Shown("complete."); }, kRunTimeoutMs));
  EXPECT_TRUE(Shown("wait."));
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  ExpectOutputsWritten();
}

}  // namespace
}  // namespace zantor::e2e
