/*
 * Runs Tdbm's LookupField and UpdateField against a database file that ProgramFolder builds, after
 * fixture SQL has been run on it. Lookup failures must come out as a thrown PlatformError. Update
 * failures must come back as the text 数据更新失败 and leave every table unchanged. Each test makes its
 * own folder and module, so no connection state carries over from one test to the next. Inside a
 * test the same module is used again after a failure, to show that the next call starts afresh.
 */
#include "tests/faq/DataModuleTest.h"

#include "main/ChangJianWenTiUnit3.h"
#include "main/DBMUnit2.h"
#include "main/IndexUnit2.h"
#include "platform/core/Error.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "tests/support/ProgramFolder.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The key used by every call. The default database's Conf row with F_id 1 carries this name, as
// the expected rows "1|常见问题|..." show.
const QString Faq = QStringLiteral(u"常见问题");
// UpdateField returns this text instead of the caller's success text when the write fails. It is
// compared literally, so it must match the module's message exactly.
const QString Failed = QStringLiteral(u"数据更新失败");
// Ordering by F_id keeps the rows() result stable. Each row comes back as its fields joined by
// '|', e.g. "1|常见问题|before".
const QString ConfRows = QStringLiteral("select F_id, F_Name, F_Val from Conf order by F_id");

// How the database file is spoilt before a call.
enum class File { Good, Missing, NotADatabase };

// Only Good keeps withDatabase set. Missing and NotADatabase both start without a database file,
// and spoil then writes junk for NotADatabase.
ProgramFolder::Options folderOptions(File file)
{
    ProgramFolder::Options options;
    options.withDatabase = file != File::Missing && file != File::NotADatabase;
    return options;
}

void spoil(const ProgramFolder &folder, File file)
{
    // Good and Missing need nothing more once the folder is made.
    if (file != File::NotADatabase)
        return;
    // Puts 4096 bytes of 'x' where the database belongs, so the file exists but the driver cannot
    // read it as a database.
    QFile junk(folder.databasePath());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
}

// Runs the statements in order through the folder's own access, before any Tdbm is made, so the
// module first sees the prepared state.
void execAll(const ProgramFolder &folder, const QStringList &statements)
{
    for (const QString &sql : statements)
        folder.exec(sql);
}
} // namespace

// One row starts with a lookup and one with an update, showing that either call opens the
// connection by itself.
void DataModuleTest::connectionOpensWithFirstQuery_data()
{
    QTest::addColumn<bool>("byLookup");
    QTest::newRow("first call a lookup") << true;
    QTest::newRow("first call an update") << false;
}

void DataModuleTest::connectionOpensWithFirstQuery()
{
    QFETCH(bool, byLookup);
    ProgramFolder folder;
    Tdbm module;
    // Before any call the connection string comes from TForm2, ADOFun runs on ADOConnection1 with
    // no SQL, and the connection is still closed.
    QCOMPARE(module.ADOConnection1->ConnectionString(), TForm2::ConnectionString());
    QCOMPARE(module.ADOFun->Connection(), module.ADOConnection1);
    QVERIFY(module.ADOFun->SQL().isEmpty());
    QVERIFY(!module.ADOConnection1->Connected());

    if (byLookup)
        module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                           QStringLiteral("F_Val"));
    else
        QCOMPARE(module.UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                    QStringLiteral("F_Val"), QStringLiteral("x"),
                                    QStringLiteral("ok")),
                 QStringLiteral("ok"));
    // Callers never open the connection themselves; the first query does it.
    QVERIFY(module.ADOConnection1->Connected());
    // The query stays open on its last result.
    QVERIFY(module.ADOFun->Active());
}

void DataModuleTest::selectionTextIsJoinedExactly()
{
    ProgramFolder folder;
    Tdbm module;
    // Kept character for character, with two spaces before the table name and the key quoted
    // inline, because the comparison is exact.
    const QString expected = QStringLiteral(u"Select * from  Conf where F_Name = '常见问题'");
    module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                       QStringLiteral("F_Val"));
    QCOMPARE(module.ADOFun->SQL(), expected);
    // UpdateField selects with the very same text before editing the row it finds, so ADOFun's SQL
    // is unchanged afterwards.
    module.UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                       QStringLiteral("F_Val"), QStringLiteral("v"), QString());
    QCOMPARE(module.ADOFun->SQL(), expected);
}

