/*
 * Moves and stretches controls by how far the client area exceeds its least size. Add records a
 * control's geometry as its laid-out place; each resize of the client recomputes the followers
 * from that record, not from where they are now, so repeated resizes do not add up.
 */
#include "ui/window_growth.h"

#include <QEvent>
#include <QWidget>

namespace zantor::ui {

WindowGrowth::WindowGrowth(QWidget* client, QSize least, QObject* parent)
    : QObject(parent), client_(client), least_(least) {
  client_->setMinimumSize(least_);
  client_->installEventFilter(this);
}

void WindowGrowth::Add(QWidget* control, Follows follows) {
  followers_.push_back(Follower{control, follows, control->geometry()});
  // The client may already be larger than `least`, so the control is placed at once instead of at
  // the next resize.
  Place(followers_.back(), (client_->size() - least_).expandedTo(QSize(0, 0)));
}

bool WindowGrowth::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    const QSize growth = (client_->size() - least_).expandedTo(QSize(0, 0));
    for (const Follower& follower : followers_) Place(follower, growth);
  }
  return QObject::eventFilter(watched, event);
}

void WindowGrowth::Place(const Follower& follower, QSize growth) const {
  const Follows follows = follower.follows;
  const QPoint at =
      follower.laid_out.topLeft() +
      QPoint(0, follows.testFlag(Follow::kBottom) ? growth.height() : 0);
  if (!follows.testFlag(Follow::kWidth) && !follows.testFlag(Follow::kHeight)) {
    // A label keeps the size of its text.
    follower.control->move(at);
    return;
  }
  // With a growth of 100 by 50, kWidth and kBottom turn a 200x30 control at (10, 20) into 300x30
  // at (10, 70).
  const QSize size(
      follower.laid_out.width() +
          (follows.testFlag(Follow::kWidth) ? growth.width() : 0),
      follower.laid_out.height() +
          (follows.testFlag(Follow::kHeight) ? growth.height() : 0));
  follower.control->setGeometry(QRect(at, size));
}

}  // namespace zantor::ui
