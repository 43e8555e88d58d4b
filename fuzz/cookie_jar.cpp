// The cookie jar on random Set-Cookie lines and request URLs. The input is a list of lines;
// each line's first byte is the operation, the second picks a host:
//   S<host><path> TAB <Set-Cookie value>   the answer to a request sets a cookie
//   G<host><path>                          a request: which cookies go with it
//   M<host><count><spread>                 hosts below <host> set <count> cookies
// Checked after every operation, with small limits: the limits hold (bytes a cookie,
// cookies a domain, cookies in all), the cookies that stay keep their order (oldest
// first); every stored cookie may be set by the host whose answer brought it (its own
// host, or a Domain above it of at least two labels; an address only itself); a cookie
// set without a Path applies to the whole host. For a request: exactly the stored
// cookies that apply to its host and path go with it (an address matching only itself,
// never by suffix), longer paths first, then older ones first, on one clean header line.
#include "FuzzSupport.h"
#include "platform/net/CookieJar.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QSet>
#include <QUrl>
#include <cstdint>

namespace {
const char *const Hosts[] = {
    "127.0.0.1",
    "127.0.0.2",
    "10.0.0.1",
    "0.0.1",
    "catalogue.zelvano.example",
    "version.zelvano.example",
    "zelvano.example",
    "example",
    "a.example.com",
    "b.example.com",
    "example.com",
    "x.a.example.com",
    "co.uk",
    "a.co.uk",
    "b.a.co.uk",
    "localhost",
};
constexpr int HostCount = int(sizeof Hosts / sizeof *Hosts);

bool isAddress(const QString &host)
{
    return !QHostAddress(host).isNull();
}

QString bare(const QString &domain)
{
    return domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
}

// Asks Qt's list of public suffixes: Qt accepts a Domain above the host only when it is
// none.
struct SuffixProbe : QNetworkCookieJar {
    bool isPublicSuffix(const QString &domain) const
    {
        QNetworkCookie probe("n", "v");
        probe.setDomain(QLatin1Char('.') + domain);
        return !validateCookie(probe, QUrl(QStringLiteral("http://x.") + domain + u'/'));
    }
};

// Domain matching as RFC 6265 says, written out apart from the jar's. A Domain equal to
// the host that set it stays with that host when it is a public suffix.
bool domainMatches(const QString &host, const QNetworkCookie &cookie)
{
    if (!cookie.domain().startsWith(QLatin1Char('.')))
        return host == cookie.domain();
    const QString domain = bare(cookie.domain());
    if (host == domain)
        return true;
    static const SuffixProbe probe;
    return !isAddress(host) && host.endsWith(QLatin1Char('.') + domain) &&
           !probe.isPublicSuffix(domain);
}

bool pathMatches(const QString &requestPath, const QString &cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    return requestPath.startsWith(cookiePath) &&
           (cookiePath.endsWith(QLatin1Char('/')) || requestPath.at(cookiePath.size()) == u'/');
}

// A stored cookie as a key: name, domain and path make its identity.
QString identity(const QNetworkCookie &c)
{
    return QString::fromLatin1(c.name().toHex()) + u'|' + c.domain() + u'|' + c.path();
}

// Who may have set each stored cookie, and the checks on the whole jar.
struct Tracker {
    QHash<QString, QString> setBy; // identity -> host that set it last

