// The query as a static cursor over a real database file: reading, moving, editing,
// posting, deleting, the "top" rewrite, parameters and the connection's failures.
#include "platform/core/Error.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/SqlText.h"
#include "tests/support/ProgramFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Every test opens this same string. Only its Data Source value, data/data.mdb, picks the file,
// and that relative path is resolved against the working directory that the test's ProgramFolder
// sets. openingAQueryOpensItsConnection checks that the connection hands the text back unchanged.
const QString JetConnectionString =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=data/data.mdb;"
                   "Mode=Share Deny None;Extended Properties=\"\";Persist Security Info=False;"
                   "Jet OLEDB:System database=\"\";Jet OLEDB:Database Password=\"\";"
                   "Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1");

// Runs `action` and hands back the database error it raised ("" when none).
template <typename Action> QString databaseError(Action action)
{
    // Only PlatformError is caught, so any other exception escapes to QtTest and fails the test. A
    // PlatformError of another kind yields "wrong kind", so a comparison with an exact expected
    // message fails visibly.
    try {
        action();
    } catch (const PlatformError &e) {
        return e.kind() == QLatin1String("EDatabaseError") ? e.message()
                                                           : QStringLiteral("wrong kind");
    }
    // When nothing is thrown the result is a null QString, so "!isEmpty()" checks catch an action
    // that should have failed but did not.
    return QString();
}

// Rows go in through the folder's own exec, not through DbQuery, so each one carries F_KM 'exam'
// and F_ZT 'state', the values the tests later compare against. Titles are pasted into the SQL
// text unquoted, so they must not contain a single quote.
void addPapers(const ProgramFolder &folder, const QStringList &titles)
{
    for (const QString &title : titles)
        folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC, F_KM, F_ZT) values ('%1', "
                                   "'exam', 'state')")
                        .arg(title));
}

// Starts with First, so where the cursor stood before the call does not matter. It returns an
// empty list on an empty result and leaves the cursor at Eof, with the last row still the one that
// is read.
QStringList readAll(DbQuery &q, const QString &field)
{
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldAsString(field);
    return out;
}
} // namespace

// Each slot is one QtTest case, and each _data slot feeds rows to the slot of the same name
// through QFETCH. The tests expect a fresh ProgramFolder to give an empty QMR_TM and a Conf table
// with one row.
class TestDbQuery : public QObject {
    Q_OBJECT
private slots:
    void cursorReadsMovesAndStopsPastTheEnd();
    void emptyResult();
    void fieldNamesIgnoreCase_data();
    void fieldNamesIgnoreCase();
    void unknownFieldThrows();
    void nullReadsAsEmptyText();
    void postWritesOnlyTheFieldsThatWereSet();
    void editOnEmptyResultInsertsARow();
    void appendedRowsGetRisingIds();
    void closeDropsAnUnpostedChange();
    void movingPostsAPendingChange();
    void deleteRemovesTheCurrentRow();
    void changesOutsideEditModeThrow();
    void readOnlyResultsRefuseChanges();
    void topClauseRewrite_data();
    void topClauseRewrite();
    void topQueryReturnsTheFirstRows();
    void rowIdOnlyText_data();
    void rowIdOnlyText();
    void rowsKeptByIdReadLikeFullRows_data();
    void rowsKeptByIdReadLikeFullRows();
    void textColumnsSortAsText();
    void parametersMatchAsPlainText_data();
    void parametersMatchAsPlainText();
    void missingParameterThrows();
    void statementsThatAreNotOneSelectAreRefused_data();
    void statementsThatAreNotOneSelectAreRefused();
    void missingTableFailsAndLeavesTheQueryClosed();
    void openingAQueryOpensItsConnection();
    void connectionFailures_data();
    void connectionFailures();
    void dataSourceIsResolvedAtOpen();
    void connectionStringValues_data();
    void connectionStringValues();
    void signalsAnnounceRowChanges();
};

