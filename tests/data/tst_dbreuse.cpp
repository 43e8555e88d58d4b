// Queries that reuse the connection's prepared statements: the same text opened again,
// twice at once, after the table changed, and what a kept statement leaves locked.
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "tests/support/ProgramFolder.h"

#include <QtTest>
#include <sqlite3.h>

namespace {
// Every connection in these tests opens the same database, named by a relative path.
const QString Connection = QStringLiteral("Data Source=data/data.mdb");
// The first and last tests both open this text, so each opens a statement the connection may
// already have prepared.
const QString OneRow = QStringLiteral("select top 1 * from QMR_TM");
} // namespace

// Each slot builds its own ProgramFolder and connection, so no test depends on rows another one
// left behind.
class TestDbReuse : public QObject {
    Q_OBJECT
private slots:
    void reopenedTextSeesTheTableAsItNowIs();
    void sameTextOpenTwiceReadsItsOwnRows();
    void postedRowsComeBackAsTheDatabaseStoredThem();
    void keptStatementsHoldNoLock();
};

// Opens a one-row query, then changes the table's columns and values through the folder's own
// access. It closes and reopens the same text, which passes only if the reopen reads the new
// column list and data.
void TestDbReuse::reopenedTextSeesTheTableAsItNowIs()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC) values ('first')"));
    DbConnection connection(Connection);
    DbQuery query(&connection);
    query.SetSQL(OneRow);
    query.Open();
    // Proves the column is absent before the alter, so the later HasField really measures the
    // reopen.
    QVERIFY(!query.HasField(QStringLiteral("F_extra")));

    folder.exec(QStringLiteral("alter table QMR_TM add column F_extra TEXT"));
    folder.exec(QStringLiteral("update QMR_TM set F_extra = 'added', F_SJMC = 'changed'"));
    // Closing first makes the second Open reuse the same text, which was prepared before the
    // alter.
    query.Close();
    query.Open();
    // A kept statement from before the change would give the old fields.
    QVERIFY(query.HasField(QStringLiteral("F_extra")));
    QCOMPARE(query.FieldAsString(QStringLiteral("F_extra")), QStringLiteral("added"));
    QCOMPARE(query.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("changed"));
}

// Two queries on one connection share their SQL text but bind different values: "x" must read 'a'
// and "y" must read 'b' in each of three rounds.
void TestDbReuse::sameTextOpenTwiceReadsItsOwnRows()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC, F_KM) values ('a', 'x'), ('b', 'y')"));
    DbConnection connection(Connection);
    DbQuery first(&connection), second(&connection);
    const QString byExam = QStringLiteral("select * from QMR_TM where F_KM = :exam");
    first.SetSQL(byExam);
    first.SetParameter(QStringLiteral("exam"), QStringLiteral("x"));
    second.SetSQL(byExam);
    second.SetParameter(QStringLiteral("exam"), QStringLiteral("y"));
    for (int round = 0; round < 3; ++round) {
        // Both are closed before either opens, so the second Open runs while the first query holds
        // the same text open.
        first.Close();
        second.Close();
        first.Open();
        second.Open();
        QCOMPARE(first.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("a"));
        QCOMPARE(second.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("b"));
    }
}

// An autoincrement key and a column default, so the values seen after Post can only have come from
// the database.
void TestDbReuse::postedRowsComeBackAsTheDatabaseStoredThem()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("create table Kept (F_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "F_name TEXT, F_state TEXT DEFAULT 'new')"));
    DbConnection connection(Connection);
    DbQuery query(&connection);
    // The table starts empty, so the round with i = 1 expects F_id 1 and the round with i = 3
    // expects F_id 3.
    for (int i = 1; i <= 3; ++i) {
        query.Close();
        query.SetSQL(QStringLiteral("select top 1 * from Kept"));
        query.Open();
        query.Append();
        query.SetFieldAsString(QStringLiteral("F_name"), QStringLiteral("row %1").arg(i));
        query.Post();
        // The row number and the default come from the database, for every post.
        QCOMPARE(query.FieldAsString(QStringLiteral("F_id")), QString::number(i));
        QCOMPARE(query.FieldAsString(QStringLiteral("F_state")), QStringLiteral("new"));
        // CurrentRowId equals F_id because an INTEGER PRIMARY KEY column is SQLite's rowid.
        QCOMPARE(query.CurrentRowId(), qint64(i));
    }
    // An update shows what another writer changed in the other fields meanwhile.
    folder.exec(QStringLiteral("update Kept set F_state = 'elsewhere' where F_id = 3"));
    // Edits row 3, the row left current by the last Post of the loop.
    query.Edit();
    query.SetFieldAsString(QStringLiteral("F_name"), QStringLiteral("renamed"));
    query.Post();
    // The query now holds 'elsewhere', the other writer's value, rather than the 'new' it read
    // before the update.
    QCOMPARE(query.FieldAsString(QStringLiteral("F_state")), QStringLiteral("elsewhere"));
    QCOMPARE(folder.rows(QStringLiteral("select F_id, F_name, F_state from Kept")),
             (QStringList{QStringLiteral("1|row 1|new"), QStringLiteral("2|row 2|new"),
                          QStringLiteral("3|renamed|elsewhere")}));
}

// After a post, a second SQLite handle runs a truncating checkpoint, which empties the write-ahead
// log only when no older read snapshot remains.
void TestDbReuse::keptStatementsHoldNoLock()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC) values ('a'), ('b'), ('c')"));
    DbConnection connection(Connection);
    DbQuery query(&connection);
    query.SetSQL(OneRow);
    query.Open();
    query.Append();
    query.SetFieldAsString(QStringLiteral("F_SJMC"), QStringLiteral("d"));
    query.Post();

    // A statement kept unfinished would pin a read snapshot and stop a full checkpoint.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(folder.databasePath().toUtf8().constData(), &other,
                             SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // Reading first opens the journal, so the checkpoint sees it.
    QCOMPARE(sqlite3_exec(other, "select count(*) from QMR_TM", nullptr, nullptr, nullptr),
             SQLITE_OK);
    // Both start at -1, so a call that leaves them unset fails the compare with 0.
    int walFrames = -1, checkpointed = -1;
    const int rc = sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &walFrames,
                                             &checkpointed);
    // The handle is closed before the compares, because a failing QCOMPARE returns at once.
    sqlite3_close(other);
    QCOMPARE(rc, SQLITE_OK);
    // Zero frames means the truncate reset the log entirely.
    QCOMPARE(walFrames, 0);
}

// Runs every private slot in order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDbReuse)
#include "tst_dbreuse.moc"
