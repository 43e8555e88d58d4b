#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/DelayedStart.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/text/Countdown.h"
#include "tests/commands/MainWindowFixture.h"

#include <QLineEdit>
#include <QLocale>
#include <QtTest>

class CountdownTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void text_data();
    void text();
    void trimsBlanksBeforeComparing();
    void everyWindowMeetsTheMarksInEveryLocale_data();
    void everyWindowMeetsTheMarksInEveryLocale();
    void restartStartsFreshInterval();
    void waitingRequestLeavesOnlyTheText_data();
    void waitingRequestLeavesOnlyTheText();
    void tickRunsInsideNestedLoopOfEarlierTick();
};

namespace {
using Server = ScriptedServer;
using Targets = QList<QByteArray>;

constexpr qint64 Day = 86'400'000;
constexpr qint64 Hour = 3'600'000;

const QByteArray VersionTarget = "/Zelvano.asp";
const QByteArray NewPapersTarget = "/admin/VRL_UpCount1.asp?id=1";
const QByteArray CatalogueTarget = "/admin/VRL_UpCount.asp?id=1";
const QByteArray PaperPathTarget = "/admin/VRL_BhToDown.asp?bh=";
const QString Current = QStringLiteral(u"系统已经是最新版本了！");

// One of the four windows that share the countdown, reached through its own members.
struct CountdownWindow {
    Window *window = nullptr;
    DelayedStart *countdown = nullptr;
    Timer *timer = nullptr;
    QLineEdit *edit = nullptr;
    std::function<void()> tickHandler;

    static CountdownWindow named(const QString &name)
    {
        if (name == QLatin1String("Form2"))
            return {Form2, &Form2->Countdown(), Form2->Timer1, Form2->Edit1,
                    [] { Form2->Timer1Timer(); }};
        if (name == QLatin1String("AddSp"))
            return {AddSp, &AddSp->Countdown(), AddSp->Timer1, AddSp->Edit1,
                    [] { AddSp->Timer1Timer(); }};
        if (name == QLatin1String("GengXinChengXun"))
            return {GengXinChengXun, &GengXinChengXun->Countdown(), GengXinChengXun->Timer1,
                    GengXinChengXun->Edit1, [] { GengXinChengXun->Timer1Timer(); }};
        return {Form3, &Form3->Countdown(), Form3->Timer1, Form3->Edit1,
                [] { Form3->Timer1Timer(); }};
    }

    // Shows the window (the main window is on screen from the start).
    void show() const
    {
        if (window != Form2)
            window->Show();
    }
    // Moves the pinned clock to `ms` after the window's showing and runs one tick as the
    // timer runs it.
    void tickAt(qint64 ms) const
    {
        MainProgramFixture::now() = countdown->start().addMSecs(ms);
        Guard::run(tickHandler);
    }
};

// The answers under which every window's first action ends quietly.
void answerQuietly(Server &server, const Server::Script &before = {})
{
    server.on(VersionTarget, before + Server::text("3.1"));
    server.on(NewPapersTarget, before + Server::text("0"));
    server.on(CatalogueTarget, before + Server::text(""));
    server.on(PaperPathTarget, before + Server::text(""));
}

// The first request each window makes at its first mark.
QByteArray firstTarget(const QString &window)
{
    if (window == QLatin1String("Form2"))
        return VersionTarget;
    if (window == QLatin1String("AddSp"))
        return CatalogueTarget;
    if (window == QLatin1String("GengXinChengXun"))
        return VersionTarget;
    return PaperPathTarget;
}
} // namespace

void CountdownTest::cleanup()
{
    QLocale::setDefault(QLocale::system());
}

