#pragma once
// What happens once a Run is done: nothing, quit zantor, sleep or shut
// down, as the user chose in the box "when done". Sleep and shut down wait
// kCountdownSeconds in a countdown dialog whose button cancels them, then
// ask the system; the choices the system does not allow are not offered.
// The choice goes back to "nothing" at every start, so that no machine
// shuts down by surprise.
//
// What it does not: tell when a Run is done (its caller does, after the
// end's sound and notice), or keep the choice between starts.

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/power_requests.h"
#include "ui/handler_guard.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zantor::ui {

enum class WhenDone { kNothing, kQuit, kSleep, kShutDown };

/// How long the countdown before sleeping or shutting down lasts.
inline constexpr int kCountdownSeconds = 60;

/// The dialog that counts down before the system sleeps or shuts down. It
/// accepts itself when the count reaches 0; its button rejects it.
class CountdownDialog : public QDialog {
  Q_OBJECT

 public:
  /// `action` says what follows, "The system goes to sleep" or "The system
  /// shuts down"; the text then reads "... in 60 s.".
  CountdownDialog(const QString& action, int seconds,
                  QWidget* parent = nullptr);

  QLabel* lblCountdown = nullptr;
  QPushButton* btnCancel = nullptr;
  /// Ticks once a second.
  QTimer* CountdownTimer = nullptr;

  int seconds_left() const { return seconds_left_; }

 private:
  void Tick();
  void ShowCount();

  QString action_;
  int seconds_left_ = 0;
};

class WhenDoneChoice : public QObject {
  Q_OBJECT

 public:
  /// Fills `box` (the window's, which must outlive this) with "nothing" and
  /// "quit zantor", and "sleep" and "shut down" where `power` allows them,
  /// and selects "nothing". `quit` closes the window.
  WhenDoneChoice(QComboBox* box, PowerRequests& power,
                 std::function<void()> quit,
                 HandlerGuard guard = HandlerGuard(),
                 QObject* parent = nullptr);

  WhenDone choice() const;

  /// Does what the box says now that a Run is done: closes the window,
  /// or opens the countdown for sleep or shut down (over `parent`), after
  /// which the system is asked; nothing for "nothing" or once the user
  /// cancels. A refusal of the system (EPowerError) leaves the countdown's
  /// slot and is reported by the guard.
  void RunIsDone(QWidget* parent);

  /// The countdown open now; nullptr when none is.
  CountdownDialog* countdown() const { return countdown_; }
  /// The countdown's length: kCountdownSeconds unless a test shortens it.
  int countdown_seconds = kCountdownSeconds;

 private:
  QComboBox* box_;
  PowerRequests& power_;
  std::function<void()> quit_;
  HandlerGuard guard_;
  CountdownDialog* countdown_ = nullptr;
};

}  // namespace zantor::ui