void TestDbQuery::cursorReadsMovesAndStopsPastTheEnd()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM order by F_id"));
    q.Open();
    QVERIFY(q.Active());
    // Opening puts the cursor on the first row: RecNo is zero-based and already 0, with three rows
    // counted.
    QCOMPARE(q.RecordCount(), 3);
    QVERIFY(!q.Eof());
    QCOMPARE(q.RecNo(), 0);
    QCOMPARE(readAll(q, QStringLiteral("F_SJMC")),
             QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QVERIFY(q.Eof());
    // Past the end the last row is still the one that is read, and Next stays put.
    QCOMPARE(q.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("c"));
    q.Next();
    QVERIFY(q.Eof());
    // MoveTo takes a zero-based index, so 1 is row "b". Leaving the end this way clears Eof.
    q.MoveTo(1);
    QVERIFY(!q.Eof());
    QCOMPARE(q.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("b"));
    // Locating the current row's own id succeeds. An id that no row has returns false rather than
    // throwing.
    QVERIFY(q.LocateRowId(q.CurrentRowId()));
    QVERIFY(!q.LocateRowId(999999));
    // Close empties the cursor: the count drops to 0 and Eof is true. Moving a closed query then
    // raises a database error.
    q.Close();
    QVERIFY(!q.Active());
    QCOMPARE(q.RecordCount(), 0);
    QVERIFY(q.Eof());
    QVERIFY(!databaseError([&] { q.Next(); }).isEmpty());
}

void TestDbQuery::emptyResult()
{
    ProgramFolder folder;
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    q.Open();
    // On an open but empty result, RecNo is -1 and CurrentRowId is 0. Reading a real column gives
    // empty text instead of throwing.
    QCOMPARE(q.RecordCount(), 0);
    QVERIFY(q.Eof());
    QCOMPARE(q.RecNo(), -1);
    QCOMPARE(q.CurrentRowId(), 0);
    QCOMPARE(q.FieldAsString(QStringLiteral("F_ZT")), QString());
    // The column list comes from the statement even with no rows: QMR_TM has 11 columns.
    QCOMPARE(q.FieldNames().size(), 11);
}

void TestDbQuery::fieldNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("name");
    // Three spellings of the same column; each must resolve for reading, HasField and writing.
    QTest::newRow("as declared") << QStringLiteral("F_ZT");
    QTest::newRow("lower case") << QStringLiteral("f_zt");
    QTest::newRow("mixed case") << QStringLiteral("F_zt");
}

void TestDbQuery::fieldNamesIgnoreCase()
{
    QFETCH(QString, name);
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    q.Open();
    QCOMPARE(q.FieldAsString(name), QStringLiteral("state"));
    QVERIFY(q.HasField(name));
    q.Edit();
    q.SetFieldAsString(name, QStringLiteral("new"));
    // The write is checked through the folder's separate path, so it must have reached the file
    // and not just the cursor.
    q.Post();
    QCOMPARE(folder.scalar(QStringLiteral("select F_ZT from QMR_TM")), QStringLiteral("new"));
}

void TestDbQuery::unknownFieldThrows()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    // The object name becomes the prefix of the error text, as the expected message shows.
    q.setObjectName(QStringLiteral("ADOQuery1"));
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    q.Open();
    QCOMPARE(databaseError([&] { q.FieldAsString(QStringLiteral("F_NOPE")); }),
             QStringLiteral("ADOQuery1: Field 'F_NOPE' not found"));
    // Writing an unknown field throws as well, even in edit mode.
    q.Edit();
    QVERIFY(
        !databaseError([&] { q.SetFieldAsString(QStringLiteral("F_NOPE"), QString()); }).isEmpty());
}

void TestDbQuery::nullReadsAsEmptyText()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC) values (null)"));
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    q.Open();
    // An explicit null and a column the insert never named both read as empty text. F_id was not
    // named either, yet the database filled it.
    QCOMPARE(q.FieldAsString(QStringLiteral("F_SJMC")), QString());
    QCOMPARE(q.FieldAsString(QStringLiteral("F_BDWJ")), QString());
    QVERIFY(!q.FieldAsString(QStringLiteral("F_id")).isEmpty());
}

