/*
 * Checks the text and file rules behind the sync strips with Qt Test's data-driven pattern: each
 * `_data` slot declares columns and adds named rows, and the slot of the same name fetches one row
 * at a time with QFETCH and compares a single call's result. The rules covered are splitting a
 * server answer into records at `<tr>`, cutting the value between two tags, taking bytes after the
 * first slash, and deciding whether a local name stays inside the download folder. It also covers
 * saving paper bytes under `DownLoad` in a ProgramFolder, and how ProgressBar clamps and scales
 * its position. Save tests build a ProgramFolder and resolve every path they check through its
 * `file()` and `path()`.
 */
#include "main/sync/AddUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "main/sync/LocalName.h"
#include "main/sync/PaperFolder.h"
#include "main/sync/RowList.h"
#include "platform/core/Error.h"
#include "platform/forms/ProgressBar.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Qt Test runs each private slot as a test function, and a slot named `X_data` supplies the rows
// for slot `X`.
class SyncRulesTest : public QObject {
    Q_OBJECT
private slots:
    void splitsRowList_data();
    void splitsRowList();
    void cutsTaggedValue_data();
    void cutsTaggedValue();
    void takesTextAfterChar_data();
    void takesTextAfterChar();
    void testsLocalName_data();
    void testsLocalName();
    void savesPaperInsideFolder();
    void savesNameNearTheLengthLimit_data();
    void savesNameNearTheLengthLimit();
    void refusedSaveLeavesNothing_data();
    void refusedSaveLeavesNothing();
    void progressBarHoldsPosition();
    void progressBarDrawsEmptyRangeStill();
};

void SyncRulesTest::splitsRowList_data()
{
    // The column order here must match the order of the `<<` values in every newRow below.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("blanks only") << QStringLiteral(" \r\n\t ") << QStringList();
    QTest::newRow("separator alone") << QStringLiteral("<tr>") << QStringList();
    // A separator with only blanks around it yields no record, so trimming happens before empty
    // pieces are dropped.
    QTest::newRow("separator amid blanks") << QStringLiteral("\r\n<tr>\r\n") << QStringList();
    QTest::newRow("no separator is one trimmed record")
        << QStringLiteral("  <F_id>1</F_id> x \r\n")
        << QStringList{QStringLiteral("<F_id>1</F_id> x")};
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("separator before each") << QStringLiteral("<tr>a<tr>b") << ab;
    QTest::newRow("separator between only") << QStringLiteral("a<tr>b") << ab;
    QTest::newRow("separator after each") << QStringLiteral("a<tr>b<tr>") << ab;
    QTest::newRow("separator at both ends with line breaks")
        << QStringLiteral("\r\n<tr>\r\na\r\n<tr>\r\nb\r\n<tr>\r\n") << ab;
    QTest::newRow("separators side by side add nothing") << QStringLiteral("a<tr><tr>b") << ab;
    // Contrast with the row above: a zero-length piece between adjacent separators is dropped, but
    // a piece that trims to empty stays as an empty record.
    QTest::newRow("blanks between separators are an empty record")
        << QStringLiteral("a<tr>\r\n<tr>b")
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("heading before first separator is a record")
        << QStringLiteral("heading<tr>a")
        << QStringList{QStringLiteral("heading"), QStringLiteral("a")};
    // Separator matching is case-sensitive, so `<TR>` stays inside the record text.
    QTest::newRow("upper-case separator does not split")
        << QStringLiteral("a<TR>b") << QStringList{QStringLiteral("a<TR>b")};
    // Trimming does not remove U+3000, so the record keeps it at both ends while the ASCII space
    // after it is removed.
    QTest::newRow("ideographic space stays") << QStringLiteral(u"<tr>\u3000a\u3000 <tr>")
                                             << QStringList{QStringLiteral(u"\u3000a\u3000")};
    // After a match, the search resumes past the whole separator: `a<tr>tr>b` gives `a` and
    // `tr>b`, not a second split.
    QTest::newRow("separators do not overlap")
        << QStringLiteral("a<tr>tr>b") << QStringList{QStringLiteral("a"), QStringLiteral("tr>b")};
    QTest::newRow("control characters are blanks")
        << QStringLiteral("\x01"
                          "a\x1f<tr>\x7f")
        << QStringList{QStringLiteral("a"), QStringLiteral("\x7f")};
}

