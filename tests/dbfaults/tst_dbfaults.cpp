// The catalogue file under faults. Each case ends with SQLite's integrity check.
#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/DelayedStart.h"
#include "platform/data/DbConnection.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "tests/sync/SyncFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
using Server = ScriptedServer;

// Waits for the helper's next line; returns it, empty when none came.
QByteArray readLine(QProcess &process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(60'000))
            return {};
    return process.readLine().trimmed();
}

// Starts the helper and waits for its first line; returns that line.
QByteArray startHelper(QProcess &process, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(DBFAULT_HELPER), arguments);
    if (!process.waitForStarted(60'000))
        return {};
    return readLine(process);
}

QByteArray rowList(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "<tr><F_id>" + QByteArray::number(i) + "</F_id><F_SJMC>ours</F_SJMC>\r\n";
    return text;
}

void runImport(SyncFixture &f, int records)
{
    // Whatever the last paper number is by then: the other programs write too.
    f.server.otherwise(Server::text(rowList(records)));
    AddSp->Show();
    SyncFixture::atMs(AddSp->Countdown().start(), 1500);
    Guard::run([] { AddSp->Timer1Timer(); });
}

QStringList numbers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

// Stops an import on `db` after its `rows`-th row, when that row is committed and the
// write lock is free again, until `holder` has taken the lock: so the other program's
// lock comes between two rows of the import, whatever the machine's load.
class ImportPause {
public:
    ImportPause(sqlite3 *db, QProcess &holder, int rows) : m_db(db), m_holder(holder), m_rows(rows)
    {
        // SQLite's own hook after a commit does the automatic checkpoints; it is put back
        // with their setting once the pause is over.
        sqlite3_stmt *setting = nullptr;
        sqlite3_prepare_v2(db, "pragma wal_autocheckpoint", -1, &setting, nullptr);
        if (sqlite3_step(setting) == SQLITE_ROW)
            m_autocheckpoint = sqlite3_column_int(setting, 0);
        sqlite3_finalize(setting);
        sqlite3_wal_hook(db, &ImportPause::committed, this);
    }
    ~ImportPause() { end(); }
    ImportPause(const ImportPause &) = delete;
    ImportPause &operator=(const ImportPause &) = delete;

    // What the holder said after it was asked to take the lock.
    const QByteArray &said() const { return m_said; }

private:
    static int committed(void *self, sqlite3 *, const char *, int)
    {
        auto *pause = static_cast<ImportPause *>(self);
        if (++pause->m_commits == pause->m_rows) {
            pause->end();
            pause->m_holder.write("lock\n");
            pause->m_said = readLine(pause->m_holder);
        }
        return SQLITE_OK;
    }
    void end()
    {
        if (std::exchange(m_ended, true))
            return;
        sqlite3_wal_autocheckpoint(m_db, m_autocheckpoint);
    }

    sqlite3 *m_db;
    QProcess &m_holder;
    int m_rows;
    int m_commits = 0;
    int m_autocheckpoint = 1000;
    bool m_ended = false;
    QByteArray m_said;
};

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class DbFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void writeLockHeldDuringAnImport();
    void readOnlyFileRefusesTheConnection();
    void programsImportingAtOnce();
};

void DbFaultsTest::writeLockHeldDuringAnImport()
{
    // Under load the other program won its race for the lock thousands of rows late or never.
    constexpr int Records = 10;
    SyncFixture f;
    QVERIFY(Form2->ADOConnection1->Connected());
    QProcess holder;
    QCOMPARE(startHelper(holder, {QStringLiteral("hold"), f.folder.databasePath()}),
             QByteArray("ready"));
    ImportPause pause(Form2->ADOConnection1->handle(), holder, 2);

    runImport(f, Records);

    // The import has given up on the lock; only now does the other program commit.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(60'000));
    QCOMPARE(pause.said(), QByteArray("holding"));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(holder.readAll().trimmed(), QByteArray("done"));
    // The rows posted before the failure are kept, whole and in order; the row being
    // filled is not.
    QCOMPARE(f.folder.rows(QStringLiteral("select F_bh from QMR_TM order by F_id")), numbers(1, 2));
    QCOMPARE(f.folder.scalar(QStringLiteral(
                 "select count(*) from QMR_TM where F_SJMC = 'ours' and F_ZT = '下载'")),
             QStringLiteral("2"));
    QCOMPARE(f.folder.scalar(QStringLiteral("select F_Title from webList")),
             QStringLiteral("lock"));
    // A clear text in the error box; no completion message; the strip stays.
    QCOMPARE(f.boxes.errors().size(), 1);
    QVERIFY2(f.boxes.errors().first().contains(QLatin1String("locked")),
             qPrintable(f.boxes.errors().first()));
    QVERIFY(f.boxes.messages().isEmpty());
    QVERIFY(AddSp->isVisible());
    QVERIFY(!AddSp->Timer1->Enabled());
    QCOMPARE(f.folder.scalar(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

void DbFaultsTest::readOnlyFileRefusesTheConnection()
{
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_SJMC) values ('kept')"));
    const QString database = folder.databasePath();
    // The helper runs without capabilities, so the modes bind it even when the test runs
    // as root: the folders let it in, the file and its folder do not let it write.
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder.file(QStringLiteral("data"))).constData(), 0555) == 0);
    QVERIFY(::chmod(QFile::encodeName(database).constData(), 0444) == 0);
    const QByteArray before = fileHash(database);

    QProcess helper;
    const QByteArray said = startHelper(helper, {QStringLiteral("open"), folder.path()});
    QVERIFY(helper.waitForFinished(20000));
    ::chmod(QFile::encodeName(folder.file(QStringLiteral("data"))).constData(), 0755);
    ::chmod(QFile::encodeName(database).constData(), 0644);
    QVERIFY2(helper.exitCode() != 5, "the helper could not drop its capabilities");
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY2(said.contains("for writing") || said.contains("readonly") ||
                 said.contains("read-only"),
             said.constData());
    QCOMPARE(fileHash(database), before);
    QCOMPARE(folder.rows(QStringLiteral("select F_SJMC from QMR_TM")),
             QStringList{QStringLiteral("kept")});
    QCOMPARE(folder.scalar(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

void DbFaultsTest::programsImportingAtOnce()
{
    SyncFixture f;
    constexpr int Rows = 400;
    QProcess first, second;
    QCOMPARE(startHelper(first, {QStringLiteral("import"), f.folder.path(), QString::number(Rows),
                                 QStringLiteral("first")}),
             QByteArray("started"));
    QCOMPARE(startHelper(second, {QStringLiteral("import"), f.folder.path(), QString::number(Rows),
                                  QStringLiteral("second")}),
             QByteArray("started"));

    runImport(f, Rows);

    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    const QByteArray firstSaid = first.readAll().trimmed(), secondSaid = second.readAll().trimmed();
    QCOMPARE(firstSaid, QByteArray("done"));
    QCOMPARE(secondSaid, QByteArray("done"));
    QCOMPARE(f.boxes.errors().join(QLatin1Char('\n')), QString());
    QCOMPARE(f.boxes.messages(),
             QStringList{QStringLiteral(u"系统已升级完成，共下载%1套试卷").arg(Rows)});
    for (const char *tag : {"ours", "first", "second"})
        QCOMPARE(f.folder.rows(QStringLiteral("select F_bh from QMR_TM where F_SJMC = '%1' "
                                              "order by F_id")
                                   .arg(QLatin1String(tag))),
                 numbers(1, Rows));
    QCOMPARE(f.folder.scalar(QStringLiteral("select count(distinct F_id) from QMR_TM")),
             QString::number(3 * Rows));
    QCOMPARE(f.folder.scalar(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

QTEST_MAIN(DbFaultsTest)
#include "tst_dbfaults.moc"
