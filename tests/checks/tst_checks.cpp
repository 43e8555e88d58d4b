#include "main/IndexUnit2.h"
#include "main/sync/DelayedStart.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"
#include "platform/text/Countdown.h"
#include "settings/Settings.h"
#include "tests/commands/MainWindowFixture.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QtTest>
#include <utility>

// The main window's delayed checks: the version question at the first mark, the
// new-paper question at the second, their notices, and how failures, open boxes and
// waiting requests bear on later ticks.
class ChecksTest : public QObject {
    Q_OBJECT
private slots:
    void answersAndNotices_data();
    void answersAndNotices();
    void versionNoticeLeftOpen_data();
    void versionNoticeLeftOpen();
    void versionServerRefusing_data();
    void versionServerRefusing();
    void ticksWhileTheVersionRequestWaits();
    void ticksWhileTheNewPaperRequestWaits();
    void failingLastPaperNumberEndsTheTick();
    void realTimerRun();
};

namespace {
using Targets = QList<QByteArray>;

const QByteArray Version = "/Zelvano.asp";
const QByteArray NewPapers = "/admin/VRL_UpCount1.asp?id=1";
const QString VersionNotice = QStringLiteral(u"软件有了新版本，注意更新，点击\"更新软件\"！");
const QString PaperNotice = QStringLiteral(u"有新试卷了，请注意更新，点击\"更新题库\"！");

constexpr qint64 Day = 86'400'000;
// Ticks about a second apart, with the bands of the first day, of 30 s later and of the
// next day; a run stops where the timer is off, as the timer's own ticks would.
const QList<qint64> Schedule{1000,   1500,   2500,   3500,   4500,         5500,
                             30'000, 55'500, 58'500, 59'500, Day + 55'500, Day + 58'500};

void runSchedule(const MainWindowFixture &f, const QList<qint64> &ticks)
{
    for (qint64 ms : ticks) {
        if (!Form2->Timer1->Enabled())
            return;
        f.tick(ms);
    }
}

// A loopback port that nothing listens on.
QByteArray refusingAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "127.0.0.1:" + QByteArray::number(port);
}
} // namespace

void ChecksTest::answersAndNotices_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("newPapers");
    QTest::addColumn<QString>("lastPaper"); // null: empty catalogue
    QTest::addColumn<Targets>("targets");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("timerOn");

    const Targets askedAgain{Version, NewPapers, NewPapers, Version, NewPapers, Version};
    QTest::newRow("3.1 and 0: no notice, both asked again later and a day later")
        << QByteArray("3.1") << QByteArray("0") << QString() << askedAgain << QStringList{} << true;
    QTest::newRow("3.1 and 12: the new-paper notice, then nothing more")
        << QByteArray("3.1") << QByteArray("12") << QString() << Targets{Version, NewPapers}
        << QStringList{PaperNotice} << false;
    QTest::newRow("the last paper number goes with the question")
        << QByteArray("3.1") << QByteArray("3") << QStringLiteral("1005")
        << Targets{Version, "/admin/VRL_UpCount1.asp?id=1005"} << QStringList{PaperNotice} << false;
    QTest::newRow("3.2 closed at once: no new-paper question")
        << QByteArray("3.2") << QByteArray("12") << QString() << Targets{Version}
        << QStringList{VersionNotice} << false;
    QTest::newRow("3.1 with a line break differs")
        << QByteArray("3.1\r\n") << QByteArray("0") << QString() << Targets{Version}
        << QStringList{VersionNotice} << false;
    QTest::newRow("3.1 with a leading blank differs")
        << QByteArray(" 3.1") << QByteArray("0") << QString() << Targets{Version}
        << QStringList{VersionNotice} << false;
    QTest::newRow("empty version text differs")
        << QByteArray("") << QByteArray("0") << QString() << Targets{Version}
        << QStringList{VersionNotice} << false;
    QTest::newRow("empty count means new papers")
        << QByteArray("3.1") << QByteArray("") << QString() << Targets{Version, NewPapers}
        << QStringList{PaperNotice} << false;
    QTest::newRow("0 with a line break means new papers")
        << QByteArray("3.1") << QByteArray("0\r\n") << QString() << Targets{Version, NewPapers}
        << QStringList{PaperNotice} << false;
    QTest::newRow("0 with a blank means new papers")
        << QByteArray("3.1") << QByteArray("0 ") << QString() << Targets{Version, NewPapers}
        << QStringList{PaperNotice} << false;
}

