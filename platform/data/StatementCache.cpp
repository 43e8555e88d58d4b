/*
 * Keeps reset statements in a vector ordered by when they were given back. take and tryTake search
 * from the newest end and remove the match, so only one user holds a kept statement at a time.
 * give drops the oldest entry once Capacity is reached.
 */
#include "platform/data/StatementCache.h"

#include <sqlite3.h>

bool StatementCache::takeKept(const QString &sql, SqliteStatement &out)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->sql == sql) {
            out = std::move(it->statement);
            // std::next(it).base() is the forward iterator to the same element the reverse
            // iterator points at.
            m_entries.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

SqliteStatement StatementCache::take(sqlite3 *db, const QString &sql)
{
    SqliteStatement statement;
    if (!takeKept(sql, statement))
        statement = SqliteStatement(db, sql);
    return statement;
}

bool StatementCache::tryTake(sqlite3 *db, const QString &sql, SqliteStatement &out)
{
    return takeKept(sql, out) || SqliteStatement::tryPrepare(db, sql, out);
}

void StatementCache::give(const QString &sql, SqliteStatement statement)
{
    if (!statement)
        return;
    // Reset ends the statement's read or write, so a kept statement holds no lock.
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    if (m_entries.size() >= Capacity)
        m_entries.erase(m_entries.begin());
    m_entries.push_back({sql, std::move(statement)});
}

void StatementCache::clear()
{
    m_entries.clear();
}
