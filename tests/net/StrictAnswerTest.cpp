// Answers the HTTP standards say to refuse, each as raw bytes on the scripted server: the
// outcome (the body, or the failure's text) and whether the next request goes out on the
// same connection. A failed answer never lets its bytes into the next one.
#include "tests/net/NetTests.h"

#include "platform/net/HttpClient.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/ScriptedServer.h"

#include <QTest>

using S = ScriptedServer;

class StrictAnswerTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

// Each row gives the raw answer, the expected body (empty on failure), the exact failure text
// (null on success) and whether the following /next request reuses the first connection.
void StrictAnswerTest::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("reused");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n";
    // Every CR or NUL inside a head or trailer line gives this one message, whether it sits in a
    // value, a folded line or the line end itself.
    const QString crOrNul = QStringLiteral("Invalid HTTP answer: CR or NUL in a header.");
    const QString noName = QStringLiteral("Invalid HTTP answer: chunk extension without a name.");

    // A valid answer with a length and no close keeps its connection; the refused rows below all
    // differ from it by losing the connection.
    QTest::newRow("keep-alive answer (for comparison)")
        << ok + "Content-Length: 2\r\n\r\nok" << QByteArray("ok") << QString() << true;
    // The bare CR must not be taken as a line end; the answer fails, and its connection is not
    // reused.
    QTest::newRow("Connection: close with a stray CR")
        << ok + "Connection: close\rX-Other: 1\r\nContent-Length: 2\r\n\r\nok" << QByteArray()
        << crOrNul << false;
    QTest::newRow("a CR before the line end")
        << ok + "Connection: keep-alive\r\r\nContent-Length: 2\r\n\r\nok" << QByteArray() << crOrNul
        << false;
    QTest::newRow("a NUL in a header value")
        << ok + "X-Value: a" + QByteArray(1, '\0') + "b\r\nContent-Length: 2\r\n\r\nok"
        << QByteArray() << crOrNul << false;
    QTest::newRow("a CR in a folded header line")
        << ok + "X-Value: a\r\n b\rc\r\nContent-Length: 2\r\n\r\nok" << QByteArray() << crOrNul
        << false;
    QTest::newRow("a CR in a trailer value")
        << chunked + "\r\n2\r\nab\r\n0\r\nX-Trailer: a\rb\r\n\r\n"
        << QByteArray() << crOrNul << false;
    QTest::newRow("a NUL in a trailer value")
        << chunked + "\r\n2\r\nab\r\n0\r\nX-Trailer: " + QByteArray(1, '\0') + "\r\n\r\n"
        << QByteArray() << crOrNul << false;
    // Folded trailer lines are accepted and the body is kept. Reuse follows the head's Connection
    // header alone, and a "close" continued inside a trailer value does not count (next row).
    QTest::newRow("a folded trailer cannot lift the head's close")
        << ok + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n2\r\nab\r\n0\r\n"
                "X-Trailer: 1\r\n x\r\n\r\n"
        << QByteArray("ab") << QString() << false;
    QTest::newRow("a folded trailer cannot add a close")
        << ok + "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n2\r\nab\r\n0\r\n"
                "X-Trailer: 1\r\n , close\r\n\r\n"
        << QByteArray("ab") << QString() << true;
    // A continuation line with no header before it to continue is refused.
    QTest::newRow("a folded line first in the trailers")
        << chunked + "\r\n2\r\nab\r\n0\r\n folded\r\n\r\n"
        << QByteArray()
        << QStringLiteral("Invalid HTTP answer: continuation line without a header.") << false;
    // After each ';' an extension needs a name. An empty extension, a bare "=x" and an empty one
    // after a valid one all fail with the same text.
    QTest::newRow("a chunk extension without a name") << chunked + "\r\n2;\r\nab\r\n0\r\n\r\n"
                                                      << QByteArray() << noName << false;
    QTest::newRow("a chunk extension of a value alone") << chunked + "\r\n2;=x\r\nab\r\n0\r\n\r\n"
                                                        << QByteArray() << noName << false;
    QTest::newRow("a second chunk extension without a name")
        << chunked + "\r\n2;a=1;\r\nab\r\n0\r\n\r\n"
        << QByteArray() << noName << false;
    // The following are all accepted: blanks around ';', names without values, a quoted value
    // holding ';' and an escaped quote, and an extension on the last chunk.
    QTest::newRow("chunk extensions with names")
        << chunked + "\r\n2 ; a=1; b ;c=\"q;\\\"x\"\r\nab\r\n0;last\r\n\r\n"
        << QByteArray("ab") << QString() << true;
    // A quote left open to the line end gives a different failure from a missing name.
    QTest::newRow("a chunk extension with an unended quote")
        << chunked + "\r\n2;a=\"x\r\nab\r\n0\r\n\r\n"
        << QByteArray() << QStringLiteral("Invalid HTTP answer: bad chunk extension.") << false;
    // An HTTP/1.0 answer still has its chunked body read, but despite keep-alive its connection is
    // not reused; with a length instead, it is reused (next row).
    QTest::newRow("HTTP/1.0 with a transfer coding: body taken, connection closed")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: "
                      "chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n")
        << QByteArray("ab") << QString() << false;
    QTest::newRow("HTTP/1.0 with a length and keep-alive (for comparison)")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nab")
        << QByteArray("ab") << QString() << true;

    // Lines of 30 000 bytes: each within the line limit, few enough for the line count.
    auto headOf = [&](int lines) {
        // Each filler line adds a little over 30 000 bytes. So 33 lines make about 990 000 bytes
        // and 40 lines about 1 200 000, and the head size limit falls between the two.
        QByteArray head = ok;
        for (int i = 0; i < lines; ++i)
            head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(30000, 'f') + "\r\n";
        return head + "Content-Length: 2\r\n\r\nok";
    };
    QTest::newRow("a head of 990 000 bytes") << headOf(33) << QByteArray("ok") << QString() << true;
    QTest::newRow("a head of 1 200 000 bytes")
        << headOf(40) << QByteArray() << QStringLiteral("Invalid HTTP answer: head too large.")
        << false;
}

void StrictAnswerTest::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(bool, reused);

    ScriptedServer server;
    // The answer goes out as raw bytes, so malformed heads reach the client unchanged; /next gets
    // a well-formed text answer.
    server.on("/answer", {S::send(answer)});
    server.on("/next", S::text("next"));
    HttpClient client;
    // fetch catches the failure, so a refused answer becomes an error string compared below
    // instead of ending the test.
    const FetchResult result = fetch(client, server.url("/answer"));
    QCOMPARE(result.error, error);
    QCOMPARE(result.body, body);

    // The second request must succeed in every row, so a failed answer's leftover bytes must not
    // be read as the start of this answer.
    const FetchResult next = fetch(client, server.url("/next"));
    QCOMPARE(next.error, QString());
    QCOMPARE(next.body, QByteArray("next"));
    // Connection 1 means /next went out on the first connection; 2 means the client opened a new
    // one.
    QCOMPARE(server.lastRequest().connection, reused ? 1 : 2);
}

int runStrictAnswerTest(int argc, char **argv)
{
    StrictAnswerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StrictAnswerTest.moc"