void SyncRulesTest::splitsRowList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    // QCOMPARE on QStringList fails both on a different count and on any single differing element.
    QCOMPARE(RowList::split(text), records);
}

void SyncRulesTest::cutsTaggedValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("<F_KM>exam</F_KM>") << QStringLiteral("exam");
    // The value comes back raw: blanks and line breaks inside the tags are not trimmed.
    QTest::newRow("blanks and line breaks kept")
        << QStringLiteral("x<F_KM> a\r\nb </F_KM>y") << QStringLiteral(" a\r\nb ");
    QTest::newRow("empty pair") << QStringLiteral("<F_KM></F_KM>") << QString();
    QTest::newRow("closing tag missing") << QStringLiteral("<F_KM>exam") << QString();
    QTest::newRow("opening tag missing") << QStringLiteral("exam</F_KM>") << QString();
    QTest::newRow("neither tag") << QStringLiteral("exam") << QString();
    QTest::newRow("empty text") << QString() << QString();
    // When the first closing tag comes before the first opening tag, the result is empty, even if
    // a closing tag follows the opening one later, as the next row shows.
    QTest::newRow("closing before opening") << QStringLiteral("</F_KM>x<F_KM>exam") << QString();
    QTest::newRow("closing before opening even with a later closing")
        << QStringLiteral("</F_KM><F_KM>exam</F_KM>") << QString();
    // Only the span from the first opening tag to the first closing tag is returned, and later
    // pairs are ignored.
    QTest::newRow("first opening to first closing")
        << QStringLiteral("<F_KM>a</F_KM><F_KM>b</F_KM>") << QStringLiteral("a");
    QTest::newRow("other case is absent") << QStringLiteral("<f_km>exam</f_km>") << QString();
    // Entities, percent escapes and backslashes are not decoded.
    QTest::newRow("escapes stay as they stand")
        << QStringLiteral("<F_KM>&amp;%20\\n</F_KM>") << QStringLiteral("&amp;%20\\n");
    QTest::newRow("Chinese value")
        << QStringLiteral(u"<F_KM>会计从业</F_KM>") << QStringLiteral(u"会计从业");
}

void SyncRulesTest::cutsTaggedValue()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(TAddSp::TextBetween(text, QStringLiteral("<F_KM>"), QStringLiteral("</F_KM>")), value);
}

void SyncRulesTest::takesTextAfterChar_data()
{
    // TextAfterChar works on raw bytes, so the columns hold QByteArray rather than QString.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("no slash is whole") << QByteArray("a.doc") << QByteArray("a.doc");
    QTest::newRow("first slash") << QByteArray("2024/a.doc") << QByteArray("a.doc");
    // The split happens only at the first slash, so later slashes stay in the result.
    QTest::newRow("three components keep two") << QByteArray("a/b/c") << QByteArray("b/c");
    QTest::newRow("slash last gives empty") << QByteArray("a/") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The result is not trimmed, so a trailing CR LF passes through.
    QTest::newRow("line break kept") << QByteArray("a/b.doc\r\n") << QByteArray("b.doc\r\n");
}

void SyncRulesTest::takesTextAfterChar()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, after);
    QCOMPARE(TForm3::TextAfterChar('/', text), after);
}

void SyncRulesTest::testsLocalName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inside");
    // In this table, relative names with subfolders, inner dots and blanks only are accepted.
    // Empty names, leading slashes or backslashes, colons, `..` components after either separator,
    // and control characters are refused.
    QTest::newRow("plain") << QStringLiteral("paper.doc") << true;
    QTest::newRow("Chinese") << QStringLiteral(u"会计试卷.doc") << true;
    QTest::newRow("subfolder") << QStringLiteral("b/c.doc") << true;
    QTest::newRow("dots inside a name") << QStringLiteral("a..b.doc") << true;
    QTest::newRow("blanks only") << QStringLiteral("   ") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading slash") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("leading backslash") << QStringLiteral("\\x.doc") << false;
    QTest::newRow("drive") << QStringLiteral("C:x.doc") << false;
    QTest::newRow("stream") << QStringLiteral("x.doc:zone") << false;
    QTest::newRow("parent component") << QStringLiteral("../x.doc") << false;
    QTest::newRow("parent component last") << QStringLiteral("b/..") << false;
    QTest::newRow("parent component after backslash") << QStringLiteral("b\\..\\..\\x") << false;
    QTest::newRow("line break") << QStringLiteral("x.doc\r\n") << false;
    QTest::newRow("tab") << QStringLiteral("x\t.doc") << false;
    QTest::newRow("delete character") << QStringLiteral("x\x7f.doc") << false;
}

