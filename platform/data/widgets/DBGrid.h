#pragma once

#include "platform/data/widgets/DBGridColumn.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <functional>

#include "platform/data/DbQuery.h"
class GridCellDelegate;
class QueryTableModel;

// A grid that shows a query through column definitions and follows the query's current
// row both ways: choosing a row makes it the query's current row, moving the query
// selects its row. Whole rows are selected, the row indicator is at the left, columns can
// be resized and moved by their titles, and keep the widths and order the user gave them
// when the query is closed and opened again; cells are never edited. Ctrl+Delete deletes the
// current row after the question "Delete record?". A double click emits doubleClicked()
// once the clicked row is current; a double click on the titles or below the last row
// emits it for the row that is current already. A column without a width of its own holds
// the widest text it shows until the user sizes it.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setQuery(DbQuery *query);
    DbQuery *query() const { return m_query; }

    void setColumns(const QList<DBGridColumn> &columns);
    const QList<DBGridColumn> &columns() const;

    // Fonts of the column titles and of the cells (the grid's own font sets both until a
    // title font is given).
    void setTitleFont(const QFont &font);
    void setCellFont(const QFont &font);

    QueryTableModel *tableModel() const { return m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int defaultColumnWidth() const;
    int shownTextWidth(int column) const;
    void fitColumnsToShownText(int atLeast = 0);
    void applyColumnWidths();
    void placeColumns(const std::function<int(int place)> &columnAt);
    void keepColumnLayout();
    bool restoreColumnLayout();
    void applyRowHeight();
    void selectQueryRow();
    void onViewRowChanged(const QModelIndex &current);
    void emitDoubleClickOnCurrent();

    QueryTableModel *m_model;
    GridCellDelegate *m_cells;
    QPointer<DbQuery> m_query;
    bool m_following = false;
    // Widths by column and columns by place, as they were before the model was last
    // reset; empty until the designed columns have been laid out.
    QList<int> m_keptWidths;
    QList<int> m_keptOrder;
    bool m_columnsDesigned = false; // new columns wait for their designed layout
    // Columns the user has sized; the grid leaves their widths alone.
    QSet<int> m_userSized;
    bool m_sizingColumns = false; // the grid itself is setting widths
    bool m_fitPending = false;
};
