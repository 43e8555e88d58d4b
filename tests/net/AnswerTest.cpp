/*
 * Runs HttpClient against a ScriptedServer that plays back scripted answers, and checks for each
 * script the error text, the body bytes and the progress events that ProgressLog records.
 * answers_data builds one table of rows and adds it twice, once plain and once with an AntiFreeze
 * alive. answers fetches "/a", compares the result, then fetches "/b" on the same client to show
 * it can still be used and is not left busy. A separate test checks that an error answer whose
 * body stalls ends in "Read Timeout" after about two seconds, and runAnswerTest hands the whole
 * class to QTest::qExec.
 */
#include "tests/net/NetTests.h"

#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/ScriptedServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>

using S = ScriptedServer;

class AnswerTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void failingAnswerBodyWaitsTwoSeconds();
};

void AnswerTest::answers_data()
{
    QTest::addColumn<ScriptedServer::Script>("script");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("companion");

    // Row holds every column except companion, which the loop below adds.
    struct Row {
        const char *name;
        S::Script script;
        QByteArray body;
        QStringList progress;
        QString error;
    };
    // In the trickled rows progress is reported per 32768-byte piece: 32768, 65536 and 98304, then
    // the last 1696 bytes reach 100000. With 1000 bytes sent along with the head, the counts
    // become 1000, 33768, 66536, 99304 and 100000.
    const QByteArray big = patternBody(100000);
    const QList<Row> rows = {
        {"content length", S::text("3.1\r\n"), "3.1\r\n", {"begin 5", "work 5"}, {}},
        {"content length 0", S::text(""), "", {}, {}},
        {"204 without a body", {S::send(S::head(204))}, "", {}, {}},
        {"chunked, three chunks",
         S::chunked({"abc", "defg", "hijkl"}),
         "abcdefghijkl",
         {"begin 3", "work 3", "begin 4", "work 4", "begin 5", "work 5"},
         {}},
        {"until close, with the head",
         S::untilClose("abcdef"),
         "abcdef",
         {"begin 0", "work 6"},
         {}},
        {"until close, after the head: last short piece unreported",
         {S::send(S::head(200)), S::pause(100), S::send("abcdef"), S::close()},
         "abcdef",
         {"begin 0"},
         {}},
        {"large body after the head, in 32768-byte pieces",
         S::trickle(S::head(200, {{"Content-Length", "100000"}}), {big}, 100),
         big,
         {"begin 100000", "work 32768", "work 65536", "work 98304", "work 100000"},
         {}},
        {"large body, a part with the head",
         S::trickle(S::head(200, {{"Content-Length", "100000"}}) + big.left(1000), {big.mid(1000)},
                    100),
         big,
         {"begin 100000", "work 1000", "work 33768", "work 66536", "work 99304", "work 100000"},
         {}},
        {"100 Continue, then 200",
         {S::send(S::head(100)), S::pause(50),
          S::send(S::head(200, {{"Content-Length", "2"}}) + "ok")},
         "ok",
         {"begin 2", "work 2"},
         {}},
        {"404 fails with its status line; its body is read",
         S::answer(404, {}, "nope"),
         "",
         {"begin 4", "work 4"},
         "HTTP/1.1 404 Not Found"},
        {"302 with Location is not followed",
         S::answer(302, {{"Location", "http://127.0.0.1:1/elsewhere"}}, ""),
         "",
         {},
         "HTTP/1.1 302 Found"},
        {"200 with Location fails",
         S::answer(200, {{"Location", "/x"}}, "ab"),
         "",
         {"begin 2", "work 2"},
         "HTTP/1.1 200 OK"},
        {"short body: the caller gets the failure, not the bytes",
         {S::send(S::head(200, {{"Content-Length", "10000"}}) + big.left(6000)), S::close()},
         "",
         {"begin 10000", "work 6000"},
         "Connection Closed Gracefully."},
        {"chunked body cut",
         {S::send(S::head(200, {{"Transfer-Encoding", "chunked"}}) + "5\r\nabc"), S::close()},
         "",
         {"begin 5", "work 3"},
         "Connection Closed Gracefully."},
        {"closed before any answer", {S::close()}, "", {}, "Connection Closed Gracefully."},
        {"reset during the body",
         {S::send(S::head(200, {{"Content-Length", "10"}})), S::pause(100), S::reset()},
         "",
         {"begin 10"},
         "Socket Error # 104\r\nConnection reset by peer."},
    };
    // The outer loop adds every row twice; the second copy gets the " (events running)" suffix and
    // runs with an AntiFreeze alive.
    for (bool companion : {false, true})
        for (const Row &row : rows)
            QTest::addRow("%s%s", row.name, companion ? " (events running)" : "")
                << row.script << row.body << row.progress << row.error << companion;
}

void AnswerTest::answers()
{
    QFETCH(ScriptedServer::Script, script);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, progress);
    QFETCH(QString, error);
    QFETCH(bool, companion);

    // The AntiFreeze exists only in companion rows and is destroyed when the test function
    // returns; otherwise the pointer holds null.
    std::unique_ptr<AntiFreeze> antiFreeze(companion ? new AntiFreeze : nullptr);
    ScriptedServer server;
    server.on("/a", script);
    HttpClient client;
    ProgressLog log(client);
    const FetchResult result = fetch(client, server.url("/a"));
    QCOMPARE(result.error, error);
    // Comparing sizes first makes a length mismatch readable before the full byte comparison,
    // which matters for the 100000-byte body.
    QCOMPARE(result.body.size(), body.size());
    QCOMPARE(result.body, body);
    // Events read "begin N", where N is the announced length, or 0 when the body runs until the
    // close, and "work N", where N is the cumulative byte count.
    QCOMPARE(log.events, progress);

    // The client stays usable after any of these.
    server.on("/b", S::text("again"));
    // Reusing the same client after a failure, a reset or a close checks that no state from the
    // first request is left behind.
    QCOMPARE(fetch(client, server.url("/b")).body, QByteArray("again"));
    QVERIFY(!client.Busy());
}

void AnswerTest::failingAnswerBodyWaitsTwoSeconds()
{
    ScriptedServer server;
    // The head promises 100 bytes but only the 7 bytes of "partial" arrive before the server
    // hangs, which gives the events "begin 100" and "work 7".
    server.on("/a", {S::send(S::head(500, {{"Content-Length", "100"}}) + "partial"), S::hang()});
    HttpClient client;
    ProgressLog log(client);
    QElapsedTimer waited;
    waited.start();
    const FetchResult result = fetch(client, server.url("/a"));
    // The time is measured around the whole fetch, so connecting and reading the head are included
    // in ms.
    const qint64 ms = waited.elapsed();
    QCOMPARE(result.error, QStringLiteral("Read Timeout"));
    QCOMPARE(log.events, (QStringList{"begin 100", "work 7"}));
    // Two seconds after the last piece; the upper end only keeps a busy machine green.
    QVERIFY2(ms >= 1900 && ms < 15000, qPrintable(QStringLiteral("waited %1 ms").arg(ms)));
}

int runAnswerTest(int argc, char **argv)
{
    AnswerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AnswerTest.moc"
