#include "ui/input_item_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace zantor::ui {
namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

// The colour of `role` half-way towards `background`, for what is set apart.
QColor Dimmed(const QPalette& palette, QPalette::ColorGroup group,
              QPalette::ColorRole role, QPalette::ColorRole background) {
  const QColor front = palette.color(group, role);
  const QColor back = palette.color(group, background);
  return QColor::fromRgbF((front.redF() * 3 + back.redF() * 2) / 5,
                          (front.greenF() * 3 + back.greenF() * 2) / 5,
                          (front.blueF() * 3 + back.blueF() * 2) / 5);
}

}  // namespace

QSize InputItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyleOptionViewItem line = option;
  initStyleOption(&line, index);
  // A line of text of the font, with neither the name (which is elided to
  // fit anyway) nor the mark (which is drawn within the line) counting.
  line.text = QStringLiteral("Xg");
  line.icon = QIcon();
  line.features &= ~QStyleOptionViewItem::HasDecoration;
  const QSize size = StyleOf(line)->sizeFromContents(
      QStyle::CT_ItemViewItem, &line, QSize(), line.widget);
  return QSize(0, size.height());
}

QStyleOptionViewItem InputItemDelegate::Prepared(
    const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem prepared = option;
  initStyleOption(&prepared, index);
  // The mark fills the row but for a pixel above and below; the icon gives
  // a picture for the screen's scale, so it stays sharp on scaled screens.
  // Every row keeps the mark's place, so the text stays where it is when a
  // mark comes or goes.
  const int side = std::max(0, prepared.rect.height() - 2);
  prepared.decorationSize = QSize(side, side);
  prepared.features |= QStyleOptionViewItem::HasDecoration;
  return prepared;
}

QRect InputItemDelegate::TextRect(const QStyleOptionViewItem& prepared) {
  const QStyle* style = StyleOf(prepared);
  // The margin the style keeps on each side of an item's text.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                        prepared.widget) +
                     1;
  return style
      ->subElementRect(QStyle::SE_ItemViewItemText, &prepared, prepared.widget)
      .adjusted(margin, 0, -margin, 0);
}

ItemText InputItemDelegate::TextsIn(const QStyleOptionViewItem& prepared,
                                    const QModelIndex& index) {
  std::vector<QString> neighbours;
  for (int row : {index.row() - 1, index.row() + 1}) {
    const QModelIndex neighbour = index.siblingAtRow(row);
    if (neighbour.isValid())
      neighbours.push_back(neighbour.data(Qt::DisplayRole).toString());
  }
  const QFontMetrics metrics(prepared.font);
  return ItemTextFor(prepared.text, neighbours, TextRect(prepared).width(),
                     [&metrics](QStringView text) {
                       return metrics.horizontalAdvance(text.toString());
                     });
}

ItemText InputItemDelegate::Texts(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  return TextsIn(Prepared(option, index), index);
}

void InputItemDelegate::paint(QPainter* painter,
                              const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionViewItem prepared = Prepared(option, index);
  const ItemText text = TextsIn(prepared, index);
  const QRect rect = TextRect(prepared);
  // The style draws the row (selection, focus, mark); the text is ours.
  prepared.text.clear();
  StyleOf(prepared)->drawControl(QStyle::CE_ItemViewItem, &prepared, painter,
                                 prepared.widget);

  const QPalette::ColorGroup group =
      !(prepared.state & QStyle::State_Enabled) ? QPalette::Disabled
      : (prepared.state & QStyle::State_Active) ? QPalette::Active
                                                : QPalette::Inactive;
  const bool selected = prepared.state & QStyle::State_Selected;
  const QPalette::ColorRole front =
      selected ? QPalette::HighlightedText : QPalette::Text;
  const QPalette::ColorRole back =
      selected ? QPalette::Highlight : QPalette::Base;
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

  painter->save();
  painter->setFont(prepared.font);
  painter->setPen(prepared.palette.color(group, front));
  painter->drawText(rect, kFlags, text.name);
  if (!text.folder.isEmpty()) {
    const int name_width =
        QFontMetrics(prepared.font).horizontalAdvance(text.name);
    painter->setPen(Dimmed(prepared.palette, group, front, back));
    painter->drawText(rect.adjusted(name_width, 0, 0, 0), kFlags,
                      QStringView(kFolderSeparator).toString() + text.folder);
  }
  painter->restore();
}

}  // namespace zantor::ui