void CountdownTest::text_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");

    // en_US writes the hour without a leading zero, de_DE with one.
    const QString plain = QStringLiteral("en_US");
    const QString zero = QStringLiteral("de_DE");
    QTest::newRow("first tick at exactly 1 s")
        << qint64(1000) << plain << "0:00:29" << false << false;
    QTest::newRow("1 001 ms opens the first band")
        << qint64(1001) << plain << "0:00:28" << true << false;
    QTest::newRow("1 010 ms meets the first mark")
        << qint64(1010) << plain << "0:00:28" << true << false;
    QTest::newRow("2 000 ms still meets it") << qint64(2000) << plain << "0:00:28" << true << false;
    QTest::newRow("2 010 ms has passed it") << qint64(2010) << plain << "0:00:27" << false << false;
    QTest::newRow("4 000 ms is short of the second band")
        << qint64(4000) << plain << "0:00:26" << false << false;
    QTest::newRow("4 001 ms opens the second band")
        << qint64(4001) << plain << "0:00:25" << false << true;
    QTest::newRow("5 000 ms closes it") << qint64(5000) << plain << "0:00:25" << false << true;
    QTest::newRow("5 001 ms has passed it") << qint64(5001) << plain << "0:00:24" << false << false;
    QTest::newRow("end of the countdown") << qint64(30000) << plain << "0:00:00" << false << false;
    QTest::newRow("counts up after the end")
        << qint64(31500) << plain << "0:00:01" << false << false;
    QTest::newRow("55 000 ms: the second mark again")
        << qint64(55000) << plain << "0:00:25" << false << true;
    QTest::newRow("55 999 ms") << qint64(55999) << plain << "0:00:25" << false << true;
    QTest::newRow("56 000 ms") << qint64(56000) << plain << "0:00:26" << false << false;
    QTest::newRow("58 000 ms: the first mark again")
        << qint64(58000) << plain << "0:00:28" << true << false;
    QTest::newRow("58 999 ms") << qint64(58999) << plain << "0:00:28" << true << false;
    QTest::newRow("59 000 ms") << qint64(59000) << plain << "0:00:29" << false << false;
    QTest::newRow("a day later") << qint64(Day + 58'400) << plain << "0:00:28" << true << false;
    // Under a 12-hour locale the count stays on 24 hours: no "1:00:00 PM".
    QTest::newRow("13 hours past the end")
        << qint64(30'000 + 13 * Hour) << plain << "13:00:00" << false << false;
    QTest::newRow("leading zero, first mark")
        << qint64(1500) << zero << "00:00:28" << true << false;
    QTest::newRow("leading zero, second mark")
        << qint64(4500) << zero << "00:00:25" << false << true;
    QTest::newRow("leading zero, 13 hours")
        << qint64(30'000 + 13 * Hour) << zero << "13:00:00" << false << false;
    QTest::newRow("leading zero, a day later")
        << qint64(Day + 55'500) << zero << "00:00:25" << false << true;
}

void CountdownTest::text()
{
    QFETCH(qint64, elapsed);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QFETCH(bool, first);
    QFETCH(bool, second);
    const QString text = Countdown::text(elapsed, QLocale(locale));
    QCOMPARE(text, expected);
    QCOMPARE(Countdown::meetsFirstMark(text), first);
    QCOMPARE(Countdown::meetsSecondMark(text), second);
}

void CountdownTest::trimsBlanksBeforeComparing()
{
    QVERIFY(Countdown::meetsFirstMark(QStringLiteral(" \t0:00:28\r\n")));
    QVERIFY(!Countdown::meetsFirstMark(QStringLiteral(u"\u30000:00:28")));
    QVERIFY(!Countdown::meetsFirstMark(QStringLiteral("000:00:28")));
}

void CountdownTest::everyWindowMeetsTheMarksInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("firstMark");
    QTest::addColumn<QString>("secondMark");
    // The long time formats these locales have in Qt's data: "HH:mm:ss t", "h:mm:ss AP t",
    // "t HH:mm:ss", "Bh:mm:ss [t]", "H時mm分ss秒 t", "H.mm.ss t".
    const QString noZero[] = {QStringLiteral("0:00:28"), QStringLiteral("0:00:25")};
    const QString zero[] = {QStringLiteral("00:00:28"), QStringLiteral("00:00:25")};
    QTest::newRow("C") << "C" << zero[0] << zero[1];
    QTest::newRow("en_US, a 12-hour clock") << "en_US" << noZero[0] << noZero[1];
    QTest::newRow("en_GB") << "en_GB" << zero[0] << zero[1];
    QTest::newRow("zh_CN") << "zh_CN" << zero[0] << zero[1];
    QTest::newRow("zh_TW, a day period before the hour") << "zh_TW" << noZero[0] << noZero[1];
    QTest::newRow("ja_JP, words between the numbers") << "ja_JP" << noZero[0] << noZero[1];
    QTest::newRow("fi_FI, full stops as separators") << "fi_FI" << noZero[0] << noZero[1];
    QTest::newRow("de_DE") << "de_DE" << zero[0] << zero[1];
}

void CountdownTest::everyWindowMeetsTheMarksInEveryLocale()
{
    // Under en_US the countdown used to read "12:00:28 AM", under fi_FI "0.00.28": no mark
    // was ever met and none of the delayed checks ran.
    QFETCH(QString, locale);
    QFETCH(QString, firstMark);
    QFETCH(QString, secondMark);
    MainWindowFixture f;
    QLocale::setDefault(QLocale(locale));
    answerQuietly(f.server);
    QVERIFY(f.start());

    const CountdownWindow mainWindow = CountdownWindow::named(QStringLiteral("Form2"));
    mainWindow.tickAt(1500);
    QCOMPARE(mainWindow.edit->text(), firstMark);
    QCOMPARE(f.targets(), Targets{VersionTarget});
    mainWindow.tickAt(4500);
    QCOMPARE(mainWindow.edit->text(), secondMark);
    QCOMPARE(f.targets(), (Targets{VersionTarget, NewPapersTarget}));
    QVERIFY(f.boxes.boxes.isEmpty());

    for (const char *strip : {"AddSp", "GengXinChengXun", "Form3"}) {
        const QString name = QLatin1String(strip);
        const CountdownWindow window = CountdownWindow::named(name);
        f.server.clearRequests();
        window.show();
        window.tickAt(1500);
        QVERIFY2(window.edit->text() == firstMark, strip);
        QVERIFY2(f.targets() == Targets{firstTarget(name)}, strip);
        QVERIFY2(window.window->isHidden(), strip); // it acted and ended quietly
        QVERIFY2(!window.timer->Enabled(), strip);
    }
    QCOMPARE(f.boxes.messages(), (QStringList{Current, Current}));
}

void CountdownTest::restartStartsFreshInterval()
{
    // A restart that only switched the timer on would keep the running interval: the next
    // tick would come early and read a countdown text short of its mark.
    constexpr int Interval = 2000;
    Timer timer(nullptr, Interval, true);
    QLineEdit edit;
    DelayedStart countdown(&timer, &edit);
    QDateTime now(QDate(2026, 1, 1), QTime(10, 0, 0));
    DelayedStart::clock() = [&now] { return now; };
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));

    // The timer's own QTimer shows how much of the interval is left.
    const QTimer *interval = timer.findChild<QTimer *>();
    QVERIFY(interval);
    QTRY_VERIFY_WITH_TIMEOUT(interval->remainingTime() < Interval * 3 / 4, 10'000);
    countdown.Restart();
    QVERIFY2(interval->remainingTime() > Interval * 9 / 10,
             qPrintable(QString::number(interval->remainingTime())));
    QVERIFY(timer.Enabled());
    QCOMPARE(countdown.start(), now);

    now = now.addMSecs(1010);
    countdown.WriteText();
    QCOMPARE(edit.text(), QStringLiteral("0:00:28"));
    QVERIFY(countdown.FirstMark());
    QVERIFY(!countdown.SecondMark());
    DelayedStart::clock() = [] { return QDateTime::currentDateTime(); };
}

void CountdownTest::waitingRequestLeavesOnlyTheText_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("messages"); // once the first action has ended
    QTest::newRow("main window") << "Form2" << QStringList{};
    QTest::newRow("catalogue update") << "AddSp" << QStringList{Current};
    QTest::newRow("software update") << "GengXinChengXun" << QStringList{Current};
    QTest::newRow("paper download") << "Form3" << QStringList{};
}

