#pragma once

#include "platform/data/SqliteStatement.h"

#include <QString>
#include <vector>

// Prepared statements of one connection kept for reuse, by their SQL text. Preparing is
// most of the cost of a small query or a one-row post; a query that is opened again and
// again with the same text (the import's one-row query, its inserts, the last paper
// number) takes its statement from here. A statement is taken out while it is used and
// given back reset, without bindings, so it holds no lock while it waits and a text can
// be in use twice at once (the second user prepares its own).
class StatementCache {
public:
    static constexpr size_t Capacity = 16;

    StatementCache() = default;
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The kept statement for `sql`, or a newly prepared one; throws as SqliteStatement does.
    SqliteStatement take(sqlite3 *db, const QString &sql);
    // As take, but false (and no statement) when SQLite refuses the text.
    bool tryTake(sqlite3 *db, const QString &sql, SqliteStatement &out);
    // Keeps a statement for its text; the one given back longest ago goes when full.
    void give(const QString &sql, SqliteStatement statement);
    // Finalizes every kept statement (before the connection closes).
    void clear();

private:
    bool takeKept(const QString &sql, SqliteStatement &out);

    struct Entry {
        QString sql;
        SqliteStatement statement;
    };
    std::vector<Entry> m_entries; // given back most recently last
};

// A statement taken from a cache for one scope and given back at its end.
class BorrowedStatement {
public:
    BorrowedStatement(StatementCache &cache, QString sql, SqliteStatement statement)
        : m_cache(cache), m_sql(std::move(sql)), m_statement(std::move(statement))
    {
    }
    ~BorrowedStatement() { m_cache.give(m_sql, std::move(m_statement)); }
    BorrowedStatement(const BorrowedStatement &) = delete;
    BorrowedStatement &operator=(const BorrowedStatement &) = delete;

    SqliteStatement &operator*() { return m_statement; }
    SqliteStatement *operator->() { return &m_statement; }

private:
    StatementCache &m_cache;
    QString m_sql;
    SqliteStatement m_statement;
};
