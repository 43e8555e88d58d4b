// Cookies on the wire: one client asks several hosts (test names the client's resolver maps
// to the scripted server on 127.0.0.1, and the addresses 127.0.0.1 and 127.0.0.2), the
// answers set cookies, and each request must carry exactly the Cookie header the rules
// give: the host's own cookies and those of a shared Domain, the paths they apply to,
// longer paths first and then older ones, nothing expired, nothing from another site.
#include "tests/net/NetTests.h"

#include "platform/net/CookieJar.h"
#include "platform/net/HttpClient.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/ScriptedServer.h"

#include <QTest>

using S = ScriptedServer;

namespace {
// One request: the host and path it goes to, the Set-Cookie lines of its answer, and the
// Cookie header it must carry (empty: none).
struct Exchange {
    // Both the URL and the expected Host header use this name, while the resolver sends every name
    // to 127.0.0.1.
    QByteArray host;
    QByteArray path;
    QList<QByteArray> setCookies;
    // The Cookie line is built from the cookies of earlier answers only; this exchange's own
    // setCookies affect later requests.
    QByteArray cookie;
};
using Exchanges = QList<Exchange>;

// Catalogue and Version share the domain zelvano.test, which the Domain rows use to tell sharing
// apart from planting.
const QByteArray Catalogue = "catalogue.zelvano.test";
const QByteArray Version = "version.zelvano.test";

// "name=value" cookies `first`..`last` of a prefix, as Set-Cookie lines.
QList<QByteArray> many(const QByteArray &prefix, int first, int last, qsizetype valueSize = 1)
{
    // For example, many("a", 1, 3) gives "a1=v", "a2=v" and "a3=v". With a valueSize of 3000, each
    // value is 3000 'v' bytes.
    QList<QByteArray> lines;
    for (int i = first; i <= last; ++i)
        lines << prefix + QByteArray::number(i) + '=' + QByteArray(valueSize, 'v');
    return lines;
}

QByteArray joined(const QList<QByteArray> &lines)
{
    // The result has the form of a Cookie header, for example "a1=v; a2=v".
    return lines.join("; ");
}
} // namespace

// Registering the type lets Exchanges serve as a QTest data column.
Q_DECLARE_METATYPE(Exchanges)

class CookieTest : public QObject {
    Q_OBJECT
private slots:
    void exchanges_data();
    void exchanges();
    void manyLargeCookiesStayBounded();
    void jarKeepsThreeThousandDroppingTheOldest();
};

