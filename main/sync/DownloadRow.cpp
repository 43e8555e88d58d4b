/*
 * Captures a grid row by its id and later writes fields back to it. The grid's own query is used
 * when it can still find the row, and a separate query otherwise.
 */
#include "main/sync/DownloadRow.h"

#include "platform/core/Error.h"
#include "platform/data/DbQuery.h"

namespace {
void setFields(DbQuery &query, const DownloadRow::Fields &fields)
{
    for (const auto &[name, value] : fields)
        query.SetFieldAsString(name, value);
}
} // namespace

DownloadRow DownloadRow::take(const DbQuery &grid)
{
    DownloadRow row;
    row.m_paperNumber = grid.FieldAsString(QStringLiteral("F_bh"));
    row.m_rowId = grid.CurrentRowId();
    return row;
}

void DownloadRow::write(DbQuery &grid, DbConnection *connection, const Fields &fields) const
{
    if (m_rowId == 0) {
        // There was no row to download for: the result becomes a row of its own.
        grid.Append();
        setFields(grid, fields);
        grid.Post();
        return;
    }

    DbQuery held(connection);
    held.SetSQL(QStringLiteral("select * from QMR_TM where F_id = :id"));
    held.SetParameter(QStringLiteral("id"), QString::number(m_rowId));
    held.Open();
    // The existence check comes before the grid is touched, so a deleted row throws without moving
    // it.
    if (held.RecordCount() == 0)
        throw PlatformError(QStringLiteral("EDatabaseError"),
                            QStringLiteral("The paper's row no longer exists"));

    // Example: the grid sits on row 7 and the download holds row 3, so the code locates 3, edits
    // and posts, then locates 7 again.
    const qint64 gridRow = grid.CurrentRowId();
    // Only an open query in browse state is used, never one mid-edit or insert.
    if (grid.Active() && grid.state() == DbQuery::State::Browse && grid.LocateRowId(m_rowId)) {
        grid.Edit();
        setFields(grid, fields);
        grid.Post();
        if (gridRow != m_rowId)
            grid.LocateRowId(gridRow);
        return;
    }
    held.Edit();
    setFields(held, fields);
    held.Post();
}