void DataModuleTest::lookup_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("resultField");
    QTest::addColumn<QString>("expected");

    // The default FAQ row is given a value and read back.
    QTest::newRow("row present") << QStringList{u"UPDATE Conf SET F_Val = '甲乙'"_s}
                                 << QStringLiteral("F_Val") << QStringLiteral(u"甲乙");
    // The result field is found without regard to case: "f_vAL" still reads F_Val.
    QTest::newRow("field name in another case") << QStringList{u"UPDATE Conf SET F_Val = '甲'"_s}
                                                << QStringLiteral("f_vAL") << QStringLiteral(u"甲");
    // No matching row gives an empty QString, not an exception.
    QTest::newRow("no row") << QStringList{u"DELETE FROM Conf"_s} << QStringLiteral("F_Val")
                            << QString();
    // Renaming the only row's key leaves nothing under the FAQ key, so the result is empty.
    QTest::newRow("only other keys")
        << QStringList{u"UPDATE Conf SET F_Name = '其他', F_Val = 'x'"_s} << QStringLiteral("F_Val")
        << QString();
    // The UPDATE gives row 1 'first' and the INSERT adds 'second' under the same key. The first
    // row of the select is the one returned.
    QTest::newRow("two rows: the first returned")
        << QStringList{u"UPDATE Conf SET F_Val = 'first'"_s,
                       u"INSERT INTO Conf (F_Name, F_Val) VALUES ('常见问题', 'second')"_s}
        << QStringLiteral("F_Val") << QStringLiteral("first");
    // A NULL value reads as an empty QString.
    QTest::newRow("null value") << QStringList{u"UPDATE Conf SET F_Val = NULL"_s}
                                << QStringLiteral("F_Val") << QString();
    // In SQL '' is one quote. The CR LF line ends and the double quotes come back exactly as
    // stored.
    QTest::newRow("several lines and quotes")
        << QStringList{u"UPDATE Conf SET F_Val = 'a''b\r\n\"c\"\r\nd'"_s} << QStringLiteral("F_Val")
        << QStringLiteral("a'b\r\n\"c\"\r\nd");
}

void DataModuleTest::lookup()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, resultField);
    QFETCH(QString, expected);
    ProgramFolder folder;
    execAll(folder, fixture);
    Tdbm module;
    const QString got =
        module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq, resultField);
    QCOMPARE(got, expected);
}

void DataModuleTest::lookupFailureReachesCaller_data()
{
    QTest::addColumn<File>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("resultField");

    // Each row breaks one part of the query or the file; all of them must end in the same thrown
    // error.
    QTest::newRow("missing result field") << File::Good << QStringLiteral("Conf")
                                          << QStringLiteral("F_Name") << QStringLiteral("F_Nope");
    QTest::newRow("missing key field") << File::Good << QStringLiteral("Conf")
                                       << QStringLiteral("F_Nope") << QStringLiteral("F_Val");
    QTest::newRow("missing table") << File::Good << QStringLiteral("NoSuchTable")
                                   << QStringLiteral("F_Name") << QStringLiteral("F_Val");
    QTest::newRow("database file missing") << File::Missing << QStringLiteral("Conf")
                                           << QStringLiteral("F_Name") << QStringLiteral("F_Val");
    QTest::newRow("not a database file") << File::NotADatabase << QStringLiteral("Conf")
                                         << QStringLiteral("F_Name") << QStringLiteral("F_Val");
}

void DataModuleTest::lookupFailureReachesCaller()
{
    QFETCH(File, file);
    QFETCH(QString, table);
    QFETCH(QString, keyField);
    QFETCH(QString, resultField);
    // The folder starts with or without a database, and spoil then adds junk where the row asks
    // for it.
    ProgramFolder folder(folderOptions(file));
    spoil(folder, file);
    Tdbm module;
    // Every failure must leave LookupField as a PlatformError rather than as an empty result.
    QVERIFY_THROWS_EXCEPTION(PlatformError, module.LookupField(table, keyField, Faq, resultField));
}