void SyncRulesTest::testsLocalName()
{
    QFETCH(QString, name);
    QFETCH(bool, inside);
    QCOMPARE(LocalName::staysInside(name), inside);
}

void SyncRulesTest::savesPaperInsideFolder()
{
    ProgramFolder folder;
    // The length is given explicitly because the literal starts with a NUL: 8 bytes are `\x00`,
    // `\x01`, the five letters and `\xff`.
    const QByteArray bytes("\x00\x01paper\xff", 8);
    // The paper is expected under the `DownLoad` subfolder of the program folder, by the name it
    // is given.
    PaperFolder::save(QStringLiteral(u"试卷.doc"), bytes);
    QFile saved(folder.file(QStringLiteral(u"DownLoad/试卷.doc")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
    saved.close();

    // An existing file of the same name is replaced, also by an empty one.
    PaperFolder::save(QStringLiteral(u"试卷.doc"), QByteArray());
    // Saving an empty array over an existing file truncates it to zero bytes instead of leaving
    // the old content.
    QCOMPARE(QFileInfo(saved.fileName()).size(), 0);
    // Hidden files are listed too, so a temporary file left behind by the replacement would make
    // the count 2.
    QCOMPARE(
        QDir(folder.file(QStringLiteral("DownLoad"))).entryList(QDir::Files | QDir::Hidden).size(),
        1);

    // The subfolder is created first, because a save into a missing subfolder is refused.
    QDir(folder.path()).mkdir(QStringLiteral("DownLoad/b"));
    PaperFolder::save(QStringLiteral("b/c.doc"), "c");
    QVERIFY(QFile::exists(folder.file(QStringLiteral("DownLoad/b/c.doc"))));
}

void SyncRulesTest::savesNameNearTheLengthLimit_data()
{
    // A file name may have 255 bytes; in UTF-8 a Chinese character takes three.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    // 82 characters at 3 bytes each give 246 bytes, plus 4 for `.pdf`, which makes 250.
    QTest::newRow("82 Chinese characters and .pdf")
        << QString(82, QChar(u'卷')) + QStringLiteral(".pdf") << 250;
    // 83 × 3 + 6 = 255, exactly the limit.
    QTest::newRow("83 Chinese characters and 12.pdf")
        << QString(83, QChar(u'卷')) + QStringLiteral("12.pdf") << 255;
    // 251 + 4 = 255 single-byte characters.
    QTest::newRow("251 letters and .pdf")
        << QString(251, QLatin1Char('a')) + QStringLiteral(".pdf") << 255;
}

void SyncRulesTest::savesNameNearTheLengthLimit()
{
    // The temporary file's name repeated the paper's name whole and grew past the file
    // system's limit, so the save of a long name failed.
    QFETCH(QString, name);
    QFETCH(int, bytes);
    // The byte count is checked under the file-name encoding before saving, so a miscounted row
    // fails here and not inside save.
    QCOMPARE(QFile::encodeName(name).size(), bytes);
    ProgramFolder folder;
    // The explicit length of 11 is 9 for `%PDF-1.4\n` plus the NUL and `\xff`, and it keeps the
    // embedded NUL.
    const QByteArray paper("%PDF-1.4\n\x00\xff", 11);

    QVERIFY_THROWS_NO_EXCEPTION(PaperFolder::save(name, paper));

    QFile saved(folder.file(QStringLiteral("DownLoad/") + name));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), paper);
    // No temporary file is left beside it.
    QCOMPARE(QDir(folder.file(QStringLiteral("DownLoad")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{name});
}

void SyncRulesTest::refusedSaveLeavesNothing_data()
{
    // `withDownLoad` is passed as the second value to ProgramFolder and decides whether `DownLoad`
    // exists for the row.
    QTest::addColumn<bool>("withDownLoad");
    QTest::addColumn<QString>("name");
    QTest::newRow("no DownLoad folder") << false << QStringLiteral("x.doc");
    QTest::newRow("missing subfolder") << true << QStringLiteral("b/x.doc");
    // An empty name would address the `DownLoad` folder itself.
    QTest::newRow("name is the folder itself") << true << QString();
    QTest::newRow("parent component") << true << QStringLiteral("../x.doc");
    QTest::newRow("absolute") << true << QStringLiteral("/tmp/x.doc");
    QTest::newRow("line break") << true << QStringLiteral("x.doc\n");
    // `sub` is created by the test below, so this row names a folder that already exists.
    QTest::newRow("existing folder name") << true << QStringLiteral("sub");
}

void SyncRulesTest::refusedSaveLeavesNothing()
{
    QFETCH(bool, withDownLoad);
    QFETCH(QString, name);
    ProgramFolder folder({true, withDownLoad});
    // `mkdir` with a two-level relative path only succeeds because `DownLoad` already exists here.
    if (withDownLoad)
        QDir(folder.path()).mkdir(QStringLiteral("DownLoad/sub"));
    // This snapshot of the top-level entries shows that a refused save creates nothing beside
    // `DownLoad` either.
    const auto before =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY_THROWS_EXCEPTION(PlatformError, PaperFolder::save(name, "bytes"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
    // `DownLoad` must still hold only `sub`, and `sub` must stay empty, so a refused save leaves
    // no partial or temporary file.
    if (withDownLoad) {
        QCOMPARE(QDir(folder.file(QStringLiteral("DownLoad")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("sub")});
        QVERIFY(QDir(folder.file(QStringLiteral("DownLoad/sub"))).isEmpty());
    }
}

void SyncRulesTest::progressBarHoldsPosition()
{
    // A new bar starts at the range 0..100 with position 0.
    ProgressBar bar;
    QCOMPARE(bar.Min(), 0);
    QCOMPARE(bar.Max(), 100);
    QCOMPARE(bar.Position(), 0);
    bar.SetPosition(80);
    bar.SetMax(50); // the position follows the range's end down
    QCOMPARE(bar.Position(), 50);
    bar.SetMax(200);
    // Raising the maximum again does not restore the earlier position of 80.
    QCOMPARE(bar.Position(), 50);
    bar.SetPosition(500); // held at the nearer end
    QCOMPARE(bar.Position(), 200);
    // `value()` and `maximum()` are the drawn values, while `Position()` and `Max()` hold the
    // 64-bit logical ones.
    QCOMPARE(bar.value(), bar.maximum());
    bar.SetMin(100);
    // Below the minimum, the position is held at the minimum of 100.
    bar.SetPosition(-5);
    QCOMPARE(bar.Position(), 100);
    QCOMPARE(bar.value(), bar.minimum());
    // Byte counts beyond 32 bits are drawn scaled.
    bar.SetMin(0);
    bar.SetMax(qint64(1) << 40);
    bar.SetPosition(qint64(1) << 39);
    // The drawn value is the position's share of the range times `ProgressBar::Steps`: 2^39 of
    // 2^40 gives `Steps` / 2.
    QCOMPARE(bar.value(), ProgressBar::Steps / 2);
}

void SyncRulesTest::progressBarDrawsEmptyRangeStill()
{
    ProgressBar bar;
    bar.SetPosition(40);
    // Lowering the maximum to 0 pulls the position of 40 down to 0 before the minimum is set.
    bar.SetMax(0);
    bar.SetMin(0);
    bar.SetPosition(0);
    bar.SetPosition(1234); // outside the range 0..0: the bar does not move
    QCOMPARE(bar.Position(), 0);
    // QProgressBar animates when its own range is 0..0; the drawn range never is.
    QVERIFY(bar.maximum() > bar.minimum());
    QCOMPARE(bar.value(), bar.minimum());
}

// QTEST_MAIN provides `main()`, and the `.moc` include is needed because a Q_OBJECT class is
// declared in this `.cpp` file.
QTEST_MAIN(SyncRulesTest)
#include "tst_sync_rules.moc"
