// A long walk through dropped folders: its dialog counts what it found and
// stops it.

#include "ui/walk_progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zantor::ui::testing {
namespace {

class WalkProgressTest : public zantor::testing::TempDirTest {};

TEST_F(WalkProgressTest, ALongWalkShowsItsCountAndStopsAtStop) {
  // Many folders of one video file each: a walk of a while.
  constexpr int kFolders = 20000;
  // The number of folders makes the test possible: the walk must outlast several ticks of the 5 ms
  // timer, or it is over before the stop button can be clicked.
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = dir / ("v/" + std::to_string(i));
    std::filesystem::create_directories(folder);
    zantor::testing::WriteBytes(folder + "/a.avi", "");
  }
  QWidget window;
  window.show();
  QString count_seen;
  bool dialog_seen = false;
  QTimer watch;
  // ExpandWithProgress returns only when the walk is over, so the dialog has to be watched from a
  // timer that fires while the walk lets events through.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog =
        window.findChild<QProgressDialog*>(QStringLiteral("walkProgress"));
    // A tick that finds no visible dialog leaves the work to the next one; once the count has been
    // read, later ticks do nothing.
    if (!dialog || !dialog->isVisible() || dialog_seen) return;
    const QLabel* label = dialog->findChild<QLabel*>();
    if (!label || !label->text().contains(QStringLiteral(" folder(s), ")))
      return;
    dialog_seen = true;
    count_seen = label->text();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      if (button->text() == QStringLiteral("stop")) button->click();
    }
  });
  watch.start(5);
  // The second name comes after the folder whose walk is stopped, so it shows whether a stop also
  // drops the inputs not yet reached.
  const std::vector<std::string> names = {dir / "v", "/cap/after.avi"};
  // With a delay of zero the dialog is due at once; the short walk below gets ten seconds, far
  // more than one folder takes.
  const ExpandedInputs expanded = ExpandWithProgress(
      &window, PackedStrings(names.begin(), names.end()),
      InputTypes::FromList(kDefaultInputTypes), std::chrono::milliseconds(0));
  ASSERT_TRUE(dialog_seen);
  EXPECT_TRUE(
      count_seen.startsWith(QStringLiteral("looking through the folders: ")))
      << count_seen.toStdString();
  EXPECT_TRUE(expanded.stopped);
  EXPECT_LT(expanded.files.size(), static_cast<size_t>(kFolders));
  // What was found before the stop stays, the inputs after it do not.
  for (std::string_view file : expanded.files) {
    EXPECT_EQ(file.rfind(dir / "v", 0), 0u) << file;
  }
  auto* dialog =
      window.findChild<QProgressDialog*>(QStringLiteral("walkProgress"));
  // Deleted or merely hidden, either counts as closed.
  EXPECT_TRUE(!dialog || !dialog->isVisible());
}

// A walk that ends within the moment shows nothing.
TEST_F(WalkProgressTest, AShortWalkShowsNoDialog) {
  std::filesystem::create_directories(dir / "v/w");
  zantor::testing::WriteBytes(dir / "v/w/a.avi", "");
  QWidget window;
  const std::vector<std::string> names = {dir / "v"};
  const ExpandedInputs expanded = ExpandWithProgress(
      &window, PackedStrings(names.begin(), names.end()),
      InputTypes::FromList(kDefaultInputTypes), std::chrono::seconds(10));
  EXPECT_EQ(expanded.files.size(), 1u);
  EXPECT_FALSE(expanded.stopped);
  // findChild finds hidden children too, so a dialog that was built but not shown would fail here.
  EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
}

}  // namespace
}  // namespace zantor::ui::testing
