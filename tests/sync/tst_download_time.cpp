// The download time a paper download writes into its row (F_GXSJ), in the user's locale.
#include "main/IndexUnit2.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/forms/Guard.h"
#include "tests/sync/SyncFixture.h"

#include <QLocale>
#include <QTest>

class DownloadTimeTest : public QObject {
    Q_OBJECT
private slots:
    void storedInTheLocale_data();
    void storedInTheLocale();
};

void DownloadTimeTest::storedInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("showing"); // the mark comes 1.5 s later
    QTest::addColumn<QString>("expected");

    const QDateTime afternoon(QDate(2026, 3, 14), QTime(14, 7, 7, 500));
    const QDate eve(2026, 3, 13);
    // The short date, a blank and the long time, each as Qt's data for the locale has it,
    // without the time zone; a two-digit year is widened.
    QTest::newRow("C") << "C" << afternoon << "14 Mar 2026 14:07:09";
    QTest::newRow("en_US: 12-hour clock, four-digit year")
        << "en_US" << afternoon << "3/14/2026 2:07:09 PM";
    QTest::newRow("en_GB") << "en_GB" << afternoon << "14/03/2026 14:07:09";
    QTest::newRow("zh_CN: no zone in front") << "zh_CN" << afternoon << "2026/3/14 14:07:09";
    QTest::newRow("zh_TW: 12-hour clock with the designator in front")
        << "zh_TW" << afternoon << QStringLiteral(u"2026/3/14 下午2:07:09");
    QTest::newRow("ja_JP: words between the numbers")
        << "ja_JP" << afternoon << QStringLiteral(u"2026/03/14 14時07分09秒");
    QTest::newRow("fi_FI") << "fi_FI" << afternoon << "14.3.2026 14.07.09";
    QTest::newRow("de_DE: four-digit year") << "de_DE" << afternoon << "14.03.2026 14:07:09";
    QTest::newRow("zh_CN, marked at midnight: the date alone")
        << "zh_CN" << QDateTime(eve, QTime(23, 59, 58, 500)) << "2026/3/14";
    QTest::newRow("en_US, half a second past midnight: the date alone")
        << "en_US" << QDateTime(eve, QTime(23, 59, 59, 0)) << "3/14/2026";
    QTest::newRow("en_US, a second past midnight")
        << "en_US" << QDateTime(eve, QTime(23, 59, 59, 500)) << "3/14/2026 12:00:01 AM";
    QTest::newRow("de_DE, a second before midnight")
        << "de_DE" << QDateTime(eve, QTime(23, 59, 57, 500)) << "13.03.2026 23:59:59";
}

void DownloadTimeTest::storedInTheLocale()
{
    // ja_JP used to store "14時07時09", zh_TW a 24-hour time, en_US a two-digit year.
    QFETCH(QString, locale);
    QFETCH(QDateTime, showing);
    QFETCH(QString, expected);
    SyncFixture f;
    QLocale::setDefault(QLocale(locale));
    const qint64 id = f.addRow(QStringLiteral("7"));
    f.server.on("/admin/VRL_BhToDown.asp?bh=7", ScriptedServer::text("a/p.doc"));
    f.server.on("/Upload/a/p.doc", ScriptedServer::text("paper"));

    SyncFixture::now() = showing;
    Form3->Show();
    SyncFixture::atMs(Form3->Countdown().start(), 1500);
    Guard::run([] { Form3->Timer1Timer(); });

    QVERIFY(Form3->isHidden());
    QCOMPARE(f.row(id), QStringLiteral(u"7|打开|%1|p.doc").arg(expected));
}

QTEST_MAIN(DownloadTimeTest)
#include "tst_download_time.moc"