void TestDbQuery::postWritesOnlyTheFieldsThatWereSet()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM order by F_id"));
    q.Open();
    // Moves to row "b", index 1, so the edit below must reach the second row and no other.
    q.Next();
    q.Edit();
    QCOMPARE(q.state(), DbQuery::State::Edit);
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral(u"打开"));
    // A value that has been set is visible through the cursor before Post.
    QCOMPARE(q.FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"打开"));
    // Another writer changes a field this change does not touch.
    folder.exec(QStringLiteral("update QMR_TM set F_BZ = 'theirs' where F_SJMC = 'b'"));
    // The apostrophe, double quotes, CRLF and non-ASCII text must all survive Post and come back
    // unchanged.
    const QString multiLine = QStringLiteral(u"it's \"quoted\"\r\nline two 中文");
    q.SetFieldAsString(QStringLiteral("F_BDWJ"), multiLine);
    // Post returns to Browse. The update names only the two fields that were set: had it written
    // the whole row as read at open, F_BZ would lose the other writer's 'theirs'. Row "a" stays
    // untouched.
    q.Post();
    QCOMPARE(q.state(), DbQuery::State::Browse);
    QCOMPARE(folder.rows(QStringLiteral("select F_SJMC, F_ZT, F_BZ from QMR_TM order by F_id")),
             QStringList({QStringLiteral("a|state|"), QStringLiteral(u"b|打开|theirs")}));
    QCOMPARE(folder.scalar(QStringLiteral("select F_BDWJ from QMR_TM where F_SJMC = 'b'")),
             multiLine);
    // The cursor shows the row as it now stands.
    QCOMPARE(q.FieldAsString(QStringLiteral("F_ZT")), QStringLiteral(u"打开"));
    // After Post the cursor holds the posted values and stays on row 1.
    QCOMPARE(q.FieldAsString(QStringLiteral("F_BDWJ")), multiLine);
    QCOMPARE(q.RecNo(), 1);
}

void TestDbQuery::editOnEmptyResultInsertsARow()
{
    ProgramFolder folder;
    // Conf is emptied so the where clause below matches nothing.
    folder.exec(QStringLiteral("delete from Conf"));
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("Select * from  Conf where F_Name = 'missing'"));
    q.Open();
    // Edit on a result with no rows switches to Insert instead of failing.
    q.Edit();
    QCOMPARE(q.state(), DbQuery::State::Insert);
    q.SetFieldAsString(QStringLiteral("F_Val"), QStringLiteral("text"));
    q.Post();
    // The new row holds only F_Val. F_Name is still null, so "is null" reads 1: the where clause's
    // value is not copied into the row.
    QCOMPARE(folder.rows(QStringLiteral("select F_Name is null, F_Val from Conf")),
             QStringList(QStringLiteral("1|text")));
    // The inserted row joins the result as row 0. Its F_id is the one the database assigned.
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.RecNo(), 0);
    QVERIFY(!q.Eof());
    QCOMPARE(q.FieldAsString(QStringLiteral("F_id")),
             folder.scalar(QStringLiteral("select F_id from Conf")));
}

void TestDbQuery::appendedRowsGetRisingIds()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b")});
    // Deleting "b" leaves id 2 used, so each id handed out below must be above 2.
    folder.exec(QStringLiteral("delete from QMR_TM where F_SJMC = 'b'"));
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    // "top 1" gives one row at open. Appended rows add to that result, so after two appends the
    // count is 3.
    q.SetSQL(QStringLiteral("select top 1 * from QMR_TM"));
    q.Open();
    qint64 last = 2; // a deleted row's number is never given again
    for (const QString &title : {QStringLiteral("c"), QStringLiteral("d")}) {
        q.Append();
        q.SetFieldAsString(QStringLiteral("F_SJMC"), title);
        q.Post();
        const qint64 id = q.FieldAsString(QStringLiteral("F_id")).toLongLong();
        QVERIFY2(id > last, qPrintable(QString::number(id)));
        last = id;
        QCOMPARE(q.FieldAsString(QStringLiteral("F_SJMC")), title);
        // Each posted append becomes the last row and the current one, and its CurrentRowId equals
        // its F_id.
        QCOMPARE(q.RecNo(), q.RecordCount() - 1);
        QCOMPARE(q.CurrentRowId(), id);
    }
    QCOMPARE(q.RecordCount(), 3);
    // A row appended and posted with no field set is still a row.
    q.Append();
    // Posting an append with no field set still inserts. With a, c and d already there, the table
    // now counts 4.
    q.Post();
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM")), QStringLiteral("4"));
}

