// The windows while a hostile server makes a request wait: a body that drips one byte a
// second, and a server that accepts and never answers (the client waits without limit).
// Timer ticks and posted events go on being handled, and the main window's close box still
// ends the program at once: its hide animation, then the end of the process, while the
// request is still waiting.
#include "main/IndexUnit2.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/DelayedStart.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/net/HttpClient.h"
#include "tests/hostile/HostileTests.h"
#include "tests/sync/SyncFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(ScriptedServer::Script)

namespace {
using Server = ScriptedServer;
}

class WaitingWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void closeBoxEndsTheProgramWhileARequestWaits_data();
    void closeBoxEndsTheProgramWhileARequestWaits();
};

void WaitingWindowsTest::closeBoxEndsTheProgramWhileARequestWaits_data()
{
    QTest::addColumn<Server::Script>("script");
    QList<QByteArray> drops;
    for (int i = 0; i < 20; ++i)
        drops << QByteArray(1, char('a' + i));
    QTest::newRow("a body dripping one byte a second")
        << Server::trickle(Server::head(200, {{"Content-Length", "20"}}), drops, 1000);
    QTest::newRow("a server that accepts and never answers") << Server::neverAnswers();
}

void WaitingWindowsTest::closeBoxEndsTheProgramWhileARequestWaits()
{
    QFETCH(Server::Script, script);
    SyncFixture f;
    f.server.on("/admin/VRL_UpCount.asp?id=1", script);

    // A timer that ticks, and an event posted at each tick: both must be handled while the
    // request waits. They go to `context`, so none outlives this function's locals.
    int ticks = 0, posted = 0;
    QObject context;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, &context, [&] {
        ++ticks;
        QMetaObject::invokeMethod(
            &context, [&posted] { ++posted; }, Qt::QueuedConnection);
    });
    ticker.start();

    QElapsedTimer clock;
    qint64 closeTook = -1;
    int ticksBeforeClose = 0, postedBeforeClose = 0;
    bool waitingAtTheEnd = false;
    QList<int> endedAtTheEnd;
    QTimer::singleShot(2500, &context, [&] {
        ticksBeforeClose = ticks;
        postedBeforeClose = posted;
        clock.start();
        Form2->close(); // the frame's close box
        closeTook = clock.elapsed();
        endedAtTheEnd = f.boxes.endedWith;
        waitingAtTheEnd = AddSp->IdHTTP1->Busy();
        // The test process goes on where the real one has ended: end the request too.
        AddSp->IdHTTP1->Abort();
    });

    QElapsedTimer total;
    total.start();
    AddSp->Show();
    SyncFixture::atMs(AddSp->Countdown().start(), 1500);
    Guard::run([] { AddSp->Timer1Timer(); });

    QCOMPARE(endedAtTheEnd, QList<int>{0});
    QVERIFY(waitingAtTheEnd);
    QVERIFY2(closeTook >= 900 && closeTook < 2500, qPrintable(QString::number(closeTook)));
    QVERIFY(total.elapsed() < 6000);
    // Slices of 250 ms with the events run after each: about ten in the 2.5 s.
    QVERIFY2(ticksBeforeClose >= 6, qPrintable(QString::number(ticksBeforeClose)));
    QVERIFY2(postedBeforeClose >= 5, qPrintable(QString::number(postedBeforeClose)));
    QVERIFY(!Form2->isVisible());
    // The aborted request fails the tick like any failed request; nothing was imported.
    QCOMPARE(f.boxes.errors(), QStringList{QStringLiteral("Operation aborted.")});
    QCOMPARE(f.rowCount(), 0);
}

int runWaitingWindowsTest(int argc, char **argv)
{
    WaitingWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaitingWindowsTest.moc"
