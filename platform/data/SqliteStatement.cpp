/*
 * Wraps one SQLite prepared statement. The constructor compiles exactly one statement from the
 * text, and binding and stepping turn every failure into a PlatformError built from the
 * connection's message. Moving hands the handle over and leaves the source empty, so only one
 * object finalizes it. tryPrepare turns the throwing constructor into a true or false result.
 */
#include "platform/data/SqliteStatement.h"

#include "platform/core/Error.h"

#include <sqlite3.h>
#include <utility>

void throwDatabaseError(const QString &message)
{
    throw PlatformError(QStringLiteral("EDatabaseError"), message);
}

void throwDatabaseError(sqlite3 *db, const QString &context)
{
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throwDatabaseError(context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

namespace {
// SQLite compiles the first statement of a text; anything but blanks and semicolons after
// it would silently not run, so such a text is refused.
bool onlyBlanksAfter(const char *tail)
{
    for (; tail && *tail; ++tail) {
        const char c = *tail;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';')
            return false;
    }
    return true;
}
} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    // Passing the byte length spares SQLite a scan for a terminator; `tail` is set to the first
    // byte after the compiled statement.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail) != SQLITE_OK)
        throwDatabaseError(db);
    // A prepare can succeed with no statement when the text holds only blanks or comments.
    if (!m_stmt)
        throwDatabaseError(QStringLiteral("The SQL text holds no statement"));
    if (!onlyBlanksAfter(tail)) {
        // The handle is finalized here because a constructor that throws never runs the
        // destructor.
        sqlite3_finalize(std::exchange(m_stmt, nullptr));
        throwDatabaseError(QStringLiteral("Characters found after end of SQL statement."));
    }
}

bool SqliteStatement::tryPrepare(sqlite3 *db, const QString &sql, SqliteStatement &out)
{
    try {
        // The temporary is built first, so when it throws, the assignment never happens and `out`
        // keeps what it held.
        out = SqliteStatement(db, sql);
        return true;
    } catch (const PlatformError &) {
        return false;
    }
}

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void SqliteStatement::bindText(int index, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `bytes` is destroyed
    // when the function returns.
    if (sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throwDatabaseError(m_db);
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        throwDatabaseError(m_db);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own code gives the precise message (constraint, busy, ...).
    throwDatabaseError(m_db);
}

QString SqliteStatement::columnText(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // The byte count keeps embedded zero bytes and avoids a second scan; a null column gives a
    // null QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}