void TestDbQuery::closeDropsAnUnpostedChange()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    q.Open();
    q.Edit();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("lost"));
    // Close while editing discards the pending value without posting it: the reopened query reads
    // "state".
    q.Close();
    q.Open();
    QCOMPARE(q.FieldAsString(QStringLiteral("F_ZT")), QStringLiteral("state"));
    q.Append();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("lost"));
    // The same holds for Append: no row is added, so the count stays 1.
    q.Close();
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    q.Edit();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("lost"));
    // Cancel restores the original value in the cursor. The Post after it is accepted, and the
    // table is unchanged.
    q.Cancel();
    QCOMPARE(q.FieldAsString(QStringLiteral("F_ZT")), QStringLiteral("state"));
    q.Post();
    QCOMPARE(folder.rows(QStringLiteral("select F_ZT from QMR_TM")),
             QStringList(QStringLiteral("state")));
}

void TestDbQuery::movingPostsAPendingChange()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM order by F_id"));
    q.Open();
    // The change belongs to row "a": moving must neither lose it nor carry it to "b".
    q.Edit();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("moved"));
    // Next posts row "a"'s pending change before moving. Row "b" then shows its own unchanged
    // value, and the state is back to Browse.
    q.Next();
    QCOMPARE(q.state(), DbQuery::State::Browse);
    QCOMPARE(q.FieldAsString(QStringLiteral("F_ZT")), QStringLiteral("state"));
    QCOMPARE(folder.rows(QStringLiteral("select F_ZT from QMR_TM order by F_id")),
             QStringList({QStringLiteral("moved"), QStringLiteral("state")}));
    // Nothing set: nothing written, the edit simply ends.
    q.Edit();
    q.First();
    QCOMPARE(q.state(), DbQuery::State::Browse);
}

void TestDbQuery::deleteRemovesTheCurrentRow()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM order by F_id"));
    q.Open();
    // Deleting index 1 removes "b". The following row, "c", becomes current at the same index.
    q.MoveTo(1);
    q.Delete();
    QCOMPARE(q.RecordCount(), 2);
    QCOMPARE(q.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("c"));
    QCOMPARE(folder.rows(QStringLiteral("select F_SJMC from QMR_TM order by F_id")),
             QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    q.Delete(); // the last row: the one before it becomes current
    QCOMPARE(q.FieldAsString(QStringLiteral("F_SJMC")), QStringLiteral("a"));
    // A row that another connection removed first is simply gone.
    folder.exec(QStringLiteral("delete from QMR_TM"));
    // The current row is already gone from the file, yet Delete just drops it from the cursor
    // without error. The result is then empty and at Eof.
    q.Delete();
    QCOMPARE(q.RecordCount(), 0);
    QVERIFY(q.Eof());
    // Delete with no row left throws.
    QVERIFY(!databaseError([&] { q.Delete(); }).isEmpty());
}

void TestDbQuery::changesOutsideEditModeThrow()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    // Edit before Open throws.
    QVERIFY(!databaseError([&] { q.Edit(); }).isEmpty());
    q.Open();
    // Setting a field in Browse state gives this exact message.
    QCOMPARE(databaseError([&] { q.SetFieldAsString(QStringLiteral("F_ZT"), QString()); }),
             QStringLiteral("Dataset not in edit or insert mode"));
    q.Edit();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    // Post ends edit mode, so setting a field afterwards throws again: each edit covers one post.
    q.Post();
    QVERIFY(
        !databaseError([&] { q.SetFieldAsString(QStringLiteral("F_ZT"), QString()); }).isEmpty());
}

