/*
 * Checks the exact bytes the client sends for a GET. Each data row fetches a path from a scripted
 * server that answers "ok". The one recorded raw request must then equal a fixed head, with the
 * path rewritten to the row's target. Other cases call RequestBuilder directly. One checks that
 * the Host header leaves out port 80 and that a cookie string becomes the last header. The other
 * checks that malformed URLs make parseUrl throw a PlatformError of kind InvalidUrl.
 */
#include "tests/net/NetTests.h"

#include "platform/core/Error.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RequestBuilder.h"
#include "platform/text/Gbk.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/ScriptedServer.h"

#include <QTest>

class RequestBytesTest : public QObject {
    Q_OBJECT
private slots:
    void bytesOnTheWire_data();
    void bytesOnTheWire();
    void hostHeaderLeavesOutPort80();
    void refusedUrls_data();
    void refusedUrls();
};

void RequestBytesTest::bytesOnTheWire_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("target");

    // GBK bytes and blanks go out unencoded. A backslash becomes '/' only when it is not the
    // second byte of a double-byte character, so the joy row keeps its bytes and the middle row
    // converts the backslash that follows the character.
    const QByteArray exam = Gbk::encode(QStringLiteral(u"试卷 1"));
    const QByteArray joy = Gbk::encode(QStringLiteral(u"乗")); // its second byte is a backslash
    const QByteArray middle = Gbk::encode(QStringLiteral(u"中"));
    QTest::newRow("plain") << QByteArray("/Zelvano.asp") << QByteArray("/Zelvano.asp");
    QTest::newRow("GBK text and a blank, not encoded")
        << "/admin/VRL_BhToDown.asp?bh=" + exam << "/admin/VRL_BhToDown.asp?bh=" + exam;
    QTest::newRow("backslash outside a character")
        << QByteArray("/Upload/a\\b.doc") << QByteArray("/Upload/a/b.doc");
    QTest::newRow("backslash as second byte of a character") << "/Upload/" + joy + ".doc"
                                                             << "/Upload/" + joy + ".doc";
    QTest::newRow("backslash after a double-byte character") << "/Upload/" + middle + "\\x.doc"
                                                             << "/Upload/" + middle + "/x.doc";
    // A '#' in the last path segment cuts the target there, and anything after it is dropped,
    // including a query.
    QTest::newRow("hash in the last segment")
        << QByteArray("/Upload/a#b.doc") << QByteArray("/Upload/a");
    QTest::newRow("hash in the last segment drops the query")
        << QByteArray("/dir/a#b?x=1") << QByteArray("/dir/a");
    QTest::newRow("hash in the query") << QByteArray("/admin/VRL_UpCount.asp?id=5#top")
                                       << QByteArray("/admin/VRL_UpCount.asp?id=5");
    QTest::newRow("hash in an earlier segment stays")
        << QByteArray("/a#b/c.doc") << QByteArray("/a#b/c.doc");
    // The row's name holds that the query begins at the first '=', so '#d' lies in the query and
    // is cut, although a '/' follows that '='.
    QTest::newRow("query begins at the first equals sign")
        << QByteArray("/p/a=b/c#d") << QByteArray("/p/a=b/c");
}

void RequestBytesTest::bytesOnTheWire()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, target);
    ScriptedServer server;
    server.otherwise(ScriptedServer::text("ok"));
    HttpClient client;
    // Exactly one request must reach the server before its raw bytes are compared.
    QCOMPARE(TextFetch(client, server.url(path)), QByteArray("ok"));

    QCOMPARE(server.requestCount(), 1);
    // The head is compared byte for byte, so any change to header order, the Content-Type line or
    // the fixed User-Agent fails every row.
    const QByteArray expected = "GET " + target +
                                " HTTP/1.1\r\n"
                                "Content-Type: text/html\r\n"
                                "Host: " +
                                server.address() +
                                "\r\n"
                                "Accept: text/html, */*\r\n"
                                "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                "\r\n";
    QCOMPARE(server.lastRequest().raw, expected);
}

void RequestBytesTest::hostHeaderLeavesOutPort80()
{
    // A URL with no port defaults to 80, and the Host header then carries the bare host with its
    // letter case kept.
    const auto target = RequestBuilder::parseUrl("http://Catalogue.example/x.asp?id=1");
    QCOMPARE(target.port, quint16(80));
    const QByteArray bytes = RequestBuilder::requestBytes(target, "a=1");
    QVERIFY(bytes.contains("\r\nHost: Catalogue.example\r\nAccept: "));
    // The second argument to requestBytes becomes a Cookie header, placed last, right before the
    // blank line that ends the head.
    QVERIFY(bytes.endsWith("\r\nCookie: a=1\r\n\r\n"));
}

void RequestBytesTest::refusedUrls_data()
{
    QTest::addColumn<QByteArray>("url");
    // An answer that is appended to a path must not be able to add request lines.
    QTest::newRow("line break from an answered path")
        << QByteArray("http://h/Upload/x HTTP/1.1\r\nHost: other\r\n\r\nGET /y");
    QTest::newRow("NUL byte") << QByteArray("http://h/a\0b", 12);
    QTest::newRow("another scheme") << QByteArray("ftp://h/a");
    QTest::newRow("port out of range") << QByteArray("http://h:65536/a");
    QTest::newRow("empty host") << QByteArray("http://:80/a");
}

void RequestBytesTest::refusedUrls()
{
    QFETCH(QByteArray, url);
    try {
        RequestBuilder::parseUrl(url);
        // This line is reached only if parseUrl returned; an exception of any type other than
        // PlatformError is not caught here.
        QFAIL("accepted");
    } catch (const PlatformError &e) {
        QCOMPARE(e.kind(), QStringLiteral("InvalidUrl"));
    }
}

int runRequestBytesTest(int argc, char **argv)
{
    RequestBytesTest test;
    // qExec returns the number of failed test functions, which main adds up.
    return QTest::qExec(&test, argc, argv);
}

#include "RequestBytesTest.moc"
