#pragma once
// Where the window shows: where the user left it last time, as large as it
// was then, when that place is on a screen of today's desktop; else in the
// middle of the main screen at its least size. Screens come and go (a
// laptop taken from its second monitor), so a kept place is only a wish.
//
// What it does not: keep the values itself (RememberedValues does, with
// the user's other values), or move the controls as the window grows
// (WindowGrowth).

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace zantor::ui {

class RememberedValues;

/// The place of a window whose least size is `least` on a desktop whose
/// screens leave the areas `screens` free for windows, the main screen
/// first; the places are the window's inside, without the frame. The
/// `kept` place, at least `least` large, when it lies on a screen: on the
/// screen it overlaps most, made no larger than that screen and moved
/// inside it where it sticks out. Without a kept place, and for one that
/// lies off every screen, the middle of the main screen, as large as `kept`
/// would be there (else `least`); where even `least` is larger than the
/// main screen, at its top left corner. With no screen at all, `kept` or
/// `least` at the origin.
QRect PlaceOnDesktop(const std::optional<QRect>& kept, QSize least,
                     const QList<QRect>& screens);

class WindowPlace : public QObject {
  Q_OBJECT

 public:
  /// Shows `window` where `values` kept it; both must outlive this object.
  WindowPlace(QWidget* window, RememberedValues& values,
              QObject* parent = nullptr);

  /// Puts the window where PlaceOnDesktop says for the place kept last and
  /// the screens of now, its least size being the window's minimum size.
  /// From then on keeps its place whenever it moves or changes size while
  /// it is shown in its normal state (not minimised, maximised or full
  /// screen, where the place is the system's).
  void Restore();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  RememberedValues& values_;
  bool restored_ = false;
};

}  // namespace zantor::ui
