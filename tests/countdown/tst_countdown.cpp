#include "main/sync/DelayedStart.h"
#include "platform/forms/Timer.h"
#include "platform/text/Countdown.h"
#include "platform/text/TimeFormat.h"

#include <QLineEdit>
#include <QtTest>

class CountdownTest : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void markBands_data();
    void markBands();
    void trimsBlanksBeforeComparing();
    void patternsFromLocale_data();
    void patternsFromLocale();
    void dateTimeTextOmitsMidnight();
    void restartStartsFreshInterval();
    void waitingRequestLeavesOnlyTheText();
    void tickRunsInsideNestedLoopOfEarlierTick();
};

namespace {
TimeFormat plain()
{
    return TimeFormat::fromPattern(QStringLiteral("h:mm:ss"));
}
TimeFormat leadingZero()
{
    return TimeFormat::fromPattern(QStringLiteral("HH:mm:ss"));
}
TimeFormat twelveHourAfter()
{
    return TimeFormat::fromPattern(QStringLiteral("h:mm:ss AP"));
}
TimeFormat twelveHourBefore()
{
    return TimeFormat::fromPattern(QStringLiteral("AP h:mm:ss"), QStringLiteral(u"上午"),
                                   QStringLiteral(u"下午"));
}
TimeFormat dotted()
{
    return TimeFormat::fromPattern(QStringLiteral("h.mm.ss"));
}
} // namespace

void CountdownTest::text_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<TimeFormat>("format");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("firstMark");

    QTest::newRow("first tick at exactly 1 s") << qint64(1000) << plain() << "0:00:29" << false;
    QTest::newRow("1 010 ms meets the mark") << qint64(1010) << plain() << "0:00:28" << true;
    QTest::newRow("2 000 ms still meets it") << qint64(2000) << plain() << "0:00:28" << true;
    QTest::newRow("2 010 ms has passed it") << qint64(2010) << plain() << "0:00:27" << false;
    QTest::newRow("end of the countdown") << qint64(30000) << plain() << "0:00:00" << false;
    QTest::newRow("counts up after the end") << qint64(31500) << plain() << "0:00:01" << false;
    QTest::newRow("58.4 s meets the mark again") << qint64(58400) << plain() << "0:00:28" << true;
    QTest::newRow("a day later") << qint64(86'400'000 + 58'400) << plain() << "0:00:28" << true;
    QTest::newRow("leading zero") << qint64(1500) << leadingZero() << "00:00:28" << true;
    QTest::newRow("12-hour clock, designator after")
        << qint64(1500) << twelveHourAfter() << "12:00:28 AM" << false;
    QTest::newRow("12-hour clock, designator before")
        << qint64(1500) << twelveHourBefore() << QStringLiteral(u"上午 12:00:28") << false;
    QTest::newRow("full stop separator") << qint64(1500) << dotted() << "0.00.28" << false;
}

void CountdownTest::text()
{
    QFETCH(qint64, elapsed);
    QFETCH(TimeFormat, format);
    QFETCH(QString, expected);
    QFETCH(bool, firstMark);
    const QString text = Countdown::text(elapsed, format);
    QCOMPARE(text, expected);
    QCOMPARE(Countdown::meetsFirstMark(text), firstMark);
}

void CountdownTest::markBands_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("1 000") << qint64(1000) << false << false;
    QTest::newRow("1 001") << qint64(1001) << true << false;
    QTest::newRow("4 000") << qint64(4000) << false << false;
    QTest::newRow("4 001") << qint64(4001) << false << true;
    QTest::newRow("5 000") << qint64(5000) << false << true;
    QTest::newRow("5 001") << qint64(5001) << false << false;
    QTest::newRow("55 000") << qint64(55000) << false << true;
    QTest::newRow("55 999") << qint64(55999) << false << true;
    QTest::newRow("56 000") << qint64(56000) << false << false;
    QTest::newRow("58 999") << qint64(58999) << true << false;
    QTest::newRow("59 000") << qint64(59000) << false << false;
}

