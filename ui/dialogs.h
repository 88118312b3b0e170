#pragma once
// The window's modal boxes: the save and open dialogs, the check message,
// the questions and the error box; and the desktop's viewer of a file. The
// window reaches them only through this interface, so tests hand in a recording
// fake and the program the Qt ones.

#include <QString>
#include <exception>
#include <optional>

class QWidget;

namespace zantor::ui {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  /// Asks where to save a job list, opening at `file_name` (the name chosen
  /// last time, or empty). Returns the chosen full path, with "jobs" added
  /// where the user typed no extension, after the dialog itself has asked
  /// before an existing file is replaced; nullopt when cancelled.
  virtual std::optional<QString> RunSaveDialog(QWidget* parent,
                                               const QString& file_name) = 0;

  /// Asks for an existing file to read, opening at `file_name` (the name
  /// chosen last time, or empty). Returns its full path; nullopt when
  /// cancelled.
  virtual std::optional<QString> RunOpenDialog(QWidget* parent,
                                               const QString& file_name) = 0;

  /// Shows `text` in the check message: the information icon, one OK
  /// button and the caption "check". Returns once it is closed.
  virtual void ShowCheckMessage(QWidget* parent, const QString& text) = 0;

  /// The buttons of a question.
  enum class Answer { kYes, kNo, kCancel };

  /// Asks `text` in a question box: the question icon, the buttons Yes, No
  /// and Cancel and the caption "zantor". Returns the button chosen;
  /// kCancel also when the box is closed otherwise (Escape, its close box).
  virtual Answer AskYesNoCancel(QWidget* parent, const QString& text) = 0;

  /// Asks `text` in a question box with the buttons Yes and No and the
  /// caption "zantor", No the default. Returns true for Yes; false also when
  /// the box is closed otherwise.
  virtual bool Confirm(QWidget* parent, const QString& text) = 0;

  /// Opens the file `path` in the program the desktop shows such files
  /// with (a text file: the text editor). Raises Exception naming the path
  /// where the desktop could not open it.
  virtual void OpenFile(QWidget* parent, const QString& path) = 0;

  /// Shows a failure's message in the error box: the stop icon and one OK
  /// button. Returns once it is closed. `parent` may be null (no window yet).
  virtual void ShowError(QWidget* parent, const QString& message) = 0;
};

/// The real boxes: Qt's file dialogs and message boxes.
class QtDialogs : public Dialogs {
 public:
  std::optional<QString> RunSaveDialog(QWidget* parent,
                                       const QString& file_name) override;
  std::optional<QString> RunOpenDialog(QWidget* parent,
                                       const QString& file_name) override;
  void ShowCheckMessage(QWidget* parent, const QString& text) override;
  Answer AskYesNoCancel(QWidget* parent, const QString& text) override;
  bool Confirm(QWidget* parent, const QString& text) override;
  void OpenFile(QWidget* parent, const QString& path) override;
  void ShowError(QWidget* parent, const QString& message) override;
};

/// The caption of the check message.
inline constexpr char kCheckCaption[] = "check";
/// The caption of the error box: the program's name, as the window's.
inline constexpr char kErrorCaption[] = "zantor";

/// The text the error box shows for a failure: the message of a
/// std::exception (bytes in the system's 8-bit code page), empty for
/// anything else thrown.
QString ExceptionMessage(std::exception_ptr failure);

}  // namespace zantor::ui
