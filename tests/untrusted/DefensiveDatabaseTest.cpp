#include "tests/untrusted/UntrustedTests.h"

#include "platform/core/Error.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "tests/support/ProgramFolder.h"

#include <QTest>
#include <sqlite3.h>

namespace {
const QString ConnectionString = QStringLiteral("Provider=x;Data Source=data/data.mdb");

// An application-defined function that counts its calls.
void countCall(sqlite3_context *context, int, sqlite3_value **)
{
    ++*static_cast<int *>(sqlite3_user_data(context));
    sqlite3_result_null(context);
}

int dbConfig(sqlite3 *db, int option)
{
    int value = -1;
    sqlite3_db_config(db, option, -1, &value);
    return value;
}

// Runs `write`, returning the failure's text, or empty text when it succeeded.
template <typename F> QString failureOf(F write)
{
    try {
        write();
    } catch (const PlatformError &e) {
        return e.message();
    }
    return QString();
}
} // namespace

class DefensiveDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void everyConnectionIsDefensive();
    void plantedSchemaRunsNoUnsafeFunction_data();
    void plantedSchemaRunsNoUnsafeFunction();
};

void DefensiveDatabaseTest::everyConnectionIsDefensive()
{
    ProgramFolder folder;
    for (int i = 0; i < 2; ++i) {
        DbConnection connection(ConnectionString);
        connection.Open();
        QCOMPARE(dbConfig(connection.handle(), SQLITE_DBCONFIG_DEFENSIVE), 1);
        QCOMPARE(dbConfig(connection.handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA), 0);
    }
}

void DefensiveDatabaseTest::plantedSchemaRunsNoUnsafeFunction_data()
{
    QTest::addColumn<QString>("planted");       // SQL run on the file before it is opened
    QTest::addColumn<int>("functionFlags");     // of the function the program's connection has
    QTest::addColumn<QString>("readSql");       // what the program reads
    QTest::addColumn<QString>("insertRefused"); // part of the failure of an insert in QMR_TM
    QTest::addColumn<int>("calls");
    const QString catalogue = QStringLiteral("select * from QMR_TM order by F_id desc");
    QTest::newRow("trigger calls a function")
        << QStringLiteral(
               "create trigger planted after insert on QMR_TM begin select spy(new.F_bh); end")
        << 0 << catalogue << "unsafe use of spy()" << 0;
    // The same file and function, once the function is marked harmless: the trigger runs,
    // so the rows above would have seen a call had one been made.
    QTest::newRow("control: a harmless function runs")
        << QStringLiteral(
               "create trigger planted after insert on QMR_TM begin select spy(new.F_bh); end")
        << int(SQLITE_INNOCUOUS) << catalogue << "" << 1;
    QTest::newRow("table replaced by a view that calls a function")
        << QStringLiteral("create table Titles (F_Title TEXT); insert into Titles values ('t');"
                          "drop table webList;"
                          "create view webList as select spy(F_Title) as F_Title from Titles")
        << 0 << QStringLiteral("select * from webList") << "" << 0;
    QTest::newRow("trigger writes a full-text index's own tables")
        << QStringLiteral("create virtual table f using fts5(x); insert into f values ('kept');"
                          "create trigger planted after insert on QMR_TM begin "
                          "delete from f_data; end")
        << 0 << catalogue << "may not be modified" << 0;
}

void DefensiveDatabaseTest::plantedSchemaRunsNoUnsafeFunction()
{
    QFETCH(QString, planted);
    QFETCH(int, functionFlags);
    QFETCH(QString, readSql);
    QFETCH(QString, insertRefused);
    QFETCH(int, calls);
    ProgramFolder folder;
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_ZT) values ('1', 'x')"));
    folder.exec(planted);

    DbConnection connection(ConnectionString);
    connection.Open();
    int called = 0;
    QCOMPARE(sqlite3_create_function_v2(connection.handle(), "spy", 1, SQLITE_UTF8 | functionFlags,
                                        &called, countCall, nullptr, nullptr, nullptr),
             SQLITE_OK);

    // What the program reads and writes elsewhere still works.
    DbQuery catalogue(&connection);
    catalogue.SetSQL(QStringLiteral("select * from QMR_TM order by F_id desc"));
    catalogue.Open();
    QCOMPARE(catalogue.FieldAsString(QStringLiteral("F_bh")), QStringLiteral("1"));
    DbQuery conf(&connection);
    conf.SetSQL(QStringLiteral("select * from Conf"));
    conf.Open();
    conf.Edit();
    conf.SetFieldAsString(QStringLiteral("F_Val"), QStringLiteral("faq"));
    conf.Post();
    QCOMPARE(folder.scalar(QStringLiteral("select F_Val from Conf")), QStringLiteral("faq"));

    // The planted part does not run its function: reading a planted view fails, and so
    // does a write that would fire a planted trigger.
    DbQuery read(&connection);
    read.SetSQL(readSql);
    const QString readFailure = failureOf([&] { read.Open(); });
    if (readSql != catalogue.SQL())
        QVERIFY2(readFailure.contains(QLatin1String("unsafe use of spy()")),
                 qPrintable(readFailure));
    else
        QVERIFY2(readFailure.isEmpty(), qPrintable(readFailure));

    catalogue.Append();
    catalogue.SetFieldAsString(QStringLiteral("F_bh"), QStringLiteral("2"));
    const QString insertFailure = failureOf([&] { catalogue.Post(); });
    if (insertRefused.isEmpty()) {
        QVERIFY2(insertFailure.isEmpty(), qPrintable(insertFailure));
    } else {
        QVERIFY2(insertFailure.contains(insertRefused), qPrintable(insertFailure));
        QCOMPARE(folder.scalar(QStringLiteral("select count(*) from QMR_TM")), QStringLiteral("1"));
    }
    QCOMPARE(called, calls);
    if (planted.contains(QLatin1String("fts5")))
        QCOMPARE(folder.scalar(QStringLiteral("select count(*) from f where f match 'kept'")),
                 QStringLiteral("1"));
}

int runDefensiveDatabaseTest(int argc, char **argv)
{
    DefensiveDatabaseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DefensiveDatabaseTest.moc"
