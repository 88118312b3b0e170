#pragma once
// The window's controls for a Run at work: "stop after the jobs at work",
// "stop now", "pause" and "resume", the encoders' priority and what
// happens when the Run is done; and the system kept awake while a Run
// works. Each button has a key as well as the mouse, which its tool tip
// names: Alt+A, Alt+N, Alt+P (Alt+R to resume).
//
// What it does not: stop or pause the encoders itself, or tell when a Run
// has ended: it calls the actions its owner hands in, and its owner tells
// it when a Run starts and ends.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/encoder_settings.h"
#include "platform/power_requests.h"
#include "ui/handler_guard.h"
#include "ui/when_done.h"

class QComboBox;
class QPushButton;
class QWidget;

namespace zantor::ui {

/// What the status line says while a Run is stopping or paused.
inline constexpr char kStoppingText[] =
    "stopping: no further job starts, the encoders at work finish";
inline constexpr char kStoppingNowText[] =
    "stopping: the encoders at work are ended";
inline constexpr char kPausedText[] = "paused.";

class RunControls : public QObject {
  Q_OBJECT

 public:
  enum class State { kIdle, kRunning, kStopping, kPaused };

  /// What the controls ask of the Run.
  struct Actions {
    std::function<void()> stop_starting;
    std::function<void()> stop_now;
    std::function<void()> pause;
    std::function<void()> resume;
    /// Shows a text in the status line.
    std::function<void(const QString&)> show_status;
  };

  /// Makes the controls as children of `area`, which places them; `quit`
  /// closes the window when the user chose so for the Run's end.
  RunControls(QWidget* area, PowerRequests& power, Actions actions,
              std::function<void()> quit, HandlerGuard guard = HandlerGuard(),
              QObject* parent = nullptr);
  ~RunControls() override;

  QPushButton* btnStop = nullptr;
  QPushButton* btnStopNow = nullptr;
  QPushButton* btnPause = nullptr;
  /// The encoders' priority: "normal", "below", "idle".
  QComboBox* cmbPriority = nullptr;
  /// What happens when the Run is done (WhenDoneChoice).
  QComboBox* cmbWhenDone = nullptr;

  /// A Run has started: the stop and pause controls are offered and, where
  /// `keep_awake`, the system is kept from sleeping on idle until Ended.
  /// Returns the note to show where the system could not be kept awake;
  /// the Run goes on.
  std::optional<QString> Started(bool keep_awake, const std::string& why);
  /// The Run has ended (after its sound and notice): the lock goes and what
  /// the user chose for the end follows, over `window`.
  void Ended(QWidget* window);
  /// The Run was stopped as the window closes: the lock goes, and nothing
  /// of what the user chose for the end follows.
  void Abandoned();

  void StopStartingClick();
  void StopNowClick();
  void PauseClick();

  State state() const { return state_; }
  /// What the status line says of the Run at each look while it is paused
  /// or stopping; nullopt while it works as usual.
  std::optional<QString> StateText() const;
  EncoderPriority priority() const;
  /// The priority the box offers first: the setting's, until the user
  /// chooses (RememberedValues keeps that choice).
  void SetPriority(EncoderPriority priority);
  WhenDoneChoice& when_done() { return *when_done_; }

 private:
  void Show();

  PowerRequests& power_;
  Actions actions_;
  HandlerGuard guard_;
  std::unique_ptr<WhenDoneChoice> when_done_;
  std::unique_ptr<AwakeLock> awake_;
  State state_ = State::kIdle;
  // Whether the stop asked was "stop now".
  bool stopping_now_ = false;
};

}  // namespace zantor::ui