void DataModuleTest::lookupStartsAfreshOnceTheFileExists()
{
    // There is no database file at first.
    ProgramFolder folder(folderOptions(File::Missing));
    Tdbm module;
    QVERIFY_THROWS_EXCEPTION(PlatformError,
                             module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"),
                                                Faq, QStringLiteral("F_Val")));
    // The same missing file makes UpdateField answer Failed instead of throwing.
    QCOMPARE(module.UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                QStringLiteral("F_Val"), QStringLiteral("x"), QStringLiteral("ok")),
             Failed);
    // After both failures the connection is still closed, so the next call will try to open it
    // again.
    QVERIFY(!module.ADOConnection1->Connected());

    // Once the file exists and holds a value, the same module object succeeds.
    ProgramFolder::createDatabase(folder.databasePath());
    folder.exec(u"UPDATE Conf SET F_Val = '在'"_s);
    QCOMPARE(module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                QStringLiteral("F_Val")),
             QStringLiteral(u"在"));
}

void DataModuleTest::update_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("successText");
    QTest::addColumn<QStringList>("expectedRows");

    // A second row under another key must keep 'keep'. Only F_Val of the FAQ row changes.
    QTest::newRow("matching row: only its named field changes")
        << QStringList{u"INSERT INTO Conf (F_Name, F_Val) VALUES ('其他', 'keep')"_s}
        << QStringLiteral("F_Val") << QStringLiteral(u"新文本") << QStringLiteral("done")
        << QStringList{u"1|常见问题|新文本"_s, u"2|其他|keep"_s};
    // The return value is simply the success text passed in, even when that text is empty.
    QTest::newRow("empty success text")
        << QStringList{} << QStringLiteral("F_Val") << QStringLiteral("v") << QString()
        << QStringList{u"1|常见问题|v"_s};
    // Only the first matching row in the select's order is edited, so row 2 keeps 'b'.
    QTest::newRow("two matching rows: only the first changes")
        << QStringList{u"UPDATE Conf SET F_Val = 'a'"_s,
                       u"INSERT INTO Conf (F_Name, F_Val) VALUES ('常见问题', 'b')"_s}
        << QStringLiteral("F_Val") << QStringLiteral("new") << QStringLiteral("ok")
        << QStringList{u"1|常见问题|new"_s, u"2|常见问题|b"_s};
    // The value is stored as data, not spliced into the SQL. Quotes, a statement-like text and CR
    // LF lines all arrive character for character.
    QTest::newRow("quotes and several lines stored unchanged")
        << QStringList{} << QStringLiteral("F_Val")
        << QStringLiteral("it's \"x\"\r\n'; DROP TABLE Conf; --\r\n\r\nend") << QStringLiteral("ok")
        << QStringList{u"1|常见问题|it's \"x\"\r\n'; DROP TABLE Conf; --\r\n\r\nend"_s};
    // A lower-case field name still writes F_Val.
    QTest::newRow("field name in another case")
        << QStringList{} << QStringLiteral("f_val") << QStringLiteral("v") << QStringLiteral("ok")
        << QStringList{u"1|常见问题|v"_s};
    // An empty value leaves the field showing nothing after the last '|'.
    QTest::newRow("empty value") << QStringList{u"UPDATE Conf SET F_Val = 'old'"_s}
                                 << QStringLiteral("F_Val") << QString() << QStringLiteral("ok")
                                 << QStringList{u"1|常见问题|"_s};
}

void DataModuleTest::update()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, successText);
    QFETCH(QStringList, expectedRows);
    ProgramFolder folder;
    execAll(folder, fixture);
    Tdbm module;
    // On success UpdateField returns exactly the success text it was given.
    QCOMPARE(module.UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq, field, value,
                                successText),
             successText);
    QCOMPARE(folder.rows(ConfRows), expectedRows);
}

void DataModuleTest::updateWithoutMatchingRowAddsKeyedRow()
{
    // An added row without its key could never be found again, while the update
    // reported success: the row gets the key, and later updates edit that row.
    ProgramFolder folder;
    // The expected ids show that F_id keeps counting past deleted rows: the kept row gets 2 and
    // the added FAQ row gets 3.
    folder.exec(u"DELETE FROM Conf"_s);
    folder.exec(u"INSERT INTO Conf (F_Name, F_Val) VALUES ('其他', 'keep')"_s);
    Tdbm module;
    const auto update = [&](const QString &value) {
        return module.UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                  QStringLiteral("F_Val"), value, QStringLiteral("ok"));
    };
    const auto lookup = [&] {
        return module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                  QStringLiteral("F_Val"));
    };

    // The first update finds no FAQ row. It adds one with the key in F_Name and the value in
    // F_Val, and reports success.
    QCOMPARE(update(QStringLiteral("one")), QStringLiteral("ok"));
    QCOMPARE(folder.rows(ConfRows), (QStringList{u"2|其他|keep"_s, u"3|常见问题|one"_s}));
    // The lookup finds the added row, which shows the key was stored with it.
    QCOMPARE(lookup(), QStringLiteral("one"));

    // The second update edits the row the first one added, so no third row appears.
    QCOMPARE(update(QStringLiteral("two")), QStringLiteral("ok"));
    QCOMPARE(folder.rows(ConfRows), (QStringList{u"2|其他|keep"_s, u"3|常见问题|two"_s}));
    QCOMPARE(lookup(), QStringLiteral("two"));
}

