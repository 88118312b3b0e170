#pragma once
// The main window in a test: a program folder of its own (settings file and
// template folder), recording fakes for the boxes and the OS services, and
// helpers that drive the window as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QString>
#include <QUrl>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/zantor1.h"

class QWidget;

namespace zantor::ui::testing {

/// Answers the boxes from queues and records what they were asked.
class FakeDialogs : public Dialogs {
 public:
  /// Answers of the save and open dialogs, in order; nullopt cancels. An
  /// empty queue cancels too.
  std::deque<std::optional<QString>> save_answers;
  std::deque<std::optional<QString>> open_answers;
  /// The name each dialog opened with, one entry per use.
  std::vector<QString> save_opened_with;
  std::vector<QString> open_opened_with;
  std::vector<QString> check_messages;
  std::vector<QString> errors;

  std::optional<QString> RunSaveDialog(QWidget*,
                                       const QString& file_name) override;
  std::optional<QString> RunOpenDialog(QWidget*,
                                       const QString& file_name) override;
  void ShowCheckMessage(QWidget*, const QString& text) override {
    check_messages.push_back(text);
  }
  void ShowError(QWidget*, const QString& message) override {
    errors.push_back(message);
  }

  /// Everything any box showed, in one list, for "nothing was shown".
  std::vector<QString> Shown() const;
};

/// Starts nothing; records the command lines and answers IsRunning from
/// `running`.
class FakeLauncher : public Launcher {
 public:
  std::vector<std::string> started;
  std::set<ProcessId> running;
  /// When set, Start() raises EStartError with this message.
  std::optional<std::string> failure;

  ProcessId Start(const std::string& command_line) override;
  bool IsRunning(ProcessId process) override {
    return running.count(process) > 0;
  }
  /// Ends every process "started" so far.
  void EndAll() { running.clear(); }

 private:
  ProcessId next_ = 100;
};

class FakeWindowTitles : public WindowTitles {
 public:
  std::vector<std::string> titles;
  std::vector<std::string> TopLevelTitles() override { return titles; }
};

class FakeSoundPlayer : public SoundPlayer {
 public:
  std::vector<std::string> played;
  void PlayAsync(const std::string& path) override { played.push_back(path); }
};

/// The boxes of the test program's application object.
FakeDialogs& ApplicationDialogs();

/// A template with every placeholder, one line each.
inline constexpr char kTemplate[] =
    "job \"Job %cnt%\"\r\n"
    "in=%openfile1% out=%savefile1%\r\n"
    "open(\"%openfile2%\") save(\"%savefile2%\")\r\n";

/// A program folder in a temporary folder: "zantor.ini" with vdmdir and
/// endwav, and "job/" with the templates "t.job" and "u.job".
class WindowTest : public zantor::testing::TempDirTest {
 protected:
  void SetUp() override;

  /// The program folder; the executable would be `app_dir()` + "zantor".
  const std::string& app_dir() const { return dir.path(); }
  AppContext Context() const { return AppContext{dir / "zantor"}; }
  /// Builds the window (once) over the folder as it is now.
  TForm1& Form();

  /// Sends a real drag-enter and drop of `urls` to `target`, offering the
  /// names as text too, as file managers do. Returns whether the drop was
  /// accepted; `action` receives the action taken.
  bool Drop(QWidget* target, const QList<QUrl>& urls,
            Qt::DropAction* action = nullptr);
  /// Local file URLs for `paths`.
  static QList<QUrl> FileUrls(const std::vector<std::string>& paths);

  void SelectTemplate(const QString& entry);
  /// Fills everything CheckInput asks for: template t.job, an output
  /// folder, and the inputs `inputs` (dropped).
  void FillInputs(const std::vector<std::string>& inputs = {"/cap/a.mpg"});
  /// The catalogue as the box shows it.
  std::vector<QString> CatalogueEntries();

  FakeDialogs dialogs;
  FakeLauncher launcher;
  FakeWindowTitles window_titles;
  FakeSoundPlayer sound_player;

 private:
  std::unique_ptr<TForm1> form_;
};

}  // namespace zantor::ui::testing