void CookieTest::exchanges_data()
{
    QTest::addColumn<Exchanges>("exchanges");
    const QByteArray path3 = "/admin/VRL_BhToDown.asp?bh=7";
    const QByteArray path4 = "/Upload/2024/a.doc";

    // The first exchange expects no Cookie header, since the jar is empty when its request is
    // sent.
    QTest::newRow("set without a Path: goes with request 4 to /Upload") << Exchanges{
        {Catalogue, path3, {"ASPSESSIONID=abc"}, ""}, {Catalogue, path4, {}, "ASPSESSIONID=abc"}};
    QTest::newRow("a Path keeps the cookie to its paths")
        << Exchanges{{Catalogue, path3, {"narrow=1; Path=/admin"}, ""},
                     {Catalogue, path4, {}, ""},
                     {Catalogue, "/administrator", {}, ""},
                     {Catalogue, "/admin", {}, "narrow=1"},
                     {Catalogue, "/admin/x.asp?id=1", {}, "narrow=1"}};
    QTest::newRow("a Path that is no path counts as none")
        << Exchanges{{Catalogue, path3, {"p=1; Path=admin"}, ""}, {Catalogue, path4, {}, "p=1"}};
    // a and c apply to "/", b to /admin/deep and d to /admin. At "/" only a and c match. At
    // /admin/deep/x the order is b, then d, then the one-character paths a and c in the order they
    // were stored.
    QTest::newRow("longer paths first, then older first")
        << Exchanges{{Catalogue, "/", {"a=1; Path=/", "b=2; Path=/admin/deep", "c=3"}, ""},
                     {Catalogue, "/", {"d=4; Path=/admin"}, "a=1; c=3"},
                     {Catalogue, "/admin/deep/x", {}, "b=2; d=4; a=1; c=3"}};
    // a=3 replaces a=1 but keeps a's original place before b, so order follows when a name was
    // first stored.
    QTest::newRow("same name, domain and path replaces, keeping its place")
        << Exchanges{{Catalogue, "/", {"a=1", "b=2"}, ""},
                     {Catalogue, "/", {"a=3"}, "a=1; b=2"},
                     {Catalogue, "/", {}, "a=3; b=2"}};
    // a=2 on /admin has the longer path, so it comes before a=1.
    QTest::newRow("same name on another path is another cookie") << Exchanges{
        {Catalogue, "/", {"a=1", "a=2; Path=/admin"}, ""}, {Catalogue, "/admin/x", {}, "a=2; a=1"}};
    // Each deleting answer's own request still carries the cookie, because the deletion only comes
    // in that answer.
    QTest::newRow("Expires in the past deletes, in either form") << Exchanges{
        {Catalogue, "/", {"a=1", "b=2"}, ""},
        {Catalogue, "/", {"a=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}, "a=1; b=2"},
        {Catalogue, "/", {"b=gone; Expires=Thu, 01-Jan-1970 00:00:01 GMT"}, "b=2"},
        {Catalogue, "/", {}, ""}};
    QTest::newRow("Expires in the past keeps a new cookie out")
        << Exchanges{{Catalogue, "/", {"old=1; Expires=Thu, 01-Jan-1970 00:00:01 GMT"}, ""},
                     {Catalogue, "/", {}, ""}};
    QTest::newRow("Expires in the future keeps the cookie")
        << Exchanges{{Catalogue, "/", {"a=1; Expires=Fri, 01-Jan-2100 00:00:00 GMT"}, ""},
                     {Catalogue, "/", {}, "a=1"}};
    QTest::newRow("Max-Age=0 deletes") << Exchanges{{Catalogue, "/", {"a=1"}, ""},
                                                    {Catalogue, "/", {"a=1; Max-Age=0"}, "a=1"},
                                                    {Catalogue, "/", {}, ""}};
    QTest::newRow("Max-Age wins over Expires, before or after it")
        << Exchanges{{Catalogue,
                      "/",
                      {"a=1; Max-Age=3600; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
                       "b=2; Expires=Fri, 01-Jan-2100 00:00:00 GMT; Max-Age=0"},
                      ""},
                     {Catalogue, "/", {}, "a=1"}};
    QTest::newRow("host-only cookies stay on their host")
        << Exchanges{{Catalogue, path3, {"a=1"}, ""},
                     {Version, "/Zelvano.asp", {}, ""},
                     {"sub." + Catalogue, "/", {}, ""},
                     {Catalogue, "/", {}, "a=1"}};
    QTest::newRow("a shared registrable domain reaches both servers")
        << Exchanges{{Catalogue, path3, {"shared=1; Domain=zelvano.test"}, ""},
                     {Version, "/Zelvano.asp", {}, "shared=1"},
                     {Catalogue, "/", {}, "shared=1"}};
    QTest::newRow("a Domain of the other server is refused")
        << Exchanges{{Catalogue, path3, {"planted=1; Domain=version.zelvano.test"}, ""},
                     {Version, "/Zelvano.asp", {}, ""},
                     {Catalogue, "/", {}, ""}};
    QTest::newRow("a Domain below the host is refused")
        << Exchanges{{Catalogue, path3, {"below=1; Domain=x.catalogue.zelvano.test"}, ""},
                     {"x." + Catalogue, "/", {}, ""}};
    QTest::newRow("a public suffix Domain is refused")
        << Exchanges{{"papers.example.co.uk", "/", {"psl=1; Domain=co.uk"}, ""},
                     {"other.co.uk", "/", {}, ""},
                     {"papers.example.co.uk", "/", {}, ""}};
    QTest::newRow("a single-label Domain is refused")
        << Exchanges{{Catalogue, "/", {"tld=1; Domain=test"}, ""}, {Version, "/", {}, ""}};
    QTest::newRow("an address matches only itself") << Exchanges{
        {"127.0.0.1", "/", {"ip=1", "suffix=1; Domain=0.0.1", "self=1; Domain=127.0.0.1"}, ""},
        {"127.0.0.2", "/", {}, ""},
        {"127.0.0.1", "/", {}, "ip=1; self=1"}};
    QTest::newRow("Secure cookies never go over plain HTTP")
        << Exchanges{{Catalogue, "/", {"s=1; Secure", "p=1"}, ""}, {Catalogue, "/", {}, "p=1"}};
    QTest::newRow("a control character keeps the cookie out") << Exchanges{
        {Catalogue, "/", {QByteArray("c=a\x01z"), "d=ok"}, ""}, {Catalogue, "/", {}, "d=ok"}};
    // "ok=" plus 4093 'x' bytes makes exactly 4096 bytes; the "no" cookie has one more 'x', making
    // 4097 bytes.
    const QByteArray big(4096 - 3, 'x');
    QTest::newRow("a cookie of 4096 bytes is kept, a longer one refused") << Exchanges{
        {Catalogue, "/", {"ok=" + big, "no=" + big + "x"}, ""}, {Catalogue, "/", {}, "ok=" + big}};
    // After 50 'a' cookies, storing b1 and b2 drops a1 and a2, the oldest. The last request
    // carries a3 to a50, then b1 and b2.
    QTest::newRow("50 cookies a domain, the oldest dropped first")
        << Exchanges{{Catalogue, "/", many("a", 1, 50), ""},
                     {Catalogue, "/", many("b", 1, 2), joined(many("a", 1, 50))},
                     {Catalogue, "/", {}, joined(many("a", 3, 50) + many("b", 1, 2))}};
}

void CookieTest::exchanges()
{
    QFETCH(Exchanges, exchanges);
    ScriptedServer server;
    HttpClient client, otherWindow;
    for (HttpClient *c : {&client, &otherWindow})
        c->setResolver([](const QByteArray &) { return QByteArray("127.0.0.1"); });

    for (const Exchange &e : exchanges) {
        S::Headers headers;
        for (const QByteArray &line : e.setCookies)
            headers.append({"Set-Cookie", line});
        // The answer for the path is set again in each exchange, with that exchange's Set-Cookie
        // lines.
        server.on(e.path, S::answer(200, headers, "ok"));
        const QByteArray url =
            "http://" + e.host + ':' + QByteArray::number(server.port()) + e.path;
        const FetchResult result = fetch(client, url);
        QCOMPARE(result.error, QString());
        const ScriptedServer::Request request = server.lastRequest();
        // The Host header must carry the name from the URL followed by the port.
        QVERIFY(request.raw.contains("\r\nHost: " + e.host + ':'));
        // Matching the end of the raw request checks both the exact cookie list and that Cookie is
        // the last header line.
        if (e.cookie.isEmpty())
            QVERIFY2(!request.raw.contains("\r\nCookie:"), request.raw.constData());
        else
            QVERIFY2(request.raw.endsWith("\r\nCookie: " + e.cookie + "\r\n\r\n"),
                     request.raw.right(300).constData());
    }
    // Another window's client sees none of them.
    fetch(otherWindow, "http://" + exchanges.first().host + ':' +
                           QByteArray::number(server.port()) + exchanges.first().path);
    // otherWindow has received no answers that set cookies, so its request must carry no Cookie
    // line at all.
    QVERIFY(!server.lastRequest().raw.contains("\r\nCookie:"));
}

void CookieTest::manyLargeCookiesStayBounded()
{
    // Three answers, each with 300 cookies of 3 000 bytes: the Cookie header of the next
    // request holds the newest 50, not all 900 (2.7 MB).
    ScriptedServer server;
    HttpClient client;
    for (const char *prefix : {"a", "b", "c"}) {
        S::Headers headers;
        for (const QByteArray &line : many(prefix, 1, 300, 3000))
            headers.append({"Set-Cookie", line});
        server.on("/" + QByteArray(prefix), S::answer(200, headers, "ok"));
        QCOMPARE(fetch(client, server.url("/" + QByteArray(prefix))).error, QString());
    }
    server.on("/next", S::text("ok"));
    fetch(client, server.url("/next"));
    // With at most 50 kept per domain, all of the a and b cookies and c1 to c250 are dropped; c251
    // to c300 stay in the order they were stored.
    QCOMPARE(server.lastRequest().header("Cookie"), joined(many("c", 251, 300, 3000)));
}

void CookieTest::jarKeepsThreeThousandDroppingTheOldest()
{
    // 61 hosts with 50 cookies each: the jar keeps 3 000, the first host's went first.
    CookieJar jar;
    // 61 hosts with 50 cookies each is 3050 cookies. The limit of 3000 drops the 50 oldest, which
    // are exactly h0's.
    for (int host = 0; host < 61; ++host)
        jar.store(many("h" + QByteArray::number(host) + "n", 1, 50),
                  "h" + QByteArray::number(host) + ".zelvano.test", "/");
    QCOMPARE(jar.allCookies().size(), 3000);
    // h0 has no cookies left, while h1 and h60 still have all 50, so only the oldest host lost its
    // cookies.
    QCOMPARE(jar.cookieHeader("h0.zelvano.test", "/"), QByteArray());
    QCOMPARE(jar.cookieHeader("h1.zelvano.test", "/"), joined(many("h1n", 1, 50)));
    QCOMPARE(jar.cookieHeader("h60.zelvano.test", "/"), joined(many("h60n", 1, 50)));
}

int runCookieTest(int argc, char **argv)
{
    CookieTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CookieTest.moc"