void TestDbQuery::readOnlyResultsRefuseChanges()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    // A grouped select with an aggregate column has no row to map back to the table, so it opens
    // read-only.
    q.SetSQL(QStringLiteral("select F_SJMC, count(*) as n from QMR_TM group by F_SJMC"));
    q.Open();
    // The alias "n" is found as "N": case-insensitive lookup covers computed columns too.
    QCOMPARE(q.FieldAsString(QStringLiteral("N")), QStringLiteral("1"));
    // Edit and Delete both refuse, and the count of table rows stays 1.
    QCOMPARE(databaseError([&] { q.Edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
    QVERIFY(!databaseError([&] { q.Delete(); }).isEmpty());
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM")), QStringLiteral("1"));
}

// A "top N" right after select is cut out together with the whitespace after it. " limit N" goes
// at the end of the statement, before any trailing semicolon and line break. Other blanks stay as
// written. A bare field called top, "percent", and text inside a quoted value are left unchanged.
void TestDbQuery::topClauseRewrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("catalogue, two blanks kept")
        << QStringLiteral("select top 100 * from QMR_TM  order by f_id desc")
        << QStringLiteral("select * from QMR_TM  order by f_id desc limit 100");
    QTest::newRow("capital Select, where clause")
        << QStringLiteral("Select top 1 * from GXLog where F_spmc='x' and F_SFGX<>'y'")
        << QStringLiteral("Select * from GXLog where F_spmc='x' and F_SFGX<>'y' limit 1");
    QTest::newRow("upper-case TOP")
        << QStringLiteral("SELECT TOP 5 * FROM T") << QStringLiteral("SELECT * FROM T limit 5");
    // Worked case: "select\ntop 2\n*\nfrom T\norder by a;\n" loses "top 2\n" and gets " limit 2"
    // placed just before ";\n".
    QTest::newRow("line breaks and a semicolon")
        << QStringLiteral("select\ntop 2\n*\nfrom T\norder by a;\n")
        << QStringLiteral("select\n*\nfrom T\norder by a limit 2;\n");
    QTest::newRow("no top") << QStringLiteral("select * from QMR_TM")
                            << QStringLiteral("select * from QMR_TM");
    QTest::newRow("a field named top")
        << QStringLiteral("select top from T") << QStringLiteral("select top from T");
    QTest::newRow("percent is left alone") << QStringLiteral("select top 5 percent * from T")
                                           << QStringLiteral("select top 5 percent * from T");
    QTest::newRow("top inside a value") << QStringLiteral("select * from T where a = 'top 1 x'")
                                        << QStringLiteral("select * from T where a = 'top 1 x'");
}

void TestDbQuery::topClauseRewrite()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // A pure text function, so no folder or connection is needed.
    QCOMPARE(rewriteTopClause(sql), expected);
}

void TestDbQuery::topQueryReturnsTheFirstRows()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    // The rewritten limit follows the order by, so the two highest ids, "c" then "b", come back
    // rather than any two rows.
    q.SetSQL(QStringLiteral("select top 2 * from QMR_TM  order by f_id desc"));
    q.Open();
    QCOMPARE(readAll(q, QStringLiteral("F_SJMC")),
             QStringList({QStringLiteral("c"), QStringLiteral("b")}));
}

// A lone * select list becomes "rowid" only when the statement orders by a named column. Any limit
// is kept, and the double blank after * is reduced to one. A null QString means no rewrite: with
// no order, by a position, with named fields, or with * inside count(*).
void TestDbQuery::rowIdOnlyText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordered star select")
        << QStringLiteral("select * from QMR_TM where F_KM = :e order by f_id desc")
        << QStringLiteral("select rowid from QMR_TM where F_KM = :e order by f_id desc");
    QTest::newRow("upper case, limit kept")
        << QStringLiteral("SELECT *  FROM QMR_TM ORDER BY F_bh LIMIT 3")
        << QStringLiteral("SELECT rowid FROM QMR_TM ORDER BY F_bh LIMIT 3");
    QTest::newRow("without order: another index may answer")
        << QStringLiteral("select * from QMR_TM") << QString();
    // Position 2 names a table column under "select *", but a rowid-only list has a single column,
    // so the text is not rewritten.
    QTest::newRow("order by a position")
        << QStringLiteral("select * from QMR_TM order by 2 desc") << QString();
    QTest::newRow("named fields") << QStringLiteral("select F_id from QMR_TM order by F_id")
                                  << QString();
    QTest::newRow("star inside an expression")
        << QStringLiteral("select count(*) from QMR_TM order by 1") << QString();
}

void TestDbQuery::rowIdOnlyText()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(rowIdOnly(sql), expected);
}

void TestDbQuery::rowsKeptByIdReadLikeFullRows_data()
{
    QTest::addColumn<QString>("sql");
    // The smallest case is "top 64" over the 100 exam rows, which gives exactly 64 rows. The
    // text-order case uses the :exam mark twice with one value.
    QTest::newRow("parameter, order and top")
        << QStringLiteral("select top 70 * from QMR_TM where F_KM = :exam order by f_id desc");
    QTest::newRow("parameter, text order") << QStringLiteral(
        "select * from QMR_TM where F_KM = :exam and :exam <> '' order by F_bh desc");
    QTest::newRow("whole table") << QStringLiteral("select * from QMR_TM order by F_bh");
    QTest::newRow("a screenful exactly")
        << QStringLiteral("select top 64 * from QMR_TM where F_KM = :exam order by f_id");
}