void CountdownTest::waitingRequestLeavesOnlyTheText()
{
    QFETCH(QString, window);
    QFETCH(QStringList, messages);
    MainWindowFixture f;
    // Every first answer comes late enough for the request to wait through a few slices.
    answerQuietly(f.server, {Server::pause(800)});
    QVERIFY(f.start());
    const CountdownWindow w = CountdownWindow::named(window);
    w.show();

    // What a tick may change besides its text.
    const auto state = [&f, &w] {
        return QStringList{QString::number(f.server.requestCount()),
                           f.boxes.messages().join(u'|'),
                           f.boxes.errors().join(u'|'),
                           QString::number(w.timer->Enabled()),
                           QString::number(w.window->isVisible()),
                           f.folder.rows(QStringLiteral("select * from QMR_TM")).join(u'/')};
    };
    // Once the request is on the wire, ticks at a plain time, at the second mark and at
    // the repeat of the first mark.
    bool acted = false;
    bool waitingWhenActed = false;
    QStringList texts;
    QStringList before;
    QStringList after;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (acted || f.server.requestCount() < 1)
            return;
        acted = true;
        waitingWhenActed = w.countdown->RequestWaiting();
        before = state();
        for (qint64 ms : {10'500, 4'500, 58'500}) {
            w.tickAt(ms);
            texts << w.edit->text();
        }
        after = state();
    });
    watch.start();
    w.tickAt(1500);
    watch.stop();

    QVERIFY2(acted, "no tick came while the request waited");
    QVERIFY(waitingWhenActed);
    QCOMPARE(texts, (QStringList{QStringLiteral("0:00:19"), QStringLiteral("0:00:25"),
                                 QStringLiteral("0:00:28")}));
    QCOMPARE(after, before);
    // The waiting tick then ended as it would have alone.
    QCOMPARE(f.server.requestCount(), 1);
    QCOMPARE(f.targets(), Targets{firstTarget(window)});
    QCOMPARE(f.boxes.messages(), messages);
    QVERIFY(f.boxes.errors().isEmpty());
}

void CountdownTest::tickRunsInsideNestedLoopOfEarlierTick()
{
    // A message box opened by a tick runs a nested loop; the same timer must keep ticking
    // under it. The nested loop ends at the third tick inside it.
    Timer timer(nullptr, 20, false);
    int nestedTicks = 0;
    bool inside = false;
    QEventLoop *nested = nullptr;
    timer.OnTimer = [&] {
        if (inside) {
            if (++nestedTicks == 3)
                nested->quit();
            return;
        }
        inside = true;
        QEventLoop loop;
        nested = &loop;
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit); // only if ticks are held back
        loop.exec();
        inside = false;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(!timer.Enabled(), 30'000);
    QVERIFY2(nestedTicks >= 3, "ticks were held back while an earlier tick waited");
}

QTEST_MAIN(CountdownTest)
#include "tst_countdown.moc"
