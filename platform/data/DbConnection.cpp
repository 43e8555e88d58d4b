#include "platform/data/DbConnection.h"

#include "platform/data/ConnectionString.h"
#include "platform/data/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

#if SQLITE_VERSION_NUMBER < 3031000
#error "SQLite 3.31 or later is needed for SQLITE_DBCONFIG_TRUSTED_SCHEMA"
#endif

namespace {
// How long a statement waits for another connection's lock before it fails.
constexpr int BusyTimeoutMs = 5000;

void closeHandle(sqlite3 *&db)
{
    if (db)
        sqlite3_close_v2(std::exchange(db, nullptr));
}
} // namespace

DbConnection::DbConnection(QString connectionString)
    : m_connectionString(std::move(connectionString))
{
}

DbConnection::~DbConnection()
{
    Close();
}

void DbConnection::Close()
{
    m_statements.clear();
    closeHandle(m_db);
}

void DbConnection::SetConnectionString(const QString &text)
{
    m_connectionString = text;
}

QString DbConnection::DataSourcePath() const
{
    QString source = connectionStringValue(m_connectionString, QStringLiteral("Data Source"));
    if (source.isEmpty())
        return QString();
    // Connection strings are written with either separator.
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::current().absoluteFilePath(source);
}

void DbConnection::Open()
{
    if (m_db)
        return;
    const QString path = DataSourcePath();
    if (path.isEmpty())
        throwDatabaseError(QStringLiteral("The connection string names no Data Source"));
    if (!QFileInfo(path).isFile())
        throwDatabaseError(QStringLiteral("Could not find file '%1'.").arg(path));
    // SQLite takes an empty file for a new database and would write one into it.
    if (QFileInfo(path).size() == 0)
        throwDatabaseError(QStringLiteral("'%1' is not a database: the file is empty").arg(path));

    sqlite3 *db = nullptr;
    // Never SQLITE_OPEN_CREATE: the program works on the file it ships with. A connection
    // is only ever used from the thread that opened it, so it needs no mutex of its own.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            throwDatabaseError(db, QStringLiteral("Cannot open '%1'").arg(path));
        if (sqlite3_db_readonly(db, "main") == 1)
            throwDatabaseError(QStringLiteral("Cannot open '%1' for writing").arg(path));
        // The file may come from elsewhere: its schema (triggers, views, defaults) runs
        // no function that is not marked harmless, and nothing written through this
        // connection can damage the file's own structures.
        int defensive = 0;
        int trustedSchema = 1;
        if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK ||
            sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trustedSchema) != SQLITE_OK ||
            defensive != 1 || trustedSchema != 0)
            throwDatabaseError(QStringLiteral("Cannot open '%1' defensively").arg(path));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // Reading the schema proves the file is a database now rather than at the
        // first query.
        SqliteStatement(db, QStringLiteral("select count(*) from sqlite_master")).step();
        bool wal = false;
        {
            SqliteStatement mode(db, QStringLiteral("pragma journal_mode"));
            wal = mode.step() &&
                  mode.columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        // WAL lets readers and one writer of other connections and processes go on side
        // by side; the shipped file is in WAL already, this mends one that is not.
        if (!wal) {
            SqliteStatement walMode(db, QStringLiteral("pragma journal_mode = wal"));
            walMode.step();
        }
    } catch (...) {
        closeHandle(db);
        throw;
    }
    m_db = db;
}
