#pragma once

#include "platform/data/StatementCache.h"

#include <QString>

struct sqlite3;

// A connection to the database file named by a connection string. Only the string's
// `Data Source` matters here: the file, relative to the working directory, is opened
// read-write and never created. WAL journal and a busy timeout let several connections
// and processes share the file.
class DbConnection {
public:
    explicit DbConnection(QString connectionString = QString());
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    void SetConnectionString(const QString &text);
    const QString &ConnectionString() const { return m_connectionString; }

    // Opens the file; throws PlatformError (kind "EDatabaseError") when it is missing,
    // unreadable or not a database. Opening an open connection does nothing.
    void Open();
    bool Connected() const { return m_db != nullptr; }
    // Finalizes the kept statements and closes the file, without waiting for any lock. The
    // last connection to the file, of every process, folds the write-ahead log into the
    // database file and removes its -wal and -shm files; while another program still has
    // the file open they stay, and nothing committed is lost either way.
    void Close();

    // The file that `Data Source` names, resolved against the working directory.
    QString DataSourcePath() const;

    sqlite3 *handle() const { return m_db; }
    // Prepared statements of this connection kept for reuse by the queries on it.
    StatementCache &statements() { return m_statements; }

private:
    QString m_connectionString;
    sqlite3 *m_db = nullptr;
    StatementCache m_statements;
};
