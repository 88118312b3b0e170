/*
 * Fills a combo box with the choices for the end of a Run and carries out the chosen one.
 * RunIsDone quits at once, or opens a CountdownDialog whose one-second timer lowers the count;
 * reaching 0 accepts the dialog, which triggers the power request, while the button rejects it.
 * `countdown_` marks an open dialog, so a further call during the count does nothing.
 */
#include "ui/when_done.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <utility>

namespace zantor::ui {

CountdownDialog::CountdownDialog(const QString& action, int seconds,
                                 QWidget* parent)
    : QDialog(parent), action_(action), seconds_left_(seconds) {
  setWindowTitle(QStringLiteral("when done"));
  lblCountdown = new QLabel(this);
  lblCountdown->setObjectName(QStringLiteral("lblCountdown"));
  btnCancel = new QPushButton(QStringLiteral("cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setDefault(true);
  CountdownTimer = new QTimer(this);
  CountdownTimer->setObjectName(QStringLiteral("CountdownTimer"));
  CountdownTimer->setInterval(1000);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblCountdown);
  layout->addLayout(buttons);

  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CountdownTimer, &QTimer::timeout, this, &CountdownDialog::Tick);
  // finished follows both accept and reject, so the ticking ends either way, before the closed
  // dialog is deleted.
  connect(this, &QDialog::finished, CountdownTimer, &QTimer::stop);
  ShowCount();
  CountdownTimer->start();
}

void CountdownDialog::Tick() {
  --seconds_left_;
  ShowCount();
  // From 60, the sixtieth tick shows 0 and accepts. A count that began at 0 or below ends at its
  // first tick.
  if (seconds_left_ <= 0) accept();
}

void CountdownDialog::ShowCount() {
  lblCountdown->setText(
      QStringLiteral("%1 in %2 s.").arg(action_).arg(seconds_left_));
}

WhenDoneChoice::WhenDoneChoice(QComboBox* box, PowerRequests& power,
                               std::function<void()> quit, HandlerGuard guard,
                               QObject* parent)
    : QObject(parent),
      box_(box),
      power_(power),
      quit_(std::move(quit)),
      guard_(std::move(guard)) {
  box_->clear();
  box_->addItem(QStringLiteral("nothing"),
                static_cast<int>(WhenDone::kNothing));
  box_->addItem(QStringLiteral("quit zantor"),
                static_cast<int>(WhenDone::kQuit));
  if (power_.CanSuspend()) {
    box_->addItem(QStringLiteral("sleep"), static_cast<int>(WhenDone::kSleep));
  }
  if (power_.CanPowerOff()) {
    box_->addItem(QStringLiteral("shut down"),
                  static_cast<int>(WhenDone::kShutDown));
  }
  box_->setCurrentIndex(0);
}

WhenDone WhenDoneChoice::choice() const {
  // Read from the item's data, not its row: without "sleep", "shut down" sits at row 2 while its
  // value is 3. A box with no current item gives 0, which is kNothing.
  return static_cast<WhenDone>(box_->currentData().toInt());
}

void WhenDoneChoice::RunIsDone(QWidget* parent) {
  const WhenDone choice = this->choice();
  if (choice == WhenDone::kNothing || countdown_) return;
  if (choice == WhenDone::kQuit) {
    quit_();
    return;
  }
  const bool sleep = choice == WhenDone::kSleep;
  countdown_ =
      new CountdownDialog(sleep ? QStringLiteral("The system goes to sleep")
                                : QStringLiteral("The system shuts down"),
                          countdown_seconds, parent);
  countdown_->setObjectName(QStringLiteral("CountdownDialog"));
  countdown_->setAttribute(Qt::WA_DeleteOnClose);
  // `sleep` is captured by value, so changing the box during the count does not change what the
  // open dialog leads to.
  guard_.Connect(countdown_, &QDialog::accepted, this, [this, sleep] {
    if (sleep) {
      power_.Suspend();
    } else {
      power_.PowerOff();
    }
  });
  // Clears the pointer however the dialog goes, be it closed or deleted with its parent, so that
  // the next Run can open a new one.
  connect(countdown_, &QObject::destroyed, this,
          [this] { countdown_ = nullptr; });
  // Not modal: the window stays usable while it counts.
  countdown_->show();
}

}  // namespace zantor::ui
