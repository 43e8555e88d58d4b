/*
 * Checks that, while an AntiFreeze object exists, a blocking fetch keeps Qt's events running as it
 * waits. During the wait, timers tick, posted events and clicks are handled, and a second client
 * can fetch from inside the first one's wait. Scripted servers trickle answers at set gaps, so
 * each wait lasts long enough to count timer ticks. Other cases check the OnlyWhenIdle switch,
 * that the newest AntiFreeze decides, that Abort ends a wait and drops its connection, and that
 * deleting a client during its own wait ends the fetch as Aborted.
 */
#include "tests/net/NetTests.h"

#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/ScriptedServer.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using S = ScriptedServer;

namespace {
// Counts User events delivered to it, to show that an event posted during a wait is dispatched
// exactly once; other events go to QObject as usual.
class Counter : public QObject {
public:
    int posted = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++posted;
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

class WaitingTest : public QObject {
    Q_OBJECT
private slots:
    void slowAnswerKeepsEventsRunning();
    void twoClientsWaitAtOnce();
    void eventsAfterSlicesWithData_data();
    void eventsAfterSlicesWithData();
    void abortEndsTheWait();
    void clientDestroyedWhileWaiting();
};

void WaitingTest::slowAnswerKeepsEventsRunning()
{
    AntiFreeze antiFreeze;
    ScriptedServer server;
    // Three one-byte pieces 400 ms apart keep the fetch waiting across several 100 ms timer
    // intervals.
    server.on("/a", S::trickle(S::head(200, {{"Content-Length", "3"}}), {"a", "b", "c"}, 400));
    HttpClient client;

    int ticks = 0;
    QTimer timer;
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    Counter counter;
    QPushButton button;
    button.show();
    bool clickedWhileWaiting = false;
    // Reading Busy() inside the click handler proves the click was handled while the fetch was
    // still running, not after it returned.
    connect(&button, &QPushButton::clicked, this, [&] { clickedWhileWaiting = client.Busy(); });
    // At 200 ms, inside the wait, an event is posted and a click is made; both must be handled by
    // the wait's own event processing.
    QTimer::singleShot(200, this, [&] {
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        QTest::mouseClick(&button, Qt::LeftButton);
    });

    QCOMPARE(TextFetch(client, server.url("/a")), QByteArray("abc"));
    // Events run after each 250 ms slice that brought nothing: at least once per gap.
    QVERIFY2(ticks >= 3, qPrintable(QStringLiteral("only %1 ticks").arg(ticks)));
    QCOMPARE(counter.posted, 1);
    QVERIFY(clickedWhileWaiting);
}

void WaitingTest::twoClientsWaitAtOnce()
{
    AntiFreeze antiFreeze;
    ScriptedServer catalogue, version;
    catalogue.on("/c", S::trickle(S::head(200, {{"Content-Length", "2"}}), {"c", "1"}, 500));
    version.on("/v", S::trickle(S::head(200, {{"Content-Length", "3"}}), {"3", ".1"}, 300));
    HttpClient mainWindow, updateWindow;

    bool bothBusy = false;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        bothBusy = bothBusy || (mainWindow.Busy() && updateWindow.Busy());
    });
    timer.start();
    QByteArray nested;
    // The nested fetch starts from a timer during the main fetch's wait, so it runs inside that
    // wait, and the 50 ms timer can see both clients busy at once.
    QTimer::singleShot(100, this, [&] { nested = TextFetch(updateWindow, version.url("/v")); });

    QCOMPARE(TextFetch(mainWindow, catalogue.url("/c")), QByteArray("c1"));
    QCOMPARE(nested, QByteArray("3.1"));
    QVERIFY(bothBusy);
    QVERIFY(ticks >= 3);
    // Once both fetches have returned, neither client may still report itself busy.
    QVERIFY(!mainWindow.Busy() && !updateWindow.Busy());
}

void WaitingTest::eventsAfterSlicesWithData_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("minTicks");
    QTest::addColumn<int>("maxTicks");
    // Pieces every 50 ms for 1.5 s, so every 250 ms slice brings data; a timer every 100 ms.
    QTest::newRow("no companion: the wait blocks") << "none" << 0 << 0;
    QTest::newRow("OnlyWhenIdle on: no events while data flows") << "on" << 0 << 2;
    QTest::newRow("OnlyWhenIdle off: events after every slice") << "off" << 6 << 1000;
    // "older off" switches OnlyWhenIdle off on the first companion, then creates a second one left
    // at its default. The bounds match the "on" row, which shows the newer one's setting is used.
    QTest::newRow("the last companion created is in force") << "older off" << 0 << 2;
}

void WaitingTest::eventsAfterSlicesWithData()
{
    QFETCH(QString, mode);
    QFETCH(int, minTicks);
    QFETCH(int, maxTicks);

    // The unique_ptrs keep the companions alive for the whole fetch, and leave both empty for
    // "none".
    std::unique_ptr<AntiFreeze> older, newer;
    if (mode != QLatin1String("none")) {
        older = std::make_unique<AntiFreeze>();
        if (mode == QLatin1String("older off")) {
            older->OnlyWhenIdle = false;
            newer = std::make_unique<AntiFreeze>();
        } else {
            older->OnlyWhenIdle = mode == QLatin1String("on");
        }
    }
    // Thirty one-byte pieces 50 ms apart give about 1.5 s of steady data, which the row bounds are
    // set against.
    QList<QByteArray> pieces(30, QByteArray("x"));
    ScriptedServer server;
    server.on("/a", S::trickle(S::head(200, {{"Content-Length", "30"}}), pieces, 50));
    HttpClient client;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();

    QCOMPARE(TextFetch(client, server.url("/a")).size(), 30);
    // With events run after every slice, 1.5 s of 100 ms ticks gives six or more; the "on" and
    // "older off" rows allow at most two.
    QVERIFY2(ticks >= minTicks && ticks <= maxTicks,
             qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
}

void WaitingTest::abortEndsTheWait()
{
    AntiFreeze antiFreeze;
    ScriptedServer server;
    server.on("/slow", S::neverAnswers());
    server.on("/fast", S::text("ok"));
    HttpClient client;
    // The abort comes from a timer during a wait on an answer that never arrives, so the fetch
    // must return with the aborted text rather than hang.
    QTimer::singleShot(300, this, [&] { client.Abort(); });
    const FetchResult result = fetch(client, server.url("/slow"));
    QCOMPARE(result.error, QStringLiteral("Operation aborted."));
    QVERIFY(!client.Busy());
    // The same client must fetch normally after an abort.
    QCOMPARE(fetch(client, server.url("/fast")).body, QByteArray("ok"));
    QCOMPARE(server.lastRequest().connection, 2); // the aborted connection was dropped
}

void WaitingTest::clientDestroyedWhileWaiting()
{
    // A window closed by an event during its request must not leave the request touching
    // the freed client.
    AntiFreeze antiFreeze;
    ScriptedServer server;
    server.on("/slow", S::trickle(S::head(200, {{"Content-Length", "1"}}), {"x"}, 600));
    auto *client = new HttpClient;
    // The timer deletes the client while fetch still holds a reference to it, and nulls the
    // pointer so the check below can see that the deletion happened.
    QTimer::singleShot(200, this, [&] {
        delete client;
        client = nullptr;
    });
    const FetchResult result = fetch(*client, server.url("/slow"));
    QCOMPARE(result.kind, QStringLiteral("Aborted"));
    // client is null only because the timer ran, which proves the deletion happened during the
    // fetch, not after it.
    QVERIFY(!client);
}

int runWaitingTest(int argc, char **argv)
{
    WaitingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaitingTest.moc"
