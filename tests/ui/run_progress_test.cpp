// A Run's progress as jobs settle: the marks on the input list, the count
// and the taskbar button's progress, its error state once an output is
// missing or incomplete or a job failed, and no progress once the watch has
// ended. The Run is a real session over fakes for the OS.

#include "ui/run_progress.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/encoder_text.h"
#include "core/run_session.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"
#include "ui/input_list.h"
#include "ui/taskbar_progress.h"
#include "ui/window_font.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::WriteBytes;

// What the taskbar was told, in order: a progress, or "hidden".
struct TaskbarCall {
  size_t settled = 0;
  size_t total = 0;
  bool failed = false;
  bool hidden = false;
  bool operator==(const TaskbarCall&) const = default;
};

class RecordingTaskbar : public TaskbarProgress {
 public:
  explicit RecordingTaskbar(std::vector<TaskbarCall>& calls) : calls_(calls) {}
  bool Show(size_t settled, size_t total, bool failed) override {
    calls_.push_back({settled, total, failed, false});
    return true;
  }
  void Hide() override { calls_.push_back({0, 0, false, true}); }

 private:
  std::vector<TaskbarCall>& calls_;
};

class RunProgressTest : public zantor::testing::TempDirTest {
 protected:
  RunProgressTest()
      : inputs_(&list_, &counter_),
        progress_(&inputs_, &status_bar_, QApplication::style(),
                  std::make_unique<RecordingTaskbar>(calls_)) {
    // As the window does: the marks belong to the list as a Run found it.
    QObject::connect(&inputs_, &InputList::Changed, &progress_,
                     &RunProgress::Clear);
  }

  // Starts and follows a Run of one job for each of `names`, whose outputs
  // are Output(k), with `encoders` at once.
  void FollowRun(const std::vector<std::string>& names, int encoders = 1) {
    inputs_.Add(names, InputTypes());
    WriteBytes(dir / "t.job", "in=%openfile1%\r\n");
    JobListInputs inputs;
    inputs.template_name = "t.job";
    inputs.output_dir = dir / "o";
    inputs.prefix = "ep";
    const std::vector<std::string> list = inputs_.Names();
    inputs.input_paths = PackedStrings(list.begin(), list.end());
    EncoderSettings settings;
    settings.host = EncoderHost::kWindows;
    settings.title_word = "VirtualDubMod";
    settings.encoders = encoders;
    session_.emplace(launcher_, desktop_, settings, WorkFilesIn(dir / ""));
    session_->Start(inputs, dir.path(), EncoderText::AsGiven(),
                    std::chrono::system_clock::now() - std::chrono::seconds(1));
    std::vector<size_t> places;
    for (size_t k = 0; k < names.size(); ++k) places.push_back(k);
    progress_.Follow(&*session_, inputs_.Names(), std::move(places));
  }
  std::vector<RunWatch::Look> Looks() {
    return {RunWatch::Look{
        &*session_,
        session_->Tick(desktop_.TopLevelWindows(), RunSession::Clock::now())}};
  }
  void Look() { progress_.Show(Looks(), inputs_.Names()); }
  // The encoders end; the watch with them.
  std::pair<size_t, size_t> Finish() {
    launcher_.FinishAll();
    return progress_.Finish(Looks(), inputs_.Names());
  }
  std::string Output(size_t job) const {
    return dir / ("o\\ep" + std::to_string(job) + ".avi");
  }
  std::string ToolTip(int row) const {
    return list_.item(row)->toolTip().toStdString();
  }
  QString Count() const { return progress_.count_label()->text(); }

  zantor::testing::FakeLauncher launcher_;
  zantor::testing::FakeWindowTitles desktop_;
  std::optional<RunSession> session_;
  QListWidget list_;
  QLabel counter_;
  QStatusBar status_bar_;
  InputList inputs_;
  std::vector<TaskbarCall> calls_;
  RunProgress progress_;
};

TEST_F(RunProgressTest, ShowsEachJobAsItSettlesOnTheListTheCountAndTheTaskbar) {
  constexpr auto kFirst = zantor::testing::FakeLauncher::kFirstProcess;
  FollowRun({"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"});
  EXPECT_EQ(Count(), "0/3");
  EXPECT_EQ(calls_.back(), (TaskbarCall{0, 3, false, false}));
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg\nworking: " + Output(1));

  // Job 1's encoder ends: job 1 is made, job 2 is being written.
  WriteBytes(Output(1), tools::StandInAvi("a"));
  launcher_.running[kFirst] = false;
  Look();
  EXPECT_EQ(Count(), "1/3");
  EXPECT_EQ(calls_.back(), (TaskbarCall{1, 3, false, false}));
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nworking: " + Output(2));
  EXPECT_EQ(ToolTip(2), "/cap/c.mpg");

  // Job 2's encoder leaves its output as a killed encoder does: the
  // taskbar turns to its error state.
  WriteBytes(Output(2), tools::StandInAvi("b", false));
  launcher_.running[kFirst + 1] = false;
  Look();
  EXPECT_EQ(Count(), "2/3");
  EXPECT_EQ(calls_.back(), (TaskbarCall{2, 3, true, false}));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nincomplete: " + Output(2));

  WriteBytes(Output(3), tools::StandInAvi("c"));
  EXPECT_EQ(Finish(), std::make_pair(size_t{2}, size_t{3}));
  EXPECT_EQ(Count(), "3/3");
  EXPECT_EQ(ToolTip(2), "/cap/c.mpg\nmade: " + Output(3));
  EXPECT_TRUE(calls_.back().hidden);
}