void DataModuleTest::updateFailure_data()
{
    QTest::addColumn<File>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    QTest::newRow("missing field")
        << File::Good << QStringLiteral("Conf") << QStringLiteral("F_Name")
        << QStringLiteral("F_Nope") << QStringLiteral("v");
    QTest::newRow("missing key field")
        << File::Good << QStringLiteral("Conf") << QStringLiteral("F_Nope")
        << QStringLiteral("F_Val") << QStringLiteral("v");
    QTest::newRow("missing table")
        << File::Good << QStringLiteral("NoSuchTable") << QStringLiteral("F_Name")
        << QStringLiteral("F_Val") << QStringLiteral("v");
    // Strict's CHECK allows at most six characters, so "far too long" (12 characters) is refused
    // when the row is posted.
    QTest::newRow("value refused by the column")
        << File::Good << QStringLiteral("Strict") << QStringLiteral("F_Name")
        << QStringLiteral("F_Val") << QStringLiteral("far too long");
    QTest::newRow("database file missing")
        << File::Missing << QStringLiteral("Conf") << QStringLiteral("F_Name")
        << QStringLiteral("F_Val") << QStringLiteral("v");
    QTest::newRow("not a database file")
        << File::NotADatabase << QStringLiteral("Conf") << QStringLiteral("F_Name")
        << QStringLiteral("F_Val") << QStringLiteral("v");
}

void DataModuleTest::updateFailure()
{
    QFETCH(File, file);
    QFETCH(QString, table);
    QFETCH(QString, keyField);
    QFETCH(QString, field);
    QFETCH(QString, value);
    ProgramFolder folder(folderOptions(file));
    spoil(folder, file);
    // Only a readable file gets 'before' in both tables, so the checks below can show that nothing
    // changed.
    if (file == File::Good) {
        folder.exec(u"UPDATE Conf SET F_Val = 'before'"_s);
        folder.exec(u"CREATE TABLE Strict (F_id INTEGER PRIMARY KEY, F_Name TEXT, "
                    u"F_Val TEXT CHECK (length(F_Val) <= 6))"_s);
        folder.exec(u"INSERT INTO Strict (F_Name, F_Val) VALUES ('常见问题', 'before')"_s);
    }
    Tdbm module;

    QString answer;
    // Any exception from UpdateField fails the test, because failures must come back as the Failed
    // text.
    try {
        answer = module.UpdateField(table, keyField, Faq, field, value, QStringLiteral("ok"));
    } catch (...) {
        QFAIL("the update raised");
    }
    QCOMPARE(answer, Failed);
    // Without a readable file there are no tables to compare.
    if (file != File::Good)
        return;

    // The tables are as they were, and the next call starts afresh: a change left
    // unposted in the query is dropped, not written by a later post.
    QCOMPARE(folder.rows(ConfRows), QStringList{u"1|常见问题|before"_s});
    // Strict also keeps its old row, so the refused value was never written.
    QCOMPARE(folder.rows(u"select F_Name, F_Val from Strict"_s), QStringList{u"常见问题|before"_s});
    QCOMPARE(module.LookupField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                QStringLiteral("F_Val")),
             QStringLiteral("before"));
    // A good update made after the failure must write only Conf.
    QCOMPARE(module.UpdateField(QStringLiteral("Conf"), QStringLiteral("F_Name"), Faq,
                                QStringLiteral("F_Val"), QStringLiteral("after"),
                                QStringLiteral("ok")),
             QStringLiteral("ok"));
    QCOMPARE(folder.rows(ConfRows), QStringList{u"1|常见问题|after"_s});
    // Strict still holds 'before', so the earlier refused edit was not carried along by this post.
    QCOMPARE(folder.rows(u"select F_Name, F_Val from Strict"_s), QStringList{u"常见问题|before"_s});
}
