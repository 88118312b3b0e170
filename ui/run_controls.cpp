/*
 * Keeps the state of a Run (idle, running, paused, stopping) behind the buttons that steer it. The
 * owner moves it with Started, Ended and Abandoned; the clicks move it in between and call the
 * owner's actions. After a change of state_ Show brings the buttons' enabling, caption and key
 * into line with it. Stopping is left only by Ended or Abandoned, which also release the awake
 * lock that Started took.
 */
#include "ui/run_controls.h"

#include <QComboBox>
#include <QKeySequence>
#include <QPushButton>
#include <QVariant>
#include <QWidget>
#include <utility>

namespace zantor::ui {
namespace {

// A button with its key, which its tool tip names: the captions carry no
// access-key marks, as the window's other buttons do not.
QPushButton* MakeButton(QWidget* area, const char* name, const char* text,
                        Qt::Key key) {
  auto* button = new QPushButton(QString::fromUtf8(text), area);
  button->setObjectName(QString::fromLatin1(name));
  // An auto-default button in a dialog would answer the Enter key.
  button->setAutoDefault(false);
  const QKeySequence keys(Qt::ALT | key);
  button->setShortcut(keys);
  button->setToolTip(keys.toString(QKeySequence::NativeText));
  return button;
}

}  // namespace

RunControls::RunControls(QWidget* area, PowerRequests& power, Actions actions,
                         std::function<void()> quit, HandlerGuard guard,
                         QObject* parent)
    : QObject(parent),
      power_(power),
      actions_(std::move(actions)),
      guard_(std::move(guard)) {
  btnStop =
      MakeButton(area, "btnStop", "stop after the jobs at work", Qt::Key_A);
  btnStopNow = MakeButton(area, "btnStopNow", "stop now", Qt::Key_N);
  btnPause = MakeButton(area, "btnPause", "pause", Qt::Key_P);
  cmbPriority = new QComboBox(area);
  cmbPriority->setObjectName(QStringLiteral("cmbPriority"));
  cmbPriority->setToolTip(QStringLiteral("the encoders' priority"));
  // An item's place here must equal its enumerator's number, because SetPriority uses that number
  // as the index.
  for (EncoderPriority priority :
       {EncoderPriority::kNormal, EncoderPriority::kBelow,
        EncoderPriority::kIdle}) {
    const std::string_view name = PriorityName(priority);
    // The name is the caption and also the item's data, which priority() parses.
    cmbPriority->addItem(QString::fromLatin1(name.data(), name.size()),
                         QString::fromLatin1(name.data(), name.size()));
  }
  cmbWhenDone = new QComboBox(area);
  cmbWhenDone->setObjectName(QStringLiteral("cmbWhenDone"));
  cmbWhenDone->setToolTip(QStringLiteral("when done"));
  // Takes guard_, as the initialiser list has moved from `guard`; the box must exist by now.
  when_done_ = std::make_unique<WhenDoneChoice>(cmbWhenDone, power_,
                                                std::move(quit), guard_);

  guard_.Connect(btnStop, &QPushButton::clicked, this,
                 [this] { StopStartingClick(); });
  guard_.Connect(btnStopNow, &QPushButton::clicked, this,
                 [this] { StopNowClick(); });
  guard_.Connect(btnPause, &QPushButton::clicked, this,
                 [this] { PauseClick(); });
  Show();
}

RunControls::~RunControls() = default;

// The state changes before the lock is asked for, so when KeepAwake throws EPowerError the Run
// still counts as running, its stop buttons work, and the error becomes the note returned.
std::optional<QString> RunControls::Started(bool keep_awake,
                                            const std::string& why) {
  // A Run that joins one at work changes nothing of its state.
  if (state_ != State::kIdle) return std::nullopt;
  state_ = State::kRunning;
  Show();
  if (!keep_awake || awake_) return std::nullopt;
  try {
    awake_ = power_.KeepAwake(why);
  } catch (const EPowerError& error) {
    return QString::fromUtf8(error.what()) +
           QStringLiteral("; the system may sleep while the batch runs");
  }
  return std::nullopt;
}

// The state is idle and the lock released before RunIsDone, so that what the user chose for the
// end meets no lock of this Run.
void RunControls::Ended(QWidget* window) {
  state_ = State::kIdle;
  // Left set, it would make the next Run's plain stop read as kStoppingNowText, since
  // StopStartingClick does not touch it.
  stopping_now_ = false;
  awake_.reset();
  Show();
  when_done_->RunIsDone(window);
}

void RunControls::Abandoned() {
  state_ = State::kIdle;
  stopping_now_ = false;
  awake_.reset();
  Show();
}

void RunControls::StopStartingClick() {
  if (state_ == State::kIdle) return;
  // A paused Run goes on with the jobs at work, so that they can finish.
  if (state_ == State::kPaused) actions_.resume();
  state_ = State::kStopping;
  actions_.stop_starting();
  actions_.show_status(QString::fromLatin1(kStoppingText));
  Show();
}

// Takes effect from kStopping too, so a user who first let the encoders finish can still end them;
// Show leaves this button enabled for that.
void RunControls::StopNowClick() {
  if (state_ == State::kIdle) return;
  // Ended while suspended, an encoder would first have to wake to end.
  if (state_ == State::kPaused) actions_.resume();
  state_ = State::kStopping;
  stopping_now_ = true;
  actions_.stop_now();
  actions_.show_status(QString::fromLatin1(kStoppingNowText));
  Show();
}

// One button serves both directions, and state_ tells which is meant. When idle or stopping, a
// click changes nothing, so a stop cannot be turned back into a pause.
void RunControls::PauseClick() {
  if (state_ == State::kRunning) {
    state_ = State::kPaused;
    actions_.pause();
    actions_.show_status(QString::fromLatin1(kPausedText));
  } else if (state_ == State::kPaused) {
    state_ = State::kRunning;
    actions_.resume();
    actions_.show_status(QStringLiteral("wait."));
  }
  Show();
}

// Repeats the texts that the clicks showed, so that a status line refreshed at each look goes on
// saying them.
std::optional<QString> RunControls::StateText() const {
  if (state_ == State::kPaused) return QString::fromLatin1(kPausedText);
  if (state_ != State::kStopping) return std::nullopt;
  return QString::fromLatin1(stopping_now_ ? kStoppingNowText : kStoppingText);
}

EncoderPriority RunControls::priority() const {
  return ParsePriority(cmbPriority->currentData().toString().toStdString(),
                       "the priority");
}

void RunControls::SetPriority(EncoderPriority priority) {
  // Fits the items only while kNormal, kBelow and kIdle count 0, 1 and 2, the order in which the
  // constructor adds them.
  cmbPriority->setCurrentIndex(static_cast<int>(priority));
}

void RunControls::Show() {
  const bool working = state_ != State::kIdle;
  // Once stopping, the plain stop has nothing more to ask, while "stop now" can still sharpen it.
  btnStop->setEnabled(working && state_ != State::kStopping);
  btnStopNow->setEnabled(working);
  btnPause->setEnabled(state_ == State::kRunning || state_ == State::kPaused);
  const bool paused = state_ == State::kPaused;
  btnPause->setText(paused ? QStringLiteral("resume")
                           : QStringLiteral("pause"));
  // After the text, which takes the button's key away.
  const QKeySequence keys(Qt::ALT | (paused ? Qt::Key_R : Qt::Key_P));
  btnPause->setShortcut(keys);
  btnPause->setToolTip(keys.toString(QKeySequence::NativeText));
}

}  // namespace zantor::ui
