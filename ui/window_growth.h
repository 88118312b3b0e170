#pragma once
// The window made larger than its least size: the controls keep the places
// of the fixed layout and follow the window's edges by what it has grown.
// Each control is told how it follows: it grows with the window's width or
// height, or it keeps its distance to the bottom edge. The least size is
// the layout's own: a window never gets smaller than the client area it
// was laid out for.
//
// What it does not: lay anything out anew (the places stay absolute, moved
// and stretched by the growth), or decide where the window shows
// (WindowPlace).

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace zantor::ui {

/// How a control follows the window as it grows.
enum class Follow {
  /// Takes the added width.
  kWidth = 0x1,
  /// Takes the added height.
  kHeight = 0x2,
  /// Moves down with the bottom edge: its distance to it stays.
  kBottom = 0x4,
};
Q_DECLARE_FLAGS(Follows, Follow)
Q_DECLARE_OPERATORS_FOR_FLAGS(Follows)

class WindowGrowth : public QObject {
  Q_OBJECT

 public:
  /// Makes `client` (the area the controls are laid out in) as large as
  /// `least` at least, and follows its size from then on. `client` must
  /// outlive this object.
  WindowGrowth(QWidget* client, QSize least, QObject* parent = nullptr);

  /// Lets `control`, a child of the client area placed as the fixed layout
  /// puts it, follow the growth as `follows` says. A label that sizes
  /// itself to its text keeps doing so: only what `follows` names is
  /// touched.
  void Add(QWidget* control, Follows follows);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Follower {
    QWidget* control;
    Follows follows;
    QRect laid_out;  // its place at the least size
  };

  void Place(const Follower& follower, QSize growth) const;

  QWidget* client_;
  QSize least_;
  std::vector<Follower> followers_;
};

}  // namespace zantor::ui