void ChecksTest::answersAndNotices()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, newPapers);
    QFETCH(QString, lastPaper);
    QFETCH(Targets, targets);
    QFETCH(QStringList, notices);
    QFETCH(bool, timerOn);
    MainWindowFixture f;
    f.server.on(Version, ScriptedServer::text(version));
    f.server.otherwise(ScriptedServer::text(newPapers));
    QVERIFY(f.start());
    if (!lastPaper.isNull())
        f.addRow(lastPaper, QStringLiteral(u"下载"));

    runSchedule(f, Schedule);

    QCOMPARE(f.targets(), targets);
    QCOMPARE(f.boxes.messages(), notices);
    for (const BoxRecorder::Box &box : f.boxes.boxes)
        QCOMPARE(box.caption, Application::Title());
    QCOMPARE(Form2->Timer1->Enabled(), timerOn);
}

void ChecksTest::versionNoticeLeftOpen_data()
{
    QTest::addColumn<QByteArray>("newPapers");
    QTest::addColumn<Targets>("targets");
    QTest::addColumn<QStringList>("notices");
    // Ticks go on under the open notice; the one in the second band asks the question.
    // Its answer "0" lets the ticks go on, so the text has moved past the mark when the
    // notice closes.
    QTest::newRow("answer 0") << QByteArray("0") << Targets{Version, NewPapers}
                              << QStringList{VersionNotice};
    // A new-paper notice over the version notice stops the timer, so the countdown box
    // still holds the second mark when the version notice closes: the tick that showed it
    // makes its own second-mark test on that text and asks once more.
    QTest::newRow("answer 12: its notice over the version notice")
        << QByteArray("12") << Targets{Version, NewPapers, NewPapers}
        << QStringList{VersionNotice, PaperNotice, PaperNotice};
}

void ChecksTest::versionNoticeLeftOpen()
{
    QFETCH(QByteArray, newPapers);
    QFETCH(Targets, targets);
    QFETCH(QStringList, notices);
    MainWindowFixture f;
    f.server.on(Version, ScriptedServer::text("3.2"));
    f.server.on(NewPapers, ScriptedServer::text(newPapers));
    QVERIFY(f.start());
    Targets whileOpen;
    f.boxes.whileOpen = [&](const BoxRecorder::Box &box) {
        if (box.text != VersionNotice)
            return;
        // The notice stays open for ten seconds.
        runSchedule(f, {2500, 3500, 4500, 5500, 6500, 7500, 8500, 9500, 10'500, 11'500});
        whileOpen = f.targets();
    };

    f.tick(1500);

    QCOMPARE(whileOpen.mid(0, 2), (Targets{Version, NewPapers}));
    QCOMPARE(f.targets(), targets);
    QCOMPARE(f.boxes.messages(), notices);
    QVERIFY(!Form2->Timer1->Enabled());
    QVERIFY(f.boxes.errors().isEmpty());
}

void ChecksTest::versionServerRefusing_data()
{
    QTest::addColumn<QByteArray>("newPapers");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("timerOn");
    QTest::newRow("no new papers: asked again later") << QByteArray("0") << QStringList{} << true;
    QTest::newRow("new papers: notice over the error box")
        << QByteArray("12") << QStringList{PaperNotice} << false;
}

void ChecksTest::versionServerRefusing()
{
    QFETCH(QByteArray, newPapers);
    QFETCH(QStringList, notices);
    QFETCH(bool, timerOn);
    MainWindowFixture f;
    Settings::instance().versionServer = refusingAddress();
    f.server.on(NewPapers, ScriptedServer::text(newPapers));
    QVERIFY(f.start());
    int errorsSeen = 0;
    Targets askedUnderTheErrorBox;
    f.boxes.whileOpen = [&](const BoxRecorder::Box &box) {
        if (box.kind != Application::BoxKind::Error || errorsSeen++ > 0)
            return;
        // The error box stays open over the second band.
        runSchedule(f, {2500, 3500, 4500, 5500, 6500});
        askedUnderTheErrorBox = f.targets();
    };

    f.tick(1500);
    QCOMPARE(f.boxes.errors().size(), 1);
    QVERIFY(!f.boxes.errors().constFirst().isEmpty());
    QCOMPARE(askedUnderTheErrorBox, Targets{NewPapers});
    QCOMPARE(f.boxes.messages(), notices);
    QCOMPARE(Form2->Timer1->Enabled(), timerOn);

    // The timer stayed on after the failure: the later bands ask both servers again.
    runSchedule(f, {55'500, 58'500});
    if (timerOn) {
        QCOMPARE(f.targets(), (Targets{NewPapers, NewPapers}));
        QCOMPARE(f.boxes.errors().size(), 2);
        QVERIFY(Form2->Timer1->Enabled());
    } else {
        QCOMPARE(f.targets(), Targets{NewPapers});
        QCOMPARE(f.boxes.errors().size(), 1);
    }
}