    void checkJar(const CookieJar &jar) const
    {
        const QList<QNetworkCookie> all = jar.allCookies();
        FUZZ_CHECK(all.size() <= jar.limits().maxCookies);
        QHash<QString, int> perDomain;
        QSet<QString> identities;
        for (const QNetworkCookie &c : all) {
            FUZZ_CHECK(++perDomain[bare(c.domain())] <= jar.limits().maxPerDomain);
            FUZZ_CHECK(c.name().size() + c.value().size() <= jar.limits().maxCookieBytes);
            FUZZ_CHECK(!c.name().isEmpty());
            FUZZ_CHECK(c.path().startsWith(QLatin1Char('/')));
            for (char ch : c.name() + c.value())
                FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
            // A Domain above the host has at least two labels.
            if (c.domain().startsWith(QLatin1Char('.')))
                FUZZ_CHECK(bare(c.domain()).contains(QLatin1Char('.')));
            FUZZ_CHECK(!identities.contains(identity(c)));
            identities.insert(identity(c));
            const auto setter = setBy.constFind(identity(c));
            FUZZ_CHECK(setter != setBy.cend());
            FUZZ_CHECK(domainMatches(*setter, c));
            if (isAddress(*setter))
                FUZZ_CHECK(c.domain() == *setter);
        }
    }
};

void set(CookieJar &jar, Tracker &tracker, const QByteArray &host, const QByteArray &target,
         const QByteArray &line)
{
    const QList<QNetworkCookie> before = jar.allCookies();
    jar.store({line}, host, target);
    const QString hostText = CookieJar::requestUrl(host, target).host();
    QSet<QString> old;
    for (const QNetworkCookie &c : before)
        old.insert(identity(c) + u'=' + QString::fromLatin1(c.value().toHex()));
    // The jar keeps its cookies oldest first: those that stay keep their order.
    QStringList survivors, after;
    for (const QNetworkCookie &c : before)
        survivors << identity(c);
    for (const QNetworkCookie &c : jar.allCookies())
        after << identity(c);
    qsizetype at = 0;
    for (const QString &id : std::as_const(survivors)) {
        const qsizetype found = after.indexOf(id);
        if (found < 0)
            continue;
        FUZZ_CHECK(found >= at);
        at = found;
    }
    const bool noPath = !line.toLower().contains("path");
    for (const QNetworkCookie &c : jar.allCookies()) {
        if (old.contains(identity(c) + u'=' + QString::fromLatin1(c.value().toHex())))
            continue;
        // New or changed by this answer.
        tracker.setBy.insert(identity(c), hostText);
        if (noPath)
            FUZZ_CHECK(c.path() == QLatin1String("/"));
    }
    tracker.checkJar(jar);
}

void request(const CookieJar &jar, const QByteArray &host, const QByteArray &target)
{
    const QUrl url = CookieJar::requestUrl(host, target);
    const QByteArray header = jar.cookieHeader(host, target);
    if (url.isEmpty()) {
        FUZZ_CHECK(header.isEmpty());
        return;
    }
    for (char ch : header)
        FUZZ_CHECK(ch != '\r' && ch != '\n' && ch != '\0');
    // The path the cookies are matched against is the target's, up to its query.
    const qsizetype query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.left(query);
    FUZZ_CHECK(url.path() == QString::fromUtf8(path.startsWith('/') ? path : "/"));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> expected;
    bool nearExpiry = false;
    for (const QNetworkCookie &c : jar.allCookies()) {
        if (!c.isSessionCookie() && c.expirationDate() < now.addSecs(2)) {
            nearExpiry = true; // may expire while this runs: no exact answer
            continue;
        }
        if (domainMatches(url.host(), c) && pathMatches(url.path(), c.path()) && !c.isSecure())
            expected.append(c);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QNetworkCookie &a, const QNetworkCookie &b) {
                         return a.path().size() > b.path().size();
                     });
    QByteArray wanted;
    for (const QNetworkCookie &c : expected)
        wanted += (wanted.isEmpty() ? "" : "; ") + c.name() + '=' + c.value();
    if (!nearExpiry && header != wanted)
        std::fprintf(stderr, "host %s, target %s\n sent   %s\n wanted %s\n", host.constData(),
                     target.constData(), header.constData(), wanted.constData());
    if (!nearExpiry)
        FUZZ_CHECK(header == wanted);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Small limits, so the fuzzer reaches them with few cookies.
    CookieJar jar(CookieJar::Limits{200, 6, 40});
    Tracker tracker;
    int generated = 0;
    for (const QByteArray &line : input.split('\n')) {
        if (line.size() < 2)
            continue;
        const QByteArray host = Hosts[static_cast<unsigned char>(line[1]) % HostCount];
        const QByteArray rest = line.mid(2);
        switch (line[0]) {
        case 'S': {
            const qsizetype tab = rest.indexOf('\t');
            if (tab < 0)
                break;
            set(jar, tracker, host, rest.left(tab), rest.mid(tab + 1));
            break;
        }
        case 'G':
            request(jar, host, rest);
            break;
        case 'M': {
            // Many cookies at once, spread over hosts below the chosen one, so the limits
            // of a domain and of the whole jar are reached; bounded per input to keep each
            // run short.
            const int count = rest.isEmpty() ? 1 : 1 + static_cast<unsigned char>(rest[0]) % 64;
            const int spread = rest.size() < 2 ? 1 : 1 + static_cast<unsigned char>(rest[1]);
            const bool address = isAddress(QString::fromLatin1(host));
            for (int i = 0; i < count && generated < 400; ++i, ++generated) {
                const QByteArray name = "m" + QByteArray::number(generated);
                const QByteArray below =
                    address ? host : "h" + QByteArray::number(i % spread) + "." + host;
                const bool domain = i & 1;
                jar.store({name + "=" + QByteArray(i % 7, 'v') +
                           (domain ? "; Domain=" + host : QByteArray())},
                          below, "/m/" + name);
                const QString setter = CookieJar::requestUrl(below, "/").host();
                for (const QString &d : {setter, QLatin1Char('.') + QString::fromLatin1(host)})
                    tracker.setBy.insert(QString::fromLatin1(name.toHex()) + u'|' + d +
                                             QStringLiteral("|/"),
                                         setter);
            }
            tracker.checkJar(jar);
            break;
        }
        default:
            break;
        }
    }
    return 0;
}
