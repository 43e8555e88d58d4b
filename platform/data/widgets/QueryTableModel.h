#pragma once

#include "platform/data/widgets/DBGridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <vector>

#include "platform/data/DbQuery.h"

// Shows a query's rows through column definitions. Rows are read from the query only when
// the view asks for them. The vertical header marks the query's current row.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(QObject *parent = nullptr);

    void setQuery(DbQuery *query);
    DbQuery *query() const { return m_query; }
    // With no columns set, every field of the query is shown under its own name.
    void setColumns(const QList<DBGridColumn> &columns);
    const QList<DBGridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The highest row whose cells were read since the last reset (-1: none); shows that
    // painting reads only the rows on screen.
    int highestRowRead() const { return m_highestRowRead; }

private:
    void rebuild();
    void onCurrentRowChanged(int row);

    QPointer<DbQuery> m_query;
    QList<DBGridColumn> m_columns;
    QList<DBGridColumn> m_shown;
    std::vector<int> m_fieldOfColumn;
    int m_rowCount = 0;
    int m_markedRow = -1;
    mutable int m_highestRowRead = -1;
};
