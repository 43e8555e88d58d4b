/*
 * Tests HttpClient at the connection level against ScriptedServer. It covers cookies kept per
 * client and per path, reuse of a kept-alive connection, reconnection after the server closes or
 * when another port is asked for, the text of a refused connection, rejection of a nested request
 * on a busy client, and the request targets that PublisherServers builds from Settings. One
 * lower-level test drives TcpConnection directly to show that data already handed out by receive
 * is not changed by later reads. runConnectionTest runs the class through QTest::qExec.
 */
#include "tests/net/NetTests.h"

#include "main/sync/PublisherServers.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TcpConnection.h"
#include "platform/text/Gbk.h"
#include "settings/Settings.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/ScriptedServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using S = ScriptedServer;

class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void cookiesGoBackToTheirClientOnly();
    void keptConnectionIsReused();
    void bytesTakenEarlierSurviveTheNextRead();
    void connectionReopened_data();
    void connectionReopened();
    void anotherPortReconnects();
    void refusedConnection();
    void secondRequestOnABusyClientFails();
    void publisherRequests();
};

void ConnectionTest::cookiesGoBackToTheirClientOnly()
{
    ScriptedServer server;
    // The first answer sets two cookies: one without a path and one limited to /admin.
    server.on("/admin/VRL_BhToDown.asp?bh=7", S::answer(200,
                                                        {{"Set-Cookie", "ASPSESSIONID=abc"},
                                                         {"Set-Cookie", "narrow=1; path=/admin"}},
                                                        "a.doc"));
    server.on("/Upload/a.doc", S::text("file"));
    server.on("/admin/other.asp", S::text("x"));
    HttpClient download, other;

    QCOMPARE(TextFetch(download, server.url("/admin/VRL_BhToDown.asp?bh=7")), QByteArray("a.doc"));
    // The first request goes out with no Cookie header because this client has not yet received
    // any answer.
    QCOMPARE(server.lastRequest().header("Cookie"), QByteArray());
    QCOMPARE(TextFetch(download, server.url("/Upload/a.doc")), QByteArray("file"));
    // "narrow" belongs to /admin only; the cookie set without a path to the whole host.
    QCOMPARE(server.lastRequest().header("Cookie"), QByteArray("ASPSESSIONID=abc"));
    // Checking the end of the raw request shows that Cookie is the last header line, directly
    // before the blank line.
    QVERIFY(server.lastRequest().raw.endsWith("Cookie: ASPSESSIONID=abc\r\n\r\n"));
    TextFetch(download, server.url("/admin/other.asp"));
    // The cookie with the longer path goes first.
    QCOMPARE(server.lastRequest().header("Cookie"), QByteArray("narrow=1; ASPSESSIONID=abc"));

    // A second HttpClient keeps its own cookies, so its request must carry none of the cookies set
    // for download.
    QCOMPARE(TextFetch(other, server.url("/Upload/a.doc")), QByteArray("file"));
    QVERIFY2(!server.lastRequest().raw.contains("Cookie:"), "another client sent the cookie");
}

void ConnectionTest::keptConnectionIsReused()
{
    ScriptedServer server;
    server.on("/a", S::text("1"));
    server.on("/b", S::chunked({"2"}));
    HttpClient client;
    TextFetch(client, server.url("/a"));
    TextFetch(client, server.url("/b"));
    TextFetch(client, server.url("/a"));
    // Three requests, one of them chunked, share one connection, so the client must find the end
    // of each body without waiting for a close.
    QCOMPARE(server.connectionCount(), 1);
    // Connections are numbered from 1 in the order the server accepted them.
    for (const auto &request : server.requests())
        QCOMPARE(request.connection, 1);
}

void ConnectionTest::bytesTakenEarlierSurviveTheNextRead()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    TcpConnection connection;
    // The Pacing values given to open are a wait function that returns -1 and a callback that does
    // nothing.
    const TcpConnection::Pacing wholeWait{[] { return -1; }, [] {}};
    connection.open("127.0.0.1", listener.serverPort(), 5000, wholeWait);
    QVERIFY(listener.waitForNewConnection(5000));
    QTcpSocket *peer = listener.nextPendingConnection();
    // sendAndTake writes bytes from the peer and then receives until the collected data ends with
    // them, stopping early on an empty receive. Its result can therefore begin with older bytes
    // that were still unread.
    auto sendAndTake = [&](const QByteArray &bytes) {
        peer->write(bytes);
        peer->waitForBytesWritten(5000);
        QByteArray taken;
        while (!taken.endsWith(bytes)) {
            const TcpConnection::Received received = connection.receive(5000);
            if (received.data.isEmpty())
                break;
            taken += received.data;
        }
        return taken;
    };
    // Every read goes through one buffer of the connection; what an earlier read handed
    // over must not change under its holder.
    const TcpConnection::Received first = connection.receive(0);
    const QByteArray one = sendAndTake(QByteArray(3000, 'a'));
    peer->write(QByteArray(5000, 'b'));
    peer->waitForBytesWritten(5000);
    // held may take only part of the 5000 'b' bytes; the rest are picked up by the next
    // sendAndTake.
    const TcpConnection::Received held = connection.receive(5000);
    const QByteArray two = sendAndTake(QByteArray(7000, 'c'));
    QVERIFY(first.data.isEmpty());
    QCOMPARE(one, QByteArray(3000, 'a'));
    QVERIFY(!held.data.isEmpty());
    QCOMPARE(held.data, QByteArray(held.data.size(), 'b'));
    // two starts with 'b' when 'b' bytes were left over from held, and with 'c' otherwise.
    QVERIFY(two.startsWith('b') || two.startsWith('c'));
    QVERIFY(two.endsWith(QByteArray(7000, 'c')));
}

