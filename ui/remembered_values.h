#pragma once
// The values of the window that the user keeps from one start to the next:
// the chosen template, the output folder, the prefix, "sequence", the
// start number and how many encoders run at once, and where the window was
// and how large (WindowPlace decides whether that still fits). They are kept
// per user with Qt's settings in the user's own place (the registry under the
// current user on Windows, the user's configuration folder elsewhere), never in
// "zantor.ini", which may lie where the user may not write and is shared by
// copies of the program.
//
// What it does not: keep the input list, or anything of zantor.ini.

#include <QObject>
#include <QRect>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "ui/handler_guard.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace zantor::ui {

/// The organisation and application names under which the values are
/// kept; main() gives them to the application object.
inline constexpr char kSettingsOrganisation[] = "zantor";
inline constexpr char kSettingsApplication[] = "zantor";

class RememberedValues : public QObject {
  Q_OBJECT

 public:
  /// Serves the window's controls, which must outlive it. The values are
  /// kept in the file `file` (an INI file) when it is given, else in the
  /// user's own place.
  RememberedValues(QComboBox* templates, QLineEdit* output_dir,
                   QLineEdit* prefix, QCheckBox* sequence, QLineEdit* start,
                   QSpinBox* encoders, const QString& file,
                   HandlerGuard guard = HandlerGuard(),
                   QObject* parent = nullptr);

  /// Puts the kept values into the controls, once the template box is
  /// filled: a kept template that the box no longer lists leaves it
  /// without a selection, a value never kept leaves its control as it is.
  /// From then on every change is kept.
  void Restore();

  /// Keeps the choice of `box` (its item's data) under `key` as well, and
  /// puts it back at Restore; a kept choice the box no longer offers leaves
  /// it as it is. Called before Restore; `box` must outlive this.
  void AddChoice(QComboBox* box, const char* key);

  /// The window's place as KeepWindowPlace kept it last; nullopt when none
  /// was kept, or what is kept is not a place (a value that is no number,
  /// a size of nothing).
  std::optional<QRect> KeptWindowPlace() const;
  /// Keeps `place`, the window's inside without its frame.
  void KeepWindowPlace(const QRect& place);

 private:
  void Keep();

  QComboBox* templates_;
  QLineEdit* output_dir_;
  QLineEdit* prefix_;
  QCheckBox* sequence_;
  QLineEdit* start_;
  QSpinBox* encoders_;
  struct Choice {
    QComboBox* box;
    const char* key;
  };
  std::vector<Choice> choices_;
  std::unique_ptr<QSettings> settings_;
  HandlerGuard guard_;
  bool restored_ = false;
};

}  // namespace zantor::ui
