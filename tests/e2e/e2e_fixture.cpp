/*
 * Lays out on disk what a batch run needs, then checks its results or drives the real window over
 * it. SetUp() must run first, since the expectations are derived from the same folders and from
 * `inputs`, whose order gives the jobs their numbers. The window is built at the first call of
 * Form(), which the other window helpers go through, except EncoderWindows(), so a test changes
 * settings or `power_requests` before that.
 */
#include "tests/e2e/e2e_fixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "tests/support/encoder_template.h"
#include "tools/avi_writer.h"

namespace zantor::e2e {

using testing::ReadBytes;
using testing::WriteBytes;

namespace {

// The longest a test's encoders may take to end after it.
constexpr int kEncodersEndMs = 60000;

}  // namespace

// Drops a line only if the pattern matches it whole: "made in 2 s (x to y)" goes, while "made:
// out\ep1.avi" stays because a colon follows the state.
std::string WithoutTimes(const QString& tip) {
  // "<state> in <duration> (<began> to <ended>)", "<state>, never begun".
  static const QRegularExpression times(QStringLiteral(
      "^(made|missing|incomplete|failed)( in .+ \\(.+ to .+\\)|, never "
      "begun)$"));
  QStringList kept;
  for (const QString& line : tip.split(QLatin1Char('\n'))) {
    if (times.match(line).hasMatch()) {
      EXPECT_FALSE(kept.isEmpty())
          << "a time line first: " << tip.toStdString();
      continue;
    }
    kept << line;
  }
  return kept.join(QLatin1Char('\n')).toStdString();
}

void BatchRunFolder::SetUp() {
  namespace fs = std::filesystem;
  ui::testing::ForgetUserSettings();
  fs::create_directories(app_dir + "job");
  fs::create_directories(vdm_dir);
  fs::create_directories(out_dir);
  // copy_file throws if the target's folder is missing, so the folders are made first.
  fs::copy_file(ZANTOR_STAND_IN_ENCODER, vdm_dir + "/VirtualDubMod.exe");
  WriteSettings(vdm_dir);
  WriteBytes(app_dir + "job/t.job", testing::kEncoderTemplate);
  for (const char* name : {"a.mpg", "b.mpg", "c.mpg"}) AddInput(name);
}

void BatchRunFolder::AddInput(const std::string& name) {
  const std::filesystem::path path = dir / name;
  std::filesystem::create_directories(path.parent_path());
  inputs.push_back(path.string());
  // The content carries the file name, so outputs swapped between differently named inputs show up
  // in ExpectOutputsWritten().
  WriteBytes(inputs.back(), "content of " + path.filename().string());
}

void BatchRunFolder::WriteSettings(const std::string& vdmdir) {
  WriteBytes(app_dir + "zantor.ini",
             "vdmdir=" + vdmdir + "\r\nendwav=end.wav\r\n");
}

std::string BatchRunFolder::ExpectedCommandLine(int job) const {
  // `vdm_dir` keeps its forward slashes, as in zantor.ini; only `app_dir` is converted, and its
  // final "/" becomes the separator before "temp-jobs".
  return "\"" + vdm_dir + "\\VirtualDubMod.exe\" /x /s\"" + WinePath(app_dir) +
         "temp-jobs\\job-" + std::to_string(job) + ".jobs\"";
}

void BatchRunFolder::ExpectOutputsWritten() const {
  for (size_t k = 0; k < inputs.size(); ++k) {
    std::string output = out_dir + "/ep" + std::to_string(k + 1) + ".avi";
    EXPECT_EQ(ReadBytes(output), tools::StandInAvi(ReadBytes(inputs[k])))
        << output;
  }
}

// Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a".
std::string BatchRunFolder::WinePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

void WindowRunTest::TearDown() {
  // qWaitFor keeps handling events, so Timer1 can still tick and stop; running out of time does
  // not fail the test.
  if (form_) {
    (void)QTest::qWaitFor([this] { return !form_->Timer1->isActive(); },
                          kEncodersEndMs);
  }
  // The log was built on the form's status bar, so it goes before the form.
  status_log_.reset();
  form_.reset();
}

ui::TForm1& WindowRunTest::Form() {
  if (form_) return *form_;
  form_ = std::make_unique<ui::TForm1>(ui::AppContext{app_dir + "zantor"},
                                       dialogs, *launcher, *window_titles,
                                       sound, *power_requests);
  status_log_ = std::make_unique<ui::testing::StatusLog>(form_->StatusBar1);
  form_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  return *form_;
}

void WindowRunTest::FillInputs() {
  ui::testing::FillInputs(Form(), QStringLiteral("t.job"),
                          QString::fromStdString(out_dir), QStringLiteral("ep"),
                          inputs);
}

void WindowRunTest::ClickRun() { ui::testing::Click(Form().btnRun); }

const std::vector<std::string>& WindowRunTest::statuses() {
  // Makes sure that `status_log_` exists, even before a test has used the window.
  Form();
  return status_log_->texts();
}

bool WindowRunTest::Shown(const std::string& text) {
  Form();
  return status_log_->Showed(text);
}

size_t WindowRunTest::EncoderWindows() {
  const std::vector<std::string> titles = window_titles->TopLevelTitles();
  return std::count_if(titles.begin(), titles.end(),
                       [](const std::string& title) {
                         // rfind from position 0 matches only at the start of the title.
                         return title.rfind("VirtualDubMod - Job ", 0) == 0;
                       });
}

}  // namespace zantor::e2e