TEST_F(RunProgressTest, MarksComeBackWhenTheListHoldsTheRunsInputsAgain) {
  FollowRun({"/cap/a.mpg", "/cap/b.mpg"});
  WriteBytes(Output(1), tools::StandInAvi("a"));
  launcher_.running[zantor::testing::FakeLauncher::kFirstProcess] = false;
  Look();
  ASSERT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));

  // The list changes while the encoder works: the marks go, the count and
  // the taskbar stay.
  list_.item(1)->setSelected(true);
  inputs_.RemoveSelected();
  Look();
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg");
  EXPECT_EQ(Count(), "1/2");
  EXPECT_FALSE(calls_.back().hidden);

  // Back as the Run had it: its marks come back at the next look.
  inputs_.Add({"/cap/b.mpg"}, InputTypes());
  Look();
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nworking: " + Output(2));
}

// A job that failed is marked with the error sign and its reason; several
// encoders mark every job at work, and the count shows how far the first
// one is where its encoder's title tells.
TEST_F(RunProgressTest, FailedJobsAndSeveralAtWork) {
  FollowRun({"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"}, 2);
  constexpr auto kFirst = zantor::testing::FakeLauncher::kFirstProcess;
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg\nworking: " + Output(1));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nworking: " + Output(2));
  desktop_.windows = {{1, kFirst, "42% [a.mpg] - VirtualDubMod", false},
                      {2, kFirst + 1, "VirtualDubMod Error", true}};
  desktop_.texts[2] = "Cannot open \"b.mpg\".";
  Look();
  EXPECT_EQ(Count(), "0/3 \u00b7 42%");
  launcher_.running[kFirst + 1] = false;
  Look();
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nfailed: Cannot open \"b.mpg\".");
  EXPECT_EQ(Count(), "1/3 \u00b7 42%");
  EXPECT_EQ(calls_.back(), (TaskbarCall{1, 3, true, false}));
  EXPECT_EQ(ToolTip(2), "/cap/c.mpg\nworking: " + Output(3));
}

// The marks are drawn within their rows: as items are marked working, made
// and incomplete, no row moves or changes its height, and the rows that
// bear no mark look as they did.
TEST_F(RunProgressTest, MarkingAnItemMovesNoRow) {
  list_.setFont(WindowFont());
  list_.resize(225, 169);
  list_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
  const std::vector<std::string> names = {"/cap/a.mpg", "/cap/b.mpg",
                                          "/cap/c.mpg", "/cap/d.mpg"};
  const auto rows = [this] {
    std::vector<QRect> rects;
    for (int row = 0; row < list_.count(); ++row)
      rects.push_back(list_.visualItemRect(list_.item(row)));
    return rects;
  };
  const auto picture = [this](int row) {
    return list_.viewport()
        ->grab(list_.visualItemRect(list_.item(row)))
        .toImage();
  };
  inputs_.Add(names, InputTypes());
  const std::vector<QRect> unmarked = rows();
  ASSERT_EQ(unmarked.size(), names.size());
  std::vector<QImage> pictures;
  for (int row = 0; row < 4; ++row) pictures.push_back(picture(row));
  inputs_.Clear();

  // a is being written, the rest wait.
  FollowRun(names);
  ASSERT_FALSE(list_.item(0)->icon().isNull());
  EXPECT_EQ(rows(), unmarked);
  EXPECT_NE(picture(0), pictures[0]);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(picture(row), pictures[row]);
  // The text stays where it was: the mark has its place in every row, a
  // square of the row's height at its start.
  const auto text_part = [&unmarked](const QImage& row) {
    const int from =
        static_cast<int>((unmarked[0].height() + 6) * row.devicePixelRatio());
    return row.copy(from, 0, row.width() - from, row.height());
  };
  EXPECT_EQ(text_part(picture(0)), text_part(pictures[0]));

  // a made, b being written; then b left incomplete, c being written.
  constexpr auto kFirst = zantor::testing::FakeLauncher::kFirstProcess;
  WriteBytes(Output(1), tools::StandInAvi("a"));
  launcher_.running[kFirst] = false;
  Look();
  WriteBytes(Output(2), tools::StandInAvi("b", false));
  launcher_.running[kFirst + 1] = false;
  Look();
  ASSERT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));
  ASSERT_EQ(ToolTip(1), "/cap/b.mpg\nincomplete: " + Output(2));
  EXPECT_EQ(rows(), unmarked);
  EXPECT_NE(picture(1), pictures[1]);
  EXPECT_EQ(picture(3), pictures[3]);
}

}  // namespace
}  // namespace zantor::ui::testing
