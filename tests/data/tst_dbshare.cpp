// Several connections and processes on one database file at the same time.
#include "platform/core/Error.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "tests/support/ProgramFolder.h"

#include <QProcess>
#include <QtTest>

namespace {
const QString ConnectionString = QStringLiteral("Data Source=data/data.mdb");

// Starts the helper on the folder's database and waits until it holds its transaction.
bool startHolder(QProcess &process, const ProgramFolder &folder, const QString &mode)
{
    process.start(QStringLiteral(DB_LOCK_HOLDER),
                  {mode, folder.databasePath(), QStringLiteral("1500")});
    if (!process.waitForStarted(10000))
        return false;
    while (!process.canReadLine())
        if (!process.waitForReadyRead(10000))
            return false;
    return process.readLine().trimmed() == "holding";
}

QString appendPaper(DbQuery &q, const QString &title)
{
    try {
        q.Append();
        q.SetFieldAsString(QStringLiteral("F_SJMC"), title);
        q.Post();
    } catch (const PlatformError &e) {
        return e.message();
    }
    return QString();
}
} // namespace

class TestDbShare : public QObject {
    Q_OBJECT
private slots:
    void twoConnectionsEditOneRow();
    void rowRemovedByTheOtherConnection();
    void unreadRowsChangedByTheOtherConnection();
    void writingBesideAnotherProcess_data();
    void writingBesideAnotherProcess();
};

void TestDbShare::twoConnectionsEditOneRow()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC, F_ZT) values ('a', 'old')"));
    DbConnection main(ConnectionString), module(ConnectionString);
    DbQuery grid(&main), other(&module);
    grid.SetSQL(QStringLiteral("select * from QMR_TM"));
    other.SetSQL(QStringLiteral("select * from QMR_TM"));
    grid.Open();
    other.Open();
    grid.Edit();
    grid.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("mine"));
    other.Edit();
    other.SetFieldAsString(QStringLiteral("F_BZ"), QStringLiteral("theirs"));
    other.Post();
    grid.Post();
    // Each post wrote its own field; neither undid the other.
    QCOMPARE(folder.rows(QStringLiteral("select F_ZT, F_BZ from QMR_TM")),
             QStringList(QStringLiteral("mine|theirs")));
    QCOMPARE(grid.FieldAsString(QStringLiteral("F_BZ")), QStringLiteral("theirs"));
    // A static cursor keeps its rows: the other connection's new row shows after reopening.
    QVERIFY(appendPaper(other, QStringLiteral("b")).isEmpty());
    QCOMPARE(grid.RecordCount(), 1);
    grid.Close();
    grid.Open();
    QCOMPARE(grid.RecordCount(), 2);
}

void TestDbShare::rowRemovedByTheOtherConnection()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC) values ('a')"));
    DbConnection main(ConnectionString), module(ConnectionString);
    DbQuery grid(&main), other(&module);
    grid.SetSQL(QStringLiteral("select * from QMR_TM"));
    other.SetSQL(QStringLiteral("select * from QMR_TM"));
    grid.Open();
    other.Open();
    other.Delete();
    grid.Edit();
    grid.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    // An update that reaches no row is a failure, not a success.
    QVERIFY_THROWS_EXCEPTION(PlatformError, grid.Post());
    QCOMPARE(grid.state(), DbQuery::State::Edit);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM")), QStringLiteral("0"));
}

void TestDbShare::unreadRowsChangedByTheOtherConnection()
{
    ProgramFolder folder;
    // More rows than a grid's first screens, so the cursor keeps them by id.
    folder.exec(QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 99) "
        "insert into QMR_TM (F_SJMC, F_KM) select 'r' || i, 'k' from n"));
    DbConnection main(ConnectionString), module(ConnectionString);
    DbQuery grid(&main), other(&module);
    const QString sql = QStringLiteral("select * from QMR_TM where F_KM = 'k' order by F_id");
    grid.SetSQL(sql);
    other.SetSQL(sql);
    grid.Open();
    const int title = grid.FieldIndex(QStringLiteral("F_SJMC"));
    QCOMPARE(grid.FieldAt(0, title), QStringLiteral("r0"));
    other.Open();
    other.MoveTo(80);
    other.Delete(); // "r80", not read by the grid yet
    folder.exec(QStringLiteral("update QMR_TM set F_SJMC = 'changed' where F_SJMC = 'r0'"));
    // The set of rows stays fixed; a row that is gone reads as empty fields, a row read
    // before keeps what was read.
    QCOMPARE(grid.RecordCount(), 100);
    QCOMPARE(grid.FieldAt(0, title), QStringLiteral("r0"));
    QCOMPARE(grid.FieldAt(80, title), QString());
    QCOMPARE(grid.FieldAt(81, title), QStringLiteral("r81"));
    grid.MoveTo(80);
    QCOMPARE(grid.FieldAsString(QStringLiteral("F_KM")), QString());
    QVERIFY(grid.CurrentRowId() != 0);
    // Editing the gone row fails as an update that reaches no row.
    grid.Edit();
    grid.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(PlatformError, grid.Post());
    grid.Cancel();
    // Opening again fixes the rows anew, as they now stand.
    grid.Close();
    grid.Open();
    QCOMPARE(grid.RecordCount(), 99);
    QCOMPARE(grid.FieldAt(0, title), QStringLiteral("changed"));
    QCOMPARE(grid.FieldAt(80, title), QStringLiteral("r81"));
}

void TestDbShare::writingBesideAnotherProcess_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("the other process reads") << QStringLiteral("read");
    QTest::newRow("the other process writes") << QStringLiteral("write");
}

void TestDbShare::writingBesideAnotherProcess()
{
    QFETCH(QString, mode);
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC) values ('a')"));
    DbConnection connection(ConnectionString);
    DbQuery q(&connection);
    q.SetSQL(QStringLiteral("select * from QMR_TM"));
    q.Open();

    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(startHolder(holder, folder, mode));
    // Reading and writing go on while the other process holds its transaction; a write
    // waits for the other writer within the busy timeout instead of failing.
    q.Close();
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(appendPaper(q, QStringLiteral("b")), QString());
    q.First();
    q.Edit();
    q.SetFieldAsString(QStringLiteral("F_ZT"), QStringLiteral("x"));
    q.Post();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(folder.rows(QStringLiteral("select F_SJMC, F_ZT from QMR_TM order by F_id")),
             QStringList({QStringLiteral("a|x"), QStringLiteral("b|")}));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from webList")),
             mode == QLatin1String("write") ? QStringLiteral("1") : QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestDbShare)
#include "tst_dbshare.moc"