void CountdownTest::markBands()
{
    QFETCH(qint64, elapsed);
    QFETCH(bool, first);
    QFETCH(bool, second);
    for (const TimeFormat &format : {plain(), leadingZero()}) {
        const QString text = Countdown::text(elapsed, format);
        QCOMPARE(Countdown::meetsFirstMark(text), first);
        QCOMPARE(Countdown::meetsSecondMark(text), second);
    }
}

void CountdownTest::trimsBlanksBeforeComparing()
{
    QVERIFY(Countdown::meetsFirstMark(QStringLiteral(" \t0:00:28\r\n")));
    QVERIFY(!Countdown::meetsFirstMark(QStringLiteral(u"\u30000:00:28")));
    QVERIFY(!Countdown::meetsFirstMark(QStringLiteral("000:00:28")));
}

void CountdownTest::patternsFromLocale_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("expected");
    QTest::newRow("24-hour") << "H:mm:ss" << 13 << "13:05:09";
    QTest::newRow("24-hour with zero") << "HH:mm:ss" << 7 << "07:05:09";
    QTest::newRow("12-hour afternoon") << "h:mm:ss AP" << 13 << "1:05:09 PM";
    QTest::newRow("12-hour noon") << "h:mm:ss AP" << 12 << "12:05:09 PM";
    QTest::newRow("time zone part dropped") << "HH:mm:ss t" << 7 << "07:05:09";
}

void CountdownTest::patternsFromLocale()
{
    QFETCH(QString, pattern);
    QFETCH(int, hour);
    QFETCH(QString, expected);
    QCOMPARE(TimeFormat::fromPattern(pattern).format(hour, 5, 9), expected);
}

void CountdownTest::dateTimeTextOmitsMidnight()
{
    const QString date = QStringLiteral("yyyy-M-d");
    QCOMPARE(dateTimeText(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 0)), date, plain()),
             QStringLiteral("2026-12-17"));
    QCOMPARE(dateTimeText(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)), date, plain()),
             QStringLiteral("2026-12-17 0:00:01"));
    QCOMPARE(dateTimeText(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 0, 500)), date, plain()),
             QStringLiteral("2026-12-17"));
}

void CountdownTest::restartStartsFreshInterval()
{
    Timer timer(nullptr, 1000, true);
    QLineEdit edit;
    DelayedStart countdown(&timer, &edit);
    QDateTime now(QDate(2026, 1, 1), QTime(10, 0, 0));
    DelayedStart::clock() = [&now] { return now; };
    DelayedStart::timeFormat() = [] { return plain(); };
    countdown.Restart();
    QVERIFY(timer.Enabled());
    now = now.addMSecs(1010);
    countdown.WriteText();
    QCOMPARE(edit.text(), QStringLiteral("0:00:28"));
    QVERIFY(countdown.FirstMark());
    QVERIFY(!countdown.SecondMark());
    DelayedStart::clock() = [] { return QDateTime::currentDateTime(); };
}

void CountdownTest::waitingRequestLeavesOnlyTheText()
{
    Timer timer(nullptr, 1000, false);
    QLineEdit edit;
    DelayedStart countdown(&timer, &edit);
    QVERIFY(!countdown.RequestWaiting());
    {
        DelayedStart::WaitingRequest waiting(countdown);
        QVERIFY(countdown.RequestWaiting());
    }
    QVERIFY(!countdown.RequestWaiting());
}

void CountdownTest::tickRunsInsideNestedLoopOfEarlierTick()
{
    // A message box opened by a tick runs a nested loop; the same timer must keep
    // ticking under it.
    Timer timer(nullptr, 20, false);
    int ticks = 0;
    int nestedTicks = 0;
    bool inside = false;
    timer.OnTimer = [&] {
        ++ticks;
        if (inside) {
            ++nestedTicks;
            return;
        }
        inside = true;
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        inside = false;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    QTRY_VERIFY(!timer.Enabled());
    QVERIFY2(nestedTicks >= 3, "ticks were held back while an earlier tick waited");
}

QTEST_MAIN(CountdownTest)
#include "tst_countdown.moc"