// A large result keeps its rows by id and reads their fields when asked for; it reads as
// the same rows, in the same order, as a select of named fields that reads them whole.
void TestDbQuery::rowsKeptByIdReadLikeFullRows()
{
    QFETCH(QString, sql);
    ProgramFolder folder;
    // 200 rows; every second one of the exam; paper numbers unique, sorting as text.
    folder.exec(QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 199) "
        "insert into QMR_TM (F_SJMC, F_bh, F_KM) select 't' || i, (i * 37) % 200, "
        "case when i % 2 = 0 then 'exam' else 'other' end from n"));
    // Worked rows: i = 3 gives title 't3', number (3 * 37) % 200 = 111 and exam 'other'. i = 6
    // gives 't6', 222 % 200 = 22 and 'exam'.
    DbConnection connection(JetConnectionString);
    // Each call opens its own query on the shared connection and binds exam even when the text has
    // no :exam mark. It reads through FieldIndex and FieldAt by row index, without moving the
    // cursor.
    auto rows = [&](const QString &text, bool backwards) {
        DbQuery q(&connection);
        q.SetSQL(text);
        q.SetParameter(QStringLiteral("exam"), QStringLiteral("exam"));
        q.Open();
        // The list is sized to RecordCount up front, so rows can be filled in any order.
        QStringList out(q.RecordCount());
        const int title = q.FieldIndex(QStringLiteral("F_SJMC"));
        const int number = q.FieldIndex(QStringLiteral("F_bh"));
        const int exam = q.FieldIndex(QStringLiteral("F_KM"));
        for (int i = 0; i < out.size(); ++i) {
            // Backwards, with 64 rows, i = 0 reads row 63 and i = 63 reads row 0.
            const int row = backwards ? out.size() - 1 - i : i;
            out[row] = q.FieldAt(row, title) + QLatin1Char('|') + q.FieldAt(row, number) +
                       QLatin1Char('|') + q.FieldAt(row, exam);
        }
        return out;
    };
    // Replacing * with the three named columns gives the reference form, for example "select top
    // 70 F_SJMC, F_bh, F_KM from ...", which rowIdOnly does not rewrite.
    const QStringList whole =
        rows(QString(sql).replace(QLatin1Char('*'), QStringLiteral("F_SJMC, F_bh, F_KM")), false);
    // Every data row yields at least 64 rows; the "top 64" case gives exactly that many.
    QVERIFY(whole.size() >= 64);
    QVERIFY(!whole.first().isEmpty());
    // Read from the last row up (as a grid scrolled to the end does), then in order.
    QCOMPARE(rows(sql, true), whole);
    QCOMPARE(rows(sql, false), whole);
}

void TestDbQuery::textColumnsSortAsText()
{
    ProgramFolder folder;
    // F_bh is compared as text: in descending order "99" comes before "5", which comes before
    // "100", so top 1 keeps "99". A numeric sort would keep 100.
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh) values ('100'), ('99'), ('5')"));
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select top 1 * from QMR_TM order by f_bh desc"));
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldAsString(QStringLiteral("F_bh")), QStringLiteral("99"));
}

void TestDbQuery::parametersMatchAsPlainText_data()
{
    QTest::addColumn<QString>("exam");
    QTest::newRow("chinese") << QStringLiteral(u"公务员考试");
    QTest::newRow("single and double quotes") << QStringLiteral("a'b\"c");
    QTest::newRow("an attempt at SQL") << QStringLiteral("x' or '1'='1");
    QTest::newRow("like wildcards") << QStringLiteral("%_");
    QTest::newRow("a parameter mark") << QStringLiteral(":exam");
}

