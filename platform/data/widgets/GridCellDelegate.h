#pragma once

#include <QStyledItemDelegate>

// Draws a grid cell as the grid shows text: one line, clipped at the cell's edges (no
// ellipsis), on the style's cell background and selection. The text is laid out once per
// cell, where the item view's general drawing lays it out several times to size and elide
// it; paging through a long result stays cheap.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
