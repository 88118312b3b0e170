/*
 * Puts a window back at its kept geometry on the screens present now and records later changes.
 * Restore gathers the free screen areas and lets PlaceOnDesktop choose: the screen that overlaps
 * the kept place most, else the middle of the first one. The event filter stores geometry only
 * after Restore, while the window is visible and neither minimized, maximized nor full screen.
 */
#include "ui/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "ui/remembered_values.h"

namespace zantor::ui {
namespace {

qint64 Area(const QRect& rect) {
  return rect.isEmpty() ? 0 : qint64{rect.width()} * rect.height();
}

// `size` made no larger than `screen`, but never smaller than `least`.
QSize FitSize(QSize size, QSize least, const QRect& screen) {
  return size.boundedTo(screen.size()).expandedTo(least);
}

// `rect` moved the least way so that it lies inside `screen`; its top left
// corner stays on the screen where it is larger than the screen.
QRect MoveInside(QRect rect, const QRect& screen) {
  // QRect's right() is left + width - 1, hence the + 1: a rect 300 wide at 1800, on a screen from
  // 0 to 1919, moves to 1620. The outer max wins where the rect is larger than the screen.
  rect.moveLeft(std::max(
      screen.left(), std::min(rect.left(), screen.right() - rect.width() + 1)));
  rect.moveTop(std::max(
      screen.top(), std::min(rect.top(), screen.bottom() - rect.height() + 1)));
  return rect;
}

QList<QRect> FreeScreenAreas() {
  QList<QRect> areas;
  // The main screen goes first because PlaceOnDesktop centers on the front entry; the loop then
  // skips it.
  if (const QScreen* main = QGuiApplication::primaryScreen())
    areas.push_back(main->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen())
      areas.push_back(screen->availableGeometry());
  }
  return areas;
}

}  // namespace

QRect PlaceOnDesktop(const std::optional<QRect>& kept, QSize least,
                     const QList<QRect>& screens) {
  const QSize wished = kept ? kept->size().expandedTo(least) : least;
  if (screens.isEmpty()) {
    return QRect(kept ? kept->topLeft() : QPoint(0, 0), wished);
  }
  if (kept) {
    const QRect* best = nullptr;
    for (const QRect& screen : screens) {
      // The comparison is strict and starts from 0, so a screen without overlap is not chosen, and
      // on a tie the earlier one stays.
      if (Area(screen & *kept) > (best ? Area(*best & *kept) : 0))
        best = &screen;
    }
    if (best) {
      return MoveInside(QRect(kept->topLeft(), FitSize(wished, least, *best)),
                        *best);
    }
  }
  const QRect& main = screens.front();
  // A window larger than the screen shows its top left corner, with the menu.
  return MoveInside(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                        FitSize(wished, least, main), main),
                    main);
}

WindowPlace::WindowPlace(QWidget* window, RememberedValues& values,
                         QObject* parent)
    : QObject(parent), window_(window), values_(values) {
  window_->installEventFilter(this);
}

void WindowPlace::Restore() {
  window_->setGeometry(PlaceOnDesktop(
      values_.KeptWindowPlace(),
      window_->minimumSizeHint().expandedTo(window_->minimumSize()),
      FreeScreenAreas()));
  // Set after setGeometry, so that move and resize events delivered during that call are not
  // stored as a new place.
  restored_ = true;
}

bool WindowPlace::eventFilter(QObject* watched, QEvent* event) {
  const bool moved =
      event->type() == QEvent::Move || event->type() == QEvent::Resize;
  if (restored_ && moved && watched == window_ && window_->isVisible() &&
      !(window_->windowState() &
        (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    values_.KeepWindowPlace(window_->geometry());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zantor::ui