// The six values are written through a DbQuery, so each passes through SetFieldAsString and Post
// rather than through SQL text.
void TestDbQuery::parametersMatchAsPlainText()
{
    QFETCH(QString, exam);
    ProgramFolder folder;
    DbConnection connection(JetConnectionString);
    DbQuery writer(&connection);
    writer.SetSQL(QStringLiteral("select * from QMR_TM"));
    writer.Open();
    const QStringList exams{QStringLiteral(u"公务员考试"),  QStringLiteral("a'b\"c"),
                            QStringLiteral("x' or '1'='1"), QStringLiteral("%_"),
                            QStringLiteral(":exam"),        QStringLiteral("other")};
    for (const QString &name : exams) {
        writer.Append();
        writer.SetFieldAsString(QStringLiteral("F_KM"), name);
        writer.Post();
    }
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM where F_KM = :exam order by f_id desc"));
    q.SetParameter(QStringLiteral("exam"), exam);
    q.Open();
    // Exactly one row matches. Quotes in the value do not end the literal, % and _ are no
    // wildcards under =, ":exam" as a value is not expanded again, and "other" never matches.
    QCOMPARE(readAll(q, QStringLiteral("F_KM")), QStringList(exam));
    // The same with the mark written into the name.
    q.Close();
    // A name given with its mark and in upper case binds the same parameter. A value set after
    // Close applies at the next Open, and "nothing" matches no row.
    q.SetParameter(QStringLiteral(":EXAM"), QStringLiteral("nothing"));
    q.Open();
    QCOMPARE(q.RecordCount(), 0);
}

void TestDbQuery::missingParameterThrows()
{
    ProgramFolder folder;
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM where F_KM = :exam"));
    q.SetParameter(QStringLiteral("exam"), QStringLiteral("x"));
    // New text, new parameters: the old value is not carried over.
    q.SetSQL(QStringLiteral("select * from QMR_TM where F_KM = :exam"));
    // The error text names the unbound parameter, and the query stays closed.
    QVERIFY(databaseError([&] { q.Open(); }).contains(QLatin1String("exam")));
    QVERIFY(!q.Active());
}

void TestDbQuery::statementsThatAreNotOneSelectAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    // Three refused forms: a statement that is not a select, a select followed by a second
    // statement, and an insert that returns rows.
    QTest::newRow("delete") << QStringLiteral("delete from QMR_TM");
    QTest::newRow("select followed by delete")
        << QStringLiteral("select * from QMR_TM; delete from QMR_TM");
    QTest::newRow("insert returning")
        << QStringLiteral("insert into QMR_TM (F_SJMC) values ('x') returning *");
}

void TestDbQuery::statementsThatAreNotOneSelectAreRefused()
{
    QFETCH(QString, sql);
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(sql);
    // Open throws, and the table still holds only "a": neither the trailing delete nor the insert
    // ran.
    QVERIFY(!databaseError([&] { q.Open(); }).isEmpty());
    QVERIFY(!q.Active());
    QCOMPARE(folder.rows(QStringLiteral("select F_SJMC from QMR_TM")),
             QStringList(QStringLiteral("a")));
}

void TestDbQuery::missingTableFailsAndLeavesTheQueryClosed()
{
    ProgramFolder folder;
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from Nowhere"));
    // A failed Open leaves the query closed. The same object can take new text and fail again with
    // the next error.
    QCOMPARE(databaseError([&] { q.Open(); }), QStringLiteral("no such table: Nowhere"));
    QVERIFY(!q.Active());
    // Conf exists, but the column named in the where clause does not.
    q.SetSQL(QStringLiteral("select * from Conf where F_Missing = '1'"));
    QCOMPARE(databaseError([&] { q.Open(); }), QStringLiteral("no such column: F_Missing"));
}

void TestDbQuery::openingAQueryOpensItsConnection()
{
    ProgramFolder folder;
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from Conf"));
    // Building the connection does not connect it. Opening a query connects it on demand.
    QVERIFY(!connection.Connected());
    q.Open();
    QVERIFY(connection.Connected());
    // A fresh folder's Conf holds one row.
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(connection.ConnectionString(), JetConnectionString);
    // A query built without a connection throws on Open.
    DbQuery unbound;
    unbound.SetSQL(QStringLiteral("select * from Conf"));
    QVERIFY(!databaseError([&] { unbound.Open(); }).isEmpty());
}

void TestDbQuery::connectionFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" for no file at all
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing file") << QByteArray("-") << QStringLiteral("Could not find file");
    // A file of 4096 'x' bytes and an empty file are both rejected as "not a database".
    QTest::newRow("text file") << QByteArray(4096, 'x') << QStringLiteral("not a database");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("not a database");
}

