// A Run's progress as jobs settle: the marks on the input list, the count
// and the taskbar button's progress, its error state once an output is
// missing or incomplete, and no progress once the watch has ended.

#include "ui/run_progress.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"
#include "ui/input_list.h"
#include "ui/taskbar_progress.h"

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

  // Follows a Run of one job for each of `names`, whose outputs are
  // dir/ep<k>.avi.
  void FollowRun(const std::vector<std::string>& names) {
    inputs_.Add(names, InputTypes());
    RunRecord run;
    run.start = std::chrono::system_clock::now() - std::chrono::seconds(1);
    std::vector<size_t> places;
    for (size_t k = 0; k < names.size(); ++k) {
      run.jobs.push_back(
          RunJob{static_cast<int64_t>(k + 1), names[k], Output(k + 1)});
      places.push_back(k);
    }
    progress_.Follow(std::move(run), inputs_.Names(), std::move(places));
  }
  std::string Output(size_t job) const {
    return dir / ("ep" + std::to_string(job) + ".avi");
  }
  std::string ToolTip(int row) const {
    return list_.item(row)->toolTip().toStdString();
  }
  QString Count() const { return progress_.count_label()->text(); }

  QListWidget list_;
  QLabel counter_;
  QStatusBar status_bar_;
  InputList inputs_;
  std::vector<TaskbarCall> calls_;
  RunProgress progress_;
};

TEST_F(RunProgressTest, ShowsEachJobAsItSettlesOnTheListTheCountAndTheTaskbar) {
  FollowRun({"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"});
  EXPECT_EQ(Count(), "0/3");
  EXPECT_EQ(calls_.back(), (TaskbarCall{0, 3, false, false}));

  // Job 2's output appears, unfinished as long as the encoder writes it:
  // job 1 is over, job 2 is being written.
  WriteBytes(dir / "ep1.avi", tools::StandInAvi("a"));
  WriteBytes(dir / "ep2.avi", tools::StandInAvi("b", false));
  progress_.Look(inputs_.Names());
  EXPECT_EQ(Count(), "1/3");
  EXPECT_EQ(calls_.back(), (TaskbarCall{1, 3, false, false}));
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nworking: " + Output(2));
  EXPECT_EQ(ToolTip(2), "/cap/c.mpg");

  // Job 3 began with job 2's output left as a killed encoder leaves it:
  // the taskbar turns to its error state.
  WriteBytes(dir / "ep3.avi", tools::StandInAvi("c", false));
  progress_.Look(inputs_.Names());
  EXPECT_EQ(Count(), "2/3");
  EXPECT_EQ(calls_.back(), (TaskbarCall{2, 3, true, false}));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nincomplete: " + Output(2));

  WriteBytes(dir / "ep3.avi", tools::StandInAvi("c"));
  EXPECT_EQ(progress_.Finish(inputs_.Names()),
            std::make_pair(size_t{2}, size_t{3}));
  EXPECT_EQ(Count(), "3/3");
  EXPECT_EQ(ToolTip(2), "/cap/c.mpg\nmade: " + Output(3));
  EXPECT_TRUE(calls_.back().hidden);
}

TEST_F(RunProgressTest, MarksComeBackWhenTheListHoldsTheRunsInputsAgain) {
  FollowRun({"/cap/a.mpg", "/cap/b.mpg"});
  WriteBytes(dir / "ep1.avi", tools::StandInAvi("a"));
  WriteBytes(dir / "ep2.avi", tools::StandInAvi("b", false));
  progress_.Look(inputs_.Names());
  ASSERT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));

  // The list changes while the encoder works: the marks go, the count and
  // the taskbar stay.
  list_.item(1)->setSelected(true);
  inputs_.RemoveSelected();
  progress_.Look(inputs_.Names());
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg");
  EXPECT_EQ(Count(), "1/2");
  EXPECT_FALSE(calls_.back().hidden);

  // Back as the Run had it: its marks come back at the next look.
  inputs_.Add({"/cap/b.mpg"}, InputTypes());
  progress_.Look(inputs_.Names());
  EXPECT_EQ(ToolTip(0), "/cap/a.mpg\nmade: " + Output(1));
  EXPECT_EQ(ToolTip(1), "/cap/b.mpg\nworking: " + Output(2));
}

}  // namespace
}  // namespace zantor::ui::testing
