/*
 * Paints grid cells as one line of text clipped to the cell, and measures the width that text
 * needs. paint() takes the text out of the style option so the style draws only the background and
 * selection, then draws the text itself at a point worked out from the alignment and font metrics,
 * and lastly the focus frame. sizeHint(), textWidth() and cellTextWidth() use the same line-break
 * replacement, font and margin as paint(), so a width they report fits the painted text exactly.
 */
#include "platform/data/widgets/GridCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
// A line break shows as a blank: the cell holds one line.
QString oneLine(QString text)
{
    // Each '\n' or '\r' becomes one blank, so "a\r\nb" turns into "a  b" with two blanks;
    // measuring and painting both go through here and so agree.
    for (QChar &c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

const QStyle *styleOf(const QStyleOptionViewItem &cell)
{
    // Options with no widget fall back to the application's style.
    return cell.widget ? cell.widget->style() : QApplication::style();
}

// The blank between the cell's edges and its text, on each side.
int textMargin(const QStyleOptionViewItem &cell)
{
    // The style's focus-frame margin plus one pixel: with a metric of 2 the text sits 3 px in from
    // each edge and textWidth() adds 6.
    return styleOf(cell)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
}
} // namespace

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    // Fills text, font, alignment and palette from the model for this index, as cellTextWidth()
    // does.
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    const QStyle *style = styleOf(cell);

    // Emptying cell.text keeps the style from drawing or eliding the text; only the panel is drawn
    // from it.
    const QString text = oneLine(std::exchange(cell.text, QString()));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    if (!text.isEmpty()) {
        const int margin = textMargin(cell);
        const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);
        // Disabled wins over everything; otherwise an active window uses Normal colours and an
        // inactive one Inactive.
        const QPalette::ColorGroup group =
            !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                  : QPalette::Inactive;
        const QPalette::ColorRole role =
            (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        const QFontMetrics metrics(cell.font);
        qreal x = area.left();
        if (cell.displayAlignment & (Qt::AlignHCenter | Qt::AlignRight)) {
            const int width = metrics.horizontalAdvance(text);
            // With the area at x 3 and width 94 (right() is 96), a 40 px text aligned right starts
            // at 57 and ends at 96; centred it starts at 3 + 54/2 = 30.
            x = (cell.displayAlignment & Qt::AlignRight) ? area.right() + 1 - width
                                                         : area.left() + (area.width() - width) / 2;
        }
        // Centred by default, using integer halves; AlignTop or AlignBottom overrides it.
        qreal top = area.top() + (area.height() - metrics.height()) / 2;
        if (cell.displayAlignment & Qt::AlignTop)
            top = area.top();
        else if (cell.displayAlignment & Qt::AlignBottom)
            top = area.bottom() + 1 - metrics.height();

        // save/restore keeps the clip, font and pen from reaching the next cell drawn with the
        // same painter.
        painter->save();
        // IntersectClip keeps any clip already set; text wider than the area is cut at the margin,
        // not elided.
        painter->setClipRect(area, Qt::IntersectClip);
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, role));
        // drawText takes the baseline, so the top is moved down by the ascent.
        painter->drawText(QPointF(x, top + metrics.ascent()), text);
        painter->restore();
    }

    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(cell);
        focus.state |= QStyle::State_KeyboardFocusChange;
        // The focus frame's background is the highlight colour on a selected cell, else the window
        // colour.
        focus.backgroundColor = cell.palette.color(
            (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled,
            (cell.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Height comes from the base delegate; only the width is replaced by the text width.
    size.setWidth(cellTextWidth(option, index));
    return size;
}

int GridCellDelegate::textWidth(const QStyleOptionViewItem &option, const QString &text) const
{
    return QFontMetrics(option.font).horizontalAdvance(oneLine(text)) + 2 * textMargin(option);
}

int GridCellDelegate::cellTextWidth(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    return textWidth(cell, cell.text);
}
