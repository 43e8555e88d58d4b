#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Throws PlatformError (kind "EDatabaseError") with the connection's last message,
// prefixed by `context` when one is given.
[[noreturn]] void throwDatabaseError(sqlite3 *db, const QString &context = QString());
[[noreturn]] void throwDatabaseError(const QString &message);

// One prepared statement, finalized when it goes out of scope. Every failure throws.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;

    // Prepares `sql` without throwing; false (and no statement) when SQLite refuses it.
    static bool tryPrepare(sqlite3 *db, const QString &sql, SqliteStatement &out);

    sqlite3_stmt *get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

    void bindText(int index, const QString &value);
    void bindInt64(int index, qint64 value);
    // One step: true while a row is ready, false when done; throws on failure.
    bool step();
    QString columnText(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};
