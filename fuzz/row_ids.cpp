// The dataset's reading of large ordered results by row id: a result of more than a
// screenful is fixed by its row ids and each row is read from the table when first asked
// for. On a small database in a temporary file, filled from the input, a query of the
// program's shapes ("select [top N] * ... order by ...", with or without a parameter) is
// opened through DbQuery and compared with a plain full read of the same statement:
//  - the same number of rows, each a row that meets the condition, none twice;
//  - the same order: the ordering keys row by row (ties may come in either order);
//  - every field as the table holds it: as at the opening for a result read whole, as at
//    the first read for rows read by id (rows changed or deleted in between by another
//    connection read their new values, or empty fields when gone);
//  - moving the cursor and finding a row by its id agree with the reads by position.
#include "FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/SqlText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <cstdint>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// Reads the input a byte at a time; zeros once it runs out.
struct Bytes {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    unsigned next() { return at < size ? data[at++] : 0; }
};

struct Row {
    qint64 id = 0;
    QString km, bh, mc; // null reads as empty text
    bool mcNull = false;
};

const QString Exams[] = {QStringLiteral("A"), QStringLiteral("B"), QString(),
                         QStringLiteral(u"公务员")};

// The queries: text, whether it has the :exam parameter, and its ordering key.
struct Shape {
    const char *sql;
    bool exam;
    QString (*key)(const Row &);
};
QString byId(const Row &r)
{
    return QString::number(r.id);
}
QString byBh(const Row &r)
{
    return r.bh;
}
QString byBhThenId(const Row &r)
{
    return r.bh + u'\x1f' + QString::number(r.id);
}
QString byMc(const Row &r)
{
    return r.mc;
}
const Shape Shapes[] = {
    {"select * from T order by F_id desc", false, byId},
    {"select top %1 * from T order by f_id desc", false, byId},
    {"select * from T where F_KM = :exam order by f_id desc", true, byId},
    {"select * from T order by F_bh desc", false, byBh},
    {"select top %1 * from T order by F_bh desc, F_id", false, byBhThenId},
    {"select * from T where F_KM = :exam order by F_mc", true, byMc},
    {"select top %1 * from T where F_KM = :exam order by F_bh", true, byBh},
};

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "setup failed: %s\n", error ? error : "?");
        std::abort();
    }
}