void TestDbQuery::connectionFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Both options are off here, and each row writes or withholds the database file itself.
    ProgramFolder folder(ProgramFolder::Options{false, false});
    const QString path = folder.databasePath();
    if (content != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    DbConnection connection(JetConnectionString);
    // Opening fails with a message containing the expected text, and the connection stays
    // disconnected.
    const QString error = databaseError([&] { connection.Open(); });
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(!connection.Connected());
    // The file is left as it was: never created, never written.
    if (content == "-") {
        QVERIFY(!QFile::exists(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    // No file with the "-wal" suffix appears beside the path either.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void TestDbQuery::dataSourceIsResolvedAtOpen()
{
    // Both connections exist before the folder does. The relative Data Source is resolved against
    // the working directory at the time of the call, so the later ProgramFolder decides which file
    // is used.
    DbConnection slashes(JetConnectionString);
    // Backslash separators are accepted as well.
    DbConnection backslashes(QStringLiteral("Data Source=data\\data.mdb"));
    ProgramFolder folder; // becomes the working directory after the connections exist
    QCOMPARE(slashes.DataSourcePath(), folder.databasePath());
    slashes.Open();
    backslashes.Open();
    QVERIFY(slashes.Connected() && backslashes.Connected());
    // A string without a Data Source is accepted at construction and fails only at Open.
    DbConnection none(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0"));
    QVERIFY(!databaseError([&] { none.Open(); }).isEmpty());
}

void TestDbQuery::connectionStringValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The key is matched case-insensitively and blanks around it are trimmed. A double-quoted
    // value may contain semicolons, an absent key gives a null QString, and a key that merely ends
    // in "Data Source" does not match.
    QTest::newRow("plain") << QStringLiteral("a=1;Data Source=data/data.mdb;b=2")
                           << QStringLiteral("data/data.mdb");
    QTest::newRow("name in another case, blanks around")
        << QStringLiteral("a=1; data source = x.mdb ;") << QStringLiteral("x.mdb");
    QTest::newRow("quoted with a semicolon")
        << QStringLiteral("Extended Properties=\"\";Data Source=\"my;file.mdb\";Mode=Read")
        << QStringLiteral("my;file.mdb");
    QTest::newRow("absent") << QStringLiteral("Provider=x;Mode=Share Deny None") << QString();
    QTest::newRow("a longer name is another name")
        << QStringLiteral("Jet OLEDB:Data Source=no;Data Source=yes") << QStringLiteral("yes");
}

void TestDbQuery::connectionStringValues()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(connectionStringValue(text, QStringLiteral("Data Source")), expected);
}

void TestDbQuery::signalsAnnounceRowChanges()
{
    ProgramFolder folder;
    addPapers(folder, {QStringLiteral("a"), QStringLiteral("b")});
    DbConnection connection(JetConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM order by F_id"));
    // The spies are attached before Open, so the opened signal is counted.
    QSignalSpy opened(&q, &DbQuery::opened);
    QSignalSpy moved(&q, &DbQuery::currentRowChanged);
    QSignalSpy changed(&q, &DbQuery::rowDataChanged);
    QSignalSpy inserted(&q, &DbQuery::rowsInserted);
    QSignalSpy removed(&q, &DbQuery::rowsRemoved);
    QSignalSpy closed(&q, &DbQuery::closed);
    q.Open();
    QCOMPARE(opened.count(), 1);
    q.Next();
    // currentRowChanged carries the new row index first: Next from 0 gives 1.
    QCOMPARE(moved.last().at(0).toInt(), 1);
    q.Edit();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    q.Post();
    // One edit and Post emits one rowDataChanged, carrying the edited row's index, 1.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).toInt(), 1);
    q.Append();
    q.Post();
    // Append and Post emit rowsInserted at index 2, after rows 0 and 1, and make row 2 current.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.last().at(0).toInt(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 2);
    q.First();
    q.Delete();
    // Deleting row 0 reports index 0 as removed. The former row 1 becomes the current row 0.
    QCOMPARE(removed.last().at(0).toInt(), 0);
    QCOMPARE(moved.last().at(0).toInt(), 0);
    q.Close();
    QCOMPARE(closed.count(), 1);
}

// The tests run without a GUI application object. The moc include that follows is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDbQuery)
#include "tst_dbquery.moc"