void ChecksTest::ticksWhileTheVersionRequestWaits()
{
    MainWindowFixture f;
    ScriptedServer::Script slow{ScriptedServer::pause(1000)};
    slow += ScriptedServer::text("3.1");
    f.server.on(Version, slow);
    f.server.on(NewPapers, ScriptedServer::text("0"));
    QVERIFY(f.start());
    // The timer's own ticks come every 10 ms while the version request waits; the first
    // of them finds the clock moved into the second band.
    Form2->Timer1->SetInterval(10);
    auto tick = Form2->Timer1->OnTimer;
    bool moved = false;
    Form2->Timer1->OnTimer = [&f, &moved, tick] {
        if (!std::exchange(moved, true))
            f.at(4500);
        tick();
    };

    f.tick(1500);
    f.at(20'000); // out of every band before the timer's own ticks act again
    Form2->Timer1->SetInterval(3'600'000);

    // The ticks under the wait only wrote the text; the waiting tick's own second-mark
    // test read that newest text and asked the new-paper question.
    QCOMPARE(f.targets(), (Targets{Version, NewPapers}));
    QVERIFY(f.boxes.boxes.isEmpty());
    QVERIFY(Form2->Timer1->Enabled());
}

void ChecksTest::ticksWhileTheNewPaperRequestWaits()
{
    // The ticks that came while the new-paper request waited asked their questions again
    // on the client that was still carrying it; only the version request was guarded.
    MainWindowFixture f;
    f.server.on(Version, ScriptedServer::text("3.1"));
    ScriptedServer::Script held{ScriptedServer::hold()};
    held += ScriptedServer::text("12");
    f.server.on(NewPapers, held);
    QVERIFY(f.start());
    f.tick(1500);
    QCOMPARE(f.targets(), Targets{Version});

    // The catalogue server holds its answer for some fifty seconds: once the question is
    // on the wire, the ticks at the repeats of the second and the first mark come, and
    // only then the answer.
    bool acted = false;
    QStringList texts;
    Targets targetsWhileWaiting;
    qsizetype boxesWhileWaiting = -1;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (acted || f.server.requestCount() < 2)
            return;
        acted = true;
        for (qint64 ms : {55'500, 58'500}) {
            f.tick(ms);
            texts << Form2->Edit1->text();
        }
        targetsWhileWaiting = f.targets();
        boxesWhileWaiting = f.boxes.boxes.size();
        f.server.release();
    });
    watch.start();
    f.tick(4500);
    watch.stop();

    QVERIFY2(acted, "no tick came while the request waited");
    QCOMPARE(texts, (QStringList{QStringLiteral("0:00:25"), QStringLiteral("0:00:28")}));
    QCOMPARE(targetsWhileWaiting, (Targets{Version, NewPapers}));
    QCOMPARE(boxesWhileWaiting, 0);
    // The answer then gives its one notice, which stops the timer.
    QCOMPARE(f.targets(), (Targets{Version, NewPapers}));
    QCOMPARE(f.boxes.messages(), QStringList{PaperNotice});
    QVERIFY(f.boxes.errors().isEmpty());
    QVERIFY(!Form2->Timer1->Enabled());
}

void ChecksTest::failingLastPaperNumberEndsTheTick()
{
    MainWindowFixture f;
    f.server.on(Version, ScriptedServer::text("3.1"));
    f.server.on(NewPapers, ScriptedServer::text("12"));
    QVERIFY(f.start());
    f.folder.exec(QStringLiteral("alter table QMR_TM rename to QMR_TM_gone"));
    runSchedule(f, {1500, 4500});
    QCOMPARE(f.targets(), Targets{Version});
    QCOMPARE(f.boxes.errors().size(), 1);
    QVERIFY(f.boxes.messages().isEmpty());
    QVERIFY(Form2->Timer1->Enabled());
}

void ChecksTest::realTimerRun()
{
    // The window's own timer, with a clock that moves on with its ticks: the new-paper
    // notice comes at the second mark, the fourth tick after the showing, and closing it
    // stops the timer.
    MainWindowFixture f;
    f.server.on(Version, ScriptedServer::text("3.1"));
    f.server.on(NewPapers, ScriptedServer::text("12"));
    QVERIFY(f.start());
    MainProgramFixture::clockFollowsTicks(Form2->Timer1);
    Form2->Timer1->SetInterval(1000);
    QTRY_COMPARE_WITH_TIMEOUT(f.boxes.messages().size(), 1, 30'000);
    QCOMPARE(f.boxes.messages(), QStringList{PaperNotice});
    QCOMPARE(f.targets(), (Targets{Version, NewPapers}));
    QVERIFY(Countdown::meetsSecondMark(Form2->Edit1->text()));
    QVERIFY(!Form2->Timer1->Enabled());
}

QTEST_MAIN(ChecksTest)
#include "tst_checks.moc"
