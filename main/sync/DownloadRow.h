#pragma once

#include <QList>
#include <QPair>
#include <QString>

class DbConnection;
class DbQuery;

// The catalogue row a paper download works for. It is taken from the grid's query when
// the download starts and held by its row id, so moving the grid or reopening its query
// while the requests wait never sends the result to another row.
class DownloadRow {
public:
    using Fields = QList<QPair<QString, QString>>;

    // Takes the query's current row: its paper number and its id. A query without a row
    // gives an empty paper number and no id.
    static DownloadRow take(const DbQuery &grid);

    const QString &paperNumber() const { return m_paperNumber; }
    qint64 rowId() const { return m_rowId; }

    // Sets the fields, in order, on the held row and posts it. When the grid's query
    // still holds the row, the change goes through the grid (which shows it at once) and
    // the grid's current row is put back where it was; otherwise through a query of its
    // own on `connection`. When no row was held, a new row is added through the grid.
    // Throws when the held row no longer exists in the table or when posting fails.
    void write(DbQuery &grid, DbConnection *connection, const Fields &fields) const;

private:
    QString m_paperNumber;
    qint64 m_rowId = 0;
};