struct Database {
    QString path;
    sqlite3 *db = nullptr;
    Database()
    {
        // On memory-backed storage when there is some: the commits need not reach a disk.
        const QString folder = QDir(QStringLiteral("/dev/shm")).exists()
                                   ? QStringLiteral("/dev/shm")
                                   : QDir::tempPath();
        path = folder + QStringLiteral("/zelvano-fuzz-rowids-%1.db").arg(getpid());
        QFile::remove(path);
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            std::abort();
        exec(db, "pragma journal_mode = wal; pragma synchronous = off; create table T (F_id "
                 "INTEGER PRIMARY KEY "
                 "AUTOINCREMENT, F_KM TEXT, F_bh TEXT, F_mc TEXT); create index T_KM on "
                 "T(F_KM, F_id); create index T_bh on T(F_bh)");
    }
    ~Database()
    {
        sqlite3_close(db);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
};

Database &database()
{
    static Database d; // the file lives for the fuzzing process
    return d;
}

void bindText(sqlite3_stmt *st, int index, const QString &text, bool null)
{
    if (null) {
        sqlite3_bind_null(st, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt *st, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

// The rows of the table now, by id.
QHash<qint64, Row> tableRows(sqlite3 *db)
{
    QHash<qint64, Row> rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select F_id, F_KM, F_bh, F_mc from T", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.id = sqlite3_column_int64(st, 0);
        r.km = columnText(st, 1);
        r.bh = columnText(st, 2);
        r.mc = columnText(st, 3);
        rows.insert(r.id, r);
    }
    sqlite3_finalize(st);
    return rows;
}

// The plain full read: the ids of the statement's rows in its order.
QList<qint64> plainIds(sqlite3 *db, const QString &sql, const QString &exam)
{
    QList<qint64> ids;
    sqlite3_stmt *st = nullptr;
    const QByteArray text = withRowIdColumn(rewriteTopClause(sql)).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    if (sqlite3_bind_parameter_count(st) > 0)
        bindText(st, 1, exam, false);
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

QString field(const Row &r, int column)
{
    switch (column) {
    case 0:
        return QString::number(r.id);
    case 1:
        return r.km;
    case 2:
        return r.bh;
    default:
        return r.mc;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Database &d = database();
    Bytes in{data, size};
    exec(d.db, "delete from T");

    // The rows, in one transaction.
    exec(d.db, "begin");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(d.db, "insert into T (F_KM, F_bh, F_mc) values (?, ?, ?)", -1, &insert,
                       nullptr);
    const int count = int(in.next()) % 200;
    for (int i = 0; i < count; ++i) {
        const unsigned b = in.next();
        const QString &km = Exams[b & 3];
        bindText(insert, 1, km, km.isNull());
        bindText(insert, 2, QString::number((b >> 2) % 23), false);
        bindText(insert, 3, QString::number(in.next() % 5), (b & 0x80) != 0);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(d.db, "commit");
    const QHash<qint64, Row> atOpen = tableRows(d.db);

    const Shape &shape = Shapes[in.next() % (sizeof Shapes / sizeof *Shapes)];
    const QString sql = QString::fromLatin1(shape.sql).arg(in.next() % 150);
    const QString exam = Exams[in.next() & 3];

    DbConnection connection(QStringLiteral("Data Source=") + d.path);
    DbQuery query(&connection);
    query.SetSQL(sql);
    if (shape.exam)
        query.SetParameter(QStringLiteral("exam"), exam.isNull() ? QString() : exam);
    try {
        query.Open();
    } catch (const PlatformError &e) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(e.message()));
        std::abort();
    }
    const QList<qint64> plain = plainIds(d.db, sql, exam);

    // Another program changes and deletes rows before any of them is shown.
    const unsigned changes = in.next() % 8;
    for (unsigned i = 0; i < changes && !atOpen.isEmpty(); ++i) {
        const qint64 id = atOpen.keys().at(int(in.next() % atOpen.size()));
        const QByteArray sqlChange = in.next() & 1
                                         ? "delete from T where F_id = " + QByteArray::number(id)
                                         : "update T set F_mc = 'changed " + QByteArray::number(i) +
                                               "' where F_id = " + QByteArray::number(id);
        exec(d.db, sqlChange.constData());
    }
    const QHash<qint64, Row> now = tableRows(d.db);
    const bool byIdReading =
        query.RecordCount() > 64 && !rowIdOnly(rewriteTopClause(sql)).isEmpty();

    // The rows: count, condition, uniqueness, order.
    FUZZ_CHECK(query.RecordCount() == plain.size());
    FUZZ_CHECK(query.FieldNames() == (QStringList{QStringLiteral("F_id"), QStringLiteral("F_KM"),
                                                  QStringLiteral("F_bh"), QStringLiteral("F_mc")}));
    QSet<qint64> seen;
    query.First();
    for (int i = 0; i < query.RecordCount(); ++i) {
        FUZZ_CHECK(!query.Eof() && query.RecNo() == i);
        const qint64 id = query.CurrentRowId();
        FUZZ_CHECK(atOpen.contains(id));
        FUZZ_CHECK(!seen.contains(id));
        seen.insert(id);
        const Row &opened = atOpen[id];
        if (shape.exam)
            FUZZ_CHECK(opened.km == exam && !exam.isNull());
        FUZZ_CHECK(shape.key(opened) == shape.key(atOpen[plain[i]]));

        // The fields, through the cursor and by position.
        const bool gone = !now.contains(id);
        const Row expected = !byIdReading ? opened : gone ? Row{} : now[id];
        for (int column = 0; column < 4; ++column) {
            const QString want = gone && byIdReading ? QString() : field(expected, column);
            FUZZ_CHECK(query.FieldAt(i, column) == want);
            FUZZ_CHECK(query.FieldAsString(query.FieldNames()[column]) == want);
        }
        query.Next();
    }
    FUZZ_CHECK(query.Eof());

    // Finding a row by its id lands on the position the cursor met it at.
    if (!plain.isEmpty()) {
        const int pick = int(in.next() % query.RecordCount());
        query.First();
        for (int i = 0; i < pick; ++i)
            query.Next();
        const qint64 id = query.CurrentRowId();
        query.First();
        FUZZ_CHECK(query.LocateRowId(id));
        FUZZ_CHECK(query.RecNo() == pick);
    }
    query.Close();
    return 0;
}
