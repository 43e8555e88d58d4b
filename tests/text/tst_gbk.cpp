/*
 * Checks Gbk::decode against a table of byte strings, checks that encode followed by decode gives
 * back mixed Chinese and ASCII text, and runs the strip end to end with a server answer of one
 * lead byte. The decode and roundTrip slots need no program state. The last slot builds the
 * application objects on top of MainProgramFixture, shows the strip, and fires its timer once.
 */
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/AddUnit3.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/text/Gbk.h"
#include "tests/support/MainProgramFixture.h"

#include <QTest>

class GbkTest : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void roundTrip();
    void oneLeadByteAnswerIsImported();
};

// Each row pairs raw bytes with the text decode must give. A lead byte with no second byte becomes
// one U+FFFD character and does not swallow the byte after it, as the blank row shows.
void GbkTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("abc") << QStringLiteral("abc");
    QTest::newRow("two-byte character") << QByteArray("\xb0\xa1") << QStringLiteral(u"啊");
    QTest::newRow("a lone lead byte") << QByteArray("\x81") << QStringLiteral(u"\uFFFD");
    QTest::newRow("a lone lead byte after text")
        << QByteArray("a\x81") << QStringLiteral(u"a\uFFFD");
    QTest::newRow("a lone lead byte after a character")
        << QByteArray("\xb0\xa1\xfe") << QStringLiteral(u"啊\uFFFD");
    QTest::newRow("a lead byte before a blank keeps the blank")
        << QByteArray("\x81 ") << QStringLiteral(u"\uFFFD ");
    // The NUL rows pass explicit lengths because a plain char literal would stop at the first NUL.
    // decode must keep each NUL as QChar(0) instead of ending the text there.
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3)
                                << QString(QStringLiteral("a") + QChar(0) + u'b');
    QTest::newRow("NUL at the end")
        << QByteArray("a\0", 2) << QString(QStringLiteral("a") + QChar(0));
}

void GbkTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Gbk::decode(bytes), expected);
}

// Only decode(encode(text)) is compared, so this holds as long as every character here, including
// the slash, digits, blank and dot, survives both directions.
void GbkTest::roundTrip()
{
    const QString text = QStringLiteral(u"公务员考试 2026/会计试卷.doc");
    QCOMPARE(Gbk::decode(Gbk::encode(text)), text);
}

void GbkTest::oneLeadByteAnswerIsImported()
{
    // A one-byte answer 0x81 used to decode as empty: "系统已经是最新版本了！" instead of an
    // import.
    MainProgramFixture f;
    CreateApplicationObjects();
    Form2->Timer1->SetEnabled(false); // only the strip under test ticks
    f.server.on("/admin/VRL_UpCount.asp?id=1", ScriptedServer::text("\x81"));
    AddSp->Show();
    // Sets the fixture clock 1500 ms past the strip's countdown start, so the tick below runs as
    // if that much time had passed.
    MainProgramFixture::now() = AddSp->Countdown().start().addMSecs(1500);
    // The tick is called directly instead of waiting for the timer to fire.
    Guard::run([] { AddSp->Timer1Timer(); });

    // The memo holds the replacement character, which shows the one-byte answer was decoded to
    // text that is not empty.
    QCOMPARE(AddSp->MemoText(), QStringLiteral(u"\uFFFD"));
    // Not blank, so one record: a row with no values of its own.
    QCOMPARE(f.boxes.messages(), QStringList{QStringLiteral(u"系统已升级完成，共下载1套试卷")});
    QCOMPARE(f.folder.scalar(QStringLiteral("select count(*) from QMR_TM")), QStringLiteral("1"));
}

QTEST_MAIN(GbkTest)
#include "tst_gbk.moc"
