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
    // The width is what the cell's text needs to be drawn whole (cellTextWidth()).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The width a cell needs to draw `text` whole, in the font and margins the cells of
    // `option`'s view are drawn with.
    int textWidth(const QStyleOptionViewItem &option, const QString &text) const;
    // The same for the text of the cell at `index`, in the font that cell is drawn with.
    int cellTextWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
