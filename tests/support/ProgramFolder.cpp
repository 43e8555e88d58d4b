/*
 * Builds a temporary program folder. The constructor makes data/ and, by option, DownLoad/ and the
 * SQLite database built from the schema file, then makes the folder the working directory; the
 * destructor restores the previous one. Each exec, rows and scalar call opens its own connection
 * through Db, which closes it when the call ends. Failures throw std::runtime_error, with SQLite's
 * message where one exists.
 */
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace {
// Holds one SQLite connection for a single call. The 5000 ms busy timeout makes it retry on a lock
// held by another connection instead of failing at once.
struct Db {
    sqlite3 *db = nullptr;
    explicit Db(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open test database");
        sqlite3_busy_timeout(db, 5000);
    }
    ~Db() { sqlite3_close(db); }
};

// A NULL column comes back as a null QString, which rows joins as an empty field.
QString text(sqlite3_stmt *st, int column)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return p ? QString::fromUtf8(p) : QString();
}
} // namespace

ProgramFolder::ProgramFolder() : ProgramFolder(Options{}) {}

ProgramFolder::ProgramFolder(Options options)
{
    // The previous directory is saved before the switch so the destructor can return to it.
    m_previousDir = QDir::currentPath();
    QDir dir(m_dir.path());
    dir.mkdir(QStringLiteral("data"));
    if (options.withDownLoad)
        dir.mkdir(QStringLiteral("DownLoad"));
    if (options.withDatabase)
        createDatabase(databasePath());
    QDir::setCurrent(m_dir.path());
}

ProgramFolder::~ProgramFolder()
{
    QDir::setCurrent(m_previousDir);
}

void ProgramFolder::createDatabase(const QString &path)
{
    QFile schema(QStringLiteral(ZELVANO_SCHEMA_PATH));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema.sql not found");
    Db db(path);
    char *error = nullptr;
    // sqlite3_exec runs the schema's statements in order and stops at the first failing one; its
    // message is copied before sqlite3_free releases it.
    if (sqlite3_exec(db.db, schema.readAll().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "schema failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QString ProgramFolder::putPaper(const QString &localName, const QByteArray &bytes) const
{
    const QString path = file(QStringLiteral("DownLoad/") + localName);
    QFile out(path);
    // A short write counts as a failure just as a failed open does; the open fails when DownLoad/
    // does not exist.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write paper");
    return path;
}

void ProgramFolder::exec(const QString &sql) const
{
    Db db(databasePath());
    char *error = nullptr;
    if (sqlite3_exec(db.db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QStringList ProgramFolder::rows(const QString &sql) const
{
    Db db(databasePath());
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.db));
    QStringList out;
    // Any step result other than SQLITE_ROW ends the loop, and the rows read so far are returned.
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            columns << text(st, i);
        // Example: a row (1, 'a', NULL) becomes "1|a|".
        out << columns.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out;
}

QString ProgramFolder::scalar(const QString &sql) const
{
    const QStringList all = rows(sql);
    // section keeps only the text before the first '|', so a value that itself contains '|' comes
    // back cut. No rows and a NULL value both give an empty string.
    return all.isEmpty() ? QString() : all.first().section(QLatin1Char('|'), 0, 0);
}
