// The HTTP client against answers no honest server sends: each ends in a clear failure (or,
// for a length beside a transfer coding, the coding's body on a connection not reused),
// the client stays usable for the next request, and memory grows by what arrived, not by
// what was announced.
#include "platform/core/Error.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "tests/hostile/HostileTests.h"
#include "tests/hostile/Rss.h"
#include "tests/support/ScriptedServer.h"

#include <QTest>

// Registering Script as a metatype lets addColumn and QFETCH carry whole server scripts as test
// data.
Q_DECLARE_METATYPE(ScriptedServer::Script)

namespace {
using Server = ScriptedServer;

// An empty error means Get returned without throwing; body holds whatever Get wrote into it.
struct Outcome {
    QByteArray body;
    QString error;
};

// Only PlatformError is caught. Any other exception leaves this helper and fails the test.
Outcome fetch(HttpClient &client, const QByteArray &url)
{
    Outcome out;
    try {
        client.Get(url, out.body);
    } catch (const PlatformError &e) {
        out.error = e.message();
    }
    return out;
}

// Builds a complete head with a blank line after the headers; each header passed in must end in
// CRLF. For example, ok("Content-Length: 3\r\n") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 3\r\n\r\n".
QByteArray ok(const QByteArray &headers)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n";
}
} // namespace

class HostileAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void lengthBesideTransferCodingIsNotReused();
    void twoGibibytesAnnouncedTenSent();
};

// Each row pairs a script for /hostile with the exact error expected. Most scripts end in hang(),
// so the client must reject the answer from the bytes it already has, not because the connection
// closed.
void HostileAnswersTest::answers_data()
{
    QTest::addColumn<Server::Script>("script");
    QTest::addColumn<QString>("error");

    const QString lineTooLong = QStringLiteral("Invalid HTTP answer: header line too long.");
    const QString badLength = QStringLiteral("Invalid HTTP answer: bad Content-Length.");
    // The server sends 200 KiB with no line end and then stays silent, so the line-length limit
    // must lie below that.
    QTest::newRow("a header line that never ends")
        << Server::Script{Server::send("HTTP/1.1 200 OK\r\nX-Endless: " +
                                       QByteArray(200 * 1024, 'a')),
                          Server::hang()}
        << lineTooLong;
    QTest::newRow("a status line that never ends")
        << Server::Script{Server::send("HTTP/1.1 200 " + QByteArray(200 * 1024, 'b')),
                          Server::hang()}
        << lineTooLong;
    QByteArray tenThousand = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 10'000; ++i)
        tenThousand += "X-Header-" + QByteArray::number(i) + ": value\r\n";
    QTest::newRow("ten thousand headers")
        << Server::Script{Server::send(tenThousand), Server::hang()}
        << QStringLiteral("Invalid HTTP answer: too many header lines.");
    // There are 40 lines of about 60 000 bytes each, about 2.4 MB in all. Each line is short
    // enough to avoid the line error, so the head-size limit is what must trip.
    QByteArray endlessHead = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 40; ++i)
        endlessHead += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(60000, 'f') + "\r\n";
    QTest::newRow("headers of 60 000 bytes that never end")
        << Server::Script{Server::send(endlessHead), Server::hang()}
        << QStringLiteral("Invalid HTTP answer: head too large.");
    // Twenty hex digits are 80 bits, beyond any 64-bit size.
    QTest::newRow("chunk size ffffffffffffffffffff")
        << Server::Script{Server::send(ok("Transfer-Encoding: chunked\r\n") +
                                       "ffffffffffffffffffff\r\n" + QByteArray(100, 'c')),
                          Server::hang()}
        << QStringLiteral("Invalid HTTP answer: chunk size too large.");
    QTest::newRow("negative Content-Length")
        << Server::Script{Server::send(ok("Content-Length: -10\r\n") + "0123456789"),
                          Server::hang()}
        << badLength;
    QTest::newRow("non-numeric Content-Length")
        << Server::Script{Server::send(ok("Content-Length: ten\r\n") + "0123456789"),
                          Server::hang()}
        << badLength;
    // A hex prefix is refused as malformed rather than read as 16.
    QTest::newRow("Content-Length in hex")
        << Server::Script{Server::send(ok("Content-Length: 0x10\r\n")), Server::hang()}
        << badLength;
    // Twenty digits exceed the 19-digit range of a signed 64-bit value. This gives its own error,
    // distinct from a malformed length.
    QTest::newRow("Content-Length of twenty nines")
        << Server::Script{Server::send(ok("Content-Length: 99999999999999999999\r\n")),
                          Server::hang()}
        << QStringLiteral("Invalid HTTP answer: Content-Length too large.");
    // The lengths are refused even though the 3-byte body fits the first of them.
    QTest::newRow("two different Content-Lengths")
        << Server::Script{Server::send(ok("Content-Length: 3\r\nContent-Length: 30\r\n") + "abc"),
                          Server::hang()}
        << QStringLiteral("Invalid HTTP answer: conflicting Content-Length.");
    // The chunk size says 2, but 6 bytes come before the CRLF.
    QTest::newRow("chunk data longer than its size, then silence")
        << Server::Script{Server::send(ok("Transfer-Encoding: chunked\r\n") + "2\r\nabcdef\r\n"),
                          Server::hang()}
        << QStringLiteral("Invalid HTTP answer: chunk data longer than its size.");
    // The chunk size hex 10 announces 16 bytes; only 3 arrive before the close.
    QTest::newRow("close inside a chunk")
        << Server::Script{Server::send(ok("Transfer-Encoding: chunked\r\n") + "10\r\nabc"),
                          Server::close()}
        << QStringLiteral("Connection Closed Gracefully.");
    QTest::newRow("close inside the head")
        << Server::Script{Server::send("HTTP/1.1 200 OK\r\nContent-Le"), Server::close()}
        << QStringLiteral("Connection Closed Gracefully.");
    // The explicit length 5 keeps the leading NUL and the bytes after it in the array.
    QTest::newRow("binary noise") << Server::Script{Server::send(QByteArray("\0\xff\x01\r\n", 5)),
                                                    Server::hang()}
                                  << QStringLiteral("Invalid HTTP answer: bad status line.");
}