void ConnectionTest::connectionReopened_data()
{
    QTest::addColumn<ScriptedServer::Script>("first");
    // Each row ends the first connection in a different way: a Connection: close header, a later
    // close by the server, a body that runs until the close, or an error answer that closes.
    QTest::newRow("answer says close") << S::answer(200, {{"Connection", "close"}}, "1");
    QTest::newRow("server closes after a kept-alive answer") << S::Script{
        S::send(S::head(200, {{"Content-Length", "1"}}) + "1"), S::pause(100), S::close()};
    QTest::newRow("body until the close") << S::untilClose("1");
    QTest::newRow("failing answer that closes") << S::answer(404, {{"Connection", "close"}}, "");
}

void ConnectionTest::connectionReopened()
{
    QFETCH(ScriptedServer::Script, first);
    ScriptedServer server;
    server.on("/first", first);
    server.on("/second", S::text("2"));
    HttpClient client;
    fetch(client, server.url("/first"));
    QTest::qWait(300); // let a late close arrive
    const FetchResult second = fetch(client, server.url("/second"));
    QCOMPARE(second.error, QString());
    QCOMPARE(second.body, QByteArray("2"));
    // A connection number of 2 shows that the client opened a new connection instead of writing to
    // the closed one.
    QCOMPARE(server.lastRequest().connection, 2);
}

void ConnectionTest::anotherPortReconnects()
{
    ScriptedServer version, catalogue;
    version.on("/Zelvano.asp", S::text("3.1"));
    catalogue.otherwise(S::text("0"));
    HttpClient client;
    TextFetch(client, version.url("/Zelvano.asp"));
    TextFetch(client, catalogue.url("/admin/VRL_UpCount1.asp?id=5"));
    TextFetch(client, version.url("/Zelvano.asp"));
    // Switching to the catalogue port drops the first connection, so the third request opens a
    // second connection to version.
    QCOMPARE(version.connectionCount(), 2);
    QCOMPARE(catalogue.connectionCount(), 1);
    QCOMPARE(version.lastRequest().connection, 2);
}

void ConnectionTest::refusedConnection()
{
    // The port comes from a listener that is closed again at the end of the block, so nothing
    // listens on it when the client connects.
    quint16 port;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    HttpClient client;
    const FetchResult result =
        fetch(client, "http://127.0.0.1:" + QByteArray::number(port) + "/Zelvano.asp");
    QCOMPARE(result.error, QStringLiteral("Socket Error # 111\r\nConnection refused."));
    QCOMPARE(result.kind, QStringLiteral("SocketError"));
}

void ConnectionTest::secondRequestOnABusyClientFails()
{
    AntiFreeze antiFreeze;
    ScriptedServer server;
    server.on("/slow", S::trickle(S::head(200, {{"Content-Length", "2"}}), {"o", "k"}, 300));
    HttpClient client;
    FetchResult nested;
    bool busySeen = false;
    // The timer fires 100 ms into the outer fetch, while the trickled answer is still paused, so
    // the lambda runs in the middle of that request.
    QTimer::singleShot(100, this, [&] {
        busySeen = client.Busy();
        nested = fetch(client, server.url("/slow"));
    });
    QCOMPARE(TextFetch(client, server.url("/slow")), QByteArray("ok"));
    QVERIFY(busySeen);
    QCOMPARE(nested.kind, QStringLiteral("ClientBusy"));
    // Only one request reaches the server, so the nested fetch failed as ClientBusy before sending
    // anything.
    QCOMPARE(server.requestCount(), 1);
}

void ConnectionTest::publisherRequests()
{
    ScriptedServer catalogue, version;
    catalogue.otherwise(S::text("x"));
    version.otherwise(S::text("3.1"));
    Settings &settings = Settings::instance();
    // The settings are copied here and restored after the fetches, before any comparison, so the
    // changed server addresses do not reach later tests.
    const Settings saved = settings;
    settings.catalogueServer = catalogue.address();
    settings.versionServer = version.address();

    HttpClient client;
    // The expected target holds the GBK bytes of the paper number as they are.
    const QByteArray number = Gbk::encode(QStringLiteral(u"试卷7"));
    TextFetch(client, PublisherServers::NewPapersUrl(QStringLiteral(u"试卷7")));
    TextFetch(client, PublisherServers::NewPaperCheckUrl(QStringLiteral("12")));
    TextFetch(client, PublisherServers::PaperFilePathUrl(QStringLiteral("12")));
    // The expected target "/Upload/2024/a b.doc" shows the backslash turned into a slash and the
    // space left as it is.
    TextFetch(client, PublisherServers::PaperFileUrl("2024\\a b.doc"));
    TextFetch(client, PublisherServers::VersionTextUrl());
    TextFetch(client, PublisherServers::NewExecutableUrl());
    settings = saved;

    QList<QByteArray> targets;
    for (const auto &request : catalogue.requests())
        targets << request.target;
    // The first four builders go to the catalogue server and the last two go to the version
    // server, in call order.
    QCOMPARE(targets, (QList<QByteArray>{"/admin/VRL_UpCount.asp?id=" + number,
                                         "/admin/VRL_UpCount1.asp?id=12",
                                         "/admin/VRL_BhToDown.asp?bh=12", "/Upload/2024/a b.doc"}));
    targets.clear();
    for (const auto &request : version.requests())
        targets << request.target;
    QCOMPARE(targets, (QList<QByteArray>{"/Zelvano.asp", "/orvani/down/pro/Zelvano.t"}));
}

int runConnectionTest(int argc, char **argv)
{
    ConnectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ConnectionTest.moc"
