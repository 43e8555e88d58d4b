#pragma once

#include <QString>
#include <Qt>

// One column of a grid: the query field it shows, its title, its width in pixels (0 or
// less: the grid's default) and the alignment of its title and cells.
struct DBGridColumn {
    QString fieldName;
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};