// After each hostile answer, a good request must still succeed, and no partial body may be handed
// back. The server must count a second connection, which shows the hostile connection was dropped
// rather than reused.
void HostileAnswersTest::answers()
{
    QFETCH(Server::Script, script);
    QFETCH(QString, error);
    Server server;
    server.on("/hostile", script);
    server.on("/good", Server::text("fine"));
    AntiFreeze companion;
    HttpClient client;

    const Outcome hostile = fetch(client, server.url("/hostile"));
    QCOMPARE(hostile.error, error);
    QVERIFY(hostile.body.isEmpty());
    QVERIFY(!client.Busy());
    // The client stays usable: the next request goes out on a fresh connection.
    const Outcome next = fetch(client, server.url("/good"));
    QCOMPARE(next.error, QString());
    QCOMPARE(next.body, QByteArray("fine"));
    QCOMPARE(server.lastRequest().connection, 2);
}

void HostileAnswersTest::lengthBesideTransferCodingIsNotReused()
{
    // The transfer coding frames the body; the length beside it is ignored, and since the
    // two disagree about where the answer ends, the connection is not trusted again: bytes
    // a server might hide behind the shorter framing never count as the next answer.
    Server server;
    server.on("/both", Server::Script{
                           Server::send(ok("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n") +
                                        "5\r\nabcde\r\n0\r\n\r\n")});
    server.on("/next", Server::text("second"));
    AntiFreeze companion;
    HttpClient client;
    const Outcome first = fetch(client, server.url("/both"));
    QCOMPARE(first.error, QString());
    // Five bytes come from the chunk, not the 3 that Content-Length announced.
    QCOMPARE(first.body, QByteArray("abcde"));
    const Outcome second = fetch(client, server.url("/next"));
    QCOMPARE(second.body, QByteArray("second"));
    QCOMPARE(server.lastRequest().connection, 2);
}

// The announced 2147483648 bytes are 2^31, one past the largest 32-bit signed value. Only ten
// bytes follow, after a 300 ms pause, before the close.
void HostileAnswersTest::twoGibibytesAnnouncedTenSent()
{
    Server server;
    server.on("/huge",
              Server::Script{Server::send(ok("Content-Length: 2147483648\r\n")), Server::pause(300),
                             Server::send("0123456789"), Server::close()});
    AntiFreeze companion;
    HttpClient client;
    QList<qint64> begins, counts;
    client.OnWorkBegin = [&](qint64 n) { begins << n; };
    client.OnWork = [&](qint64 n) { counts << n; };
    const qint64 before = Rss::current();
    const qint64 peakBefore = Rss::peak();

    const Outcome out = fetch(client, server.url("/huge"));

    QCOMPARE(out.error, QStringLiteral("Connection Closed Gracefully."));
    QVERIFY(out.body.isEmpty());
    // The announced total reaches OnWorkBegin unchanged, as a 64-bit value.
    QCOMPARE(begins, QList<qint64>{2147483648LL});
    QVERIFY(counts.isEmpty()); // ten bytes make no whole piece
    // The 32 MiB bound is far below the 2 GiB announced, so reserving memory by the announced
    // length would exceed it.
    constexpr qint64 Bound = 32 * 1024 * 1024;
    QVERIFY2(Rss::current() - before < Bound,
             qPrintable(QStringLiteral("resident grew by %1 bytes").arg(Rss::current() - before)));
    // Peak is checked as well, since memory taken and released during the transfer would not show
    // in the current size.
    QVERIFY2(Rss::peak() - peakBefore < Bound,
             qPrintable(QStringLiteral("peak grew by %1 bytes").arg(Rss::peak() - peakBefore)));
}

int runHostileAnswersTest(int argc, char **argv)
{
    HostileAnswersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HostileAnswersTest.moc"
