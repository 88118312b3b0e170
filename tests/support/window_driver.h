#pragma once
// Drives the main window in a test as its user would: clicks, typing, the
// template choice and files dropped from a file manager; reads what the
// window shows; and answers its modal boxes from queues, recording what
// they were asked. Built where the window is.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/zantor1.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QStatusBar;
class QWidget;

namespace zantor::ui::testing {

/// Answers the boxes from queues and records what they were asked.
class RecordingDialogs : public Dialogs {
 public:
  /// Answers of the save and open dialogs, in order; nullopt cancels, and
  /// so does an empty queue.
  std::deque<std::optional<QString>> save_answers;
  std::deque<std::optional<QString>> open_answers;
  /// The name each dialog opened with, one entry per use.
  std::vector<QString> save_opened_with;
  std::vector<QString> open_opened_with;
  std::vector<QString> check_messages;
  std::vector<QString> errors;
  /// The questions asked, and the answers to give, in order; an empty
  /// queue cancels.
  std::vector<QString> questions;
  std::deque<Answer> answers;

  std::optional<QString> RunSaveDialog(QWidget*,
                                       const QString& file_name) override;
  std::optional<QString> RunOpenDialog(QWidget*,
                                       const QString& file_name) override;
  void ShowCheckMessage(QWidget*, const QString& text) override {
    check_messages.push_back(text);
  }
  Answer AskYesNoCancel(QWidget*, const QString& text) override {
    questions.push_back(text);
    if (answers.empty()) return Answer::kCancel;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  /// Recorded among `questions`; answers true for a kYes taken from
  /// `answers`, false for anything else and for an empty queue.
  bool Confirm(QWidget*, const QString& text) override {
    questions.push_back(text);
    if (answers.empty()) return false;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer == Answer::kYes;
  }
  void OpenFile(QWidget*, const QString& path) override {
    opened_files.push_back(path);
  }
  void ShowError(QWidget*, const QString& message) override {
    errors.push_back(message);
  }
  /// The files OpenFile was asked to open, in order.
  std::vector<QString> opened_files;

  /// Everything any box showed, in one list, for "nothing was shown".
  std::vector<QString> Shown() const;
};

/// Points Qt's per-user settings (QSettings of the user scope) of this
/// process, and of the programs it starts, at `folder`, and the user's data
/// folder (the Runs' logs) at "data" in it: a test never reads or writes
/// the real user's settings or logs. For main(), before anything uses
/// them; `folder` must outlive the tests.
void UsePrivateUserSettings(const std::string& folder);

/// Forgets every value kept in the per-user place of the window's values,
/// for a test that starts from nothing.
void ForgetUserSettings();

/// The boxes of the test program's application object, which its main()
/// hands to ui::Application.
RecordingDialogs& ApplicationDialogs();

/// Local file URLs for `paths`, bytes in the system's 8-bit encoding.
QList<QUrl> FileUrls(const std::vector<std::string>& paths);

/// Sends a drag-enter and then a drop of `urls` to `target`, as a file
/// manager's drag that ends there: the names are offered as text too, to
/// be copied or moved. Returns whether the drop was accepted (false also
/// when the drag-enter was refused); `action` receives the action taken.
bool Drop(QWidget* target, const QList<QUrl>& urls,
          Qt::DropAction* action = nullptr);

/// Presses and releases the left mouse button in the middle of `button`.
void Click(QAbstractButton* button);

/// Types `text` over the whole text of `edit`, key by key; an empty `text`
/// deletes it. Only Latin-1 characters can be typed this way; anything
/// else is a test failure.
void Type(QLineEdit* edit, const QString& text);

/// Chooses `entry` in the template box; a test failure when it is not
/// listed.
void ChooseTemplate(TForm1& form, const QString& entry);

/// Fills in what Save and Run check for: chooses `template_entry`, types
/// the output folder and the prefix and drops `inputs` on the file list.
void FillInputs(TForm1& form, const QString& template_entry,
                const QString& output_dir, const QString& prefix,
                const std::vector<std::string>& inputs);

/// The status line's text.
QString StatusText(const TForm1& form);

/// The template box's entries, in the order it lists them.
std::vector<QString> CatalogueEntries(const TForm1& form);

/// Every text that a status line shows from now on, in order; an emptied
/// line gives an empty entry.
class StatusLog {
 public:
  explicit StatusLog(QStatusBar* status_line);
  ~StatusLog();
  StatusLog(const StatusLog&) = delete;
  StatusLog& operator=(const StatusLog&) = delete;

  const std::vector<std::string>& texts() const { return texts_; }
  /// Whether the line has shown `text`.
  bool Showed(const std::string& text) const;

 private:
  std::vector<std::string> texts_;
  QMetaObject::Connection connection_;
};

}  // namespace zantor::ui::testing
