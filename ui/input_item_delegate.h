#pragma once
// How an item of the input list is drawn: its file name first and its
// folder after it, dimmed, as far as they fit the row (ItemTextFor, among
// the names of the items above and below it), and a Run's mark at the
// row's own height, so that marking an item moves no row.
//
// What it does not: hold names or marks; the item's data does (its text is
// the whole name, its icon the mark).

#include <QSize>
#include <QStyledItemDelegate>

#include "ui/item_text.h"

namespace zantor::ui {

class InputItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  /// One line of the view's font, whatever the item holds: no width of its
  /// own, so the view lays every row out as wide as its viewport, and the
  /// same height with and without a mark.
  QSize sizeHint(const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  /// What paint draws of `index` in the row `option` describes.
  ItemText Texts(const QStyleOptionViewItem& option,
                 const QModelIndex& index) const;

 private:
  // `option` filled from `index`, the mark sized to the row.
  QStyleOptionViewItem Prepared(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const;
  // Where the text goes in the prepared option's row, within its margins.
  static QRect TextRect(const QStyleOptionViewItem& prepared);
  static ItemText TextsIn(const QStyleOptionViewItem& prepared,
                          const QModelIndex& index);
};

}  // namespace zantor::ui
