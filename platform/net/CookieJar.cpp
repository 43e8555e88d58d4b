#include "platform/net/CookieJar.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace {
bool isIpAddress(const QString &host)
{
    return !QHostAddress(host).isNull();
}

bool hasControlCharacter(const QByteArray &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool expired(const QNetworkCookie &cookie, const QDateTime &now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() < now;
}

QStringView withoutLeadingDot(const QString &domain)
{
    return domain.startsWith(QLatin1Char('.')) ? QStringView(domain).sliced(1)
                                               : QStringView(domain);
}

// The last well-formed Max-Age attribute of a Set-Cookie line, in seconds. Qt applies
// Max-Age and Expires in the order they come; Max-Age must win wherever it stands.
std::optional<qint64> maxAge(const QByteArray &line)
{
    std::optional<qint64> result;
    const QList<QByteArray> parts = line.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0 || parts[i].left(equals).trimmed().toLower() != "max-age")
            continue;
        const QByteArray value = parts[i].mid(equals + 1).trimmed();
        const bool negative = value.startsWith('-');
        const QByteArray digits = negative ? value.mid(1) : value;
        if (digits.isEmpty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Beyond about 272 years every value means the same for a jar that lives for a run.
        const QByteArray capped = digits.size() > 10 ? QByteArray("9999999999") : digits;
        result = negative ? -capped.toLongLong() : capped.toLongLong();
    }
    return result;
}
} // namespace

QUrl CookieJar::requestUrl(const QByteArray &host, const QByteArray &pathAndQuery)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromLatin1(host));
    if (url.host().isEmpty())
        return {};
    const qsizetype query = pathAndQuery.indexOf('?');
    QByteArray path = query < 0 ? pathAndQuery : pathAndQuery.left(query);
    if (!path.startsWith('/'))
        path = "/";
    url.setPath(QString::fromUtf8(path), QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

void CookieJar::store(const QList<QByteArray> &setCookieHeaders, const QByteArray &host,
                      const QByteArray &pathAndQuery)
{
    const QUrl url = requestUrl(host, pathAndQuery);
    if (url.isEmpty())
        return;
    for (const QByteArray &line : setCookieHeaders) {
        if (line.size() > m_limits.maxCookieBytes)
            continue;
        QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(line);
        if (const std::optional<qint64> seconds = maxAge(line)) {
            const QDateTime expires = *seconds <= 0
                                          ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                          : QDateTime::currentDateTimeUtc().addSecs(*seconds);
            for (QNetworkCookie &cookie : cookies)
                cookie.setExpirationDate(expires);
        }
        setCookiesFromUrl(cookies, url);
    }
}

bool CookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    QList<QNetworkCookie> cookies = cookieList;
    const QString host = url.host();
    for (QNetworkCookie &cookie : cookies) {
        // Without a Path (or with one that is not a path) the cookie is the host's.
        if (cookie.path().isEmpty())
            cookie.setPath(QStringLiteral("/"));
        // A Domain that names the host itself, where the host is an address or a single
        // label, is the host alone: nothing lies below either.
        if ((isIpAddress(host) || !host.contains(QLatin1Char('.'))) &&
            withoutLeadingDot(cookie.domain()) == host)
            cookie.setDomain(QString());
    }
    return QNetworkCookieJar::setCookiesFromUrl(cookies, url);
}

bool CookieJar::validateCookie(const QNetworkCookie &cookie, const QUrl &url) const
{
    const QString host = url.host();
    if (host.isEmpty())
        return false;
    // The value goes back on a header line: no byte may end or break that line.
    if (hasControlCharacter(cookie.name()) || hasControlCharacter(cookie.value()))
        return false;
    // An address matches only itself.
    if (isIpAddress(host) && cookie.domain() != host)
        return false;
    // A single label above the host is a top-level domain, a public suffix whether or not
    // Qt's list names it.
    if (cookie.domain().startsWith(QLatin1Char('.')) &&
        !withoutLeadingDot(cookie.domain()).contains(QLatin1Char('.')))
        return false;
    return QNetworkCookieJar::validateCookie(cookie, url);
}

bool CookieJar::insertCookie(const QNetworkCookie &cookie)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The jar's order is the order of creation: the oldest first. The list is taken out
    // of the jar while it changes, so it changes in place rather than as a copy.
    QList<QNetworkCookie> cookies = allCookies();
    setAllCookies({});
    const bool deletion = expired(cookie, now);
    const auto old = std::find_if(cookies.begin(), cookies.end(), [&](const QNetworkCookie &c) {
        return c.hasSameIdentifier(cookie);
    });
    if (old != cookies.end()) {
        if (deletion)
            cookies.erase(old);
        else
            *old = cookie; // keeps the creation time of the one it replaces
    } else if (!deletion) {
        cookies.append(cookie);
        const QString domain = withoutLeadingDot(cookie.domain()).toString();
        auto sameDomain = [&](const QNetworkCookie &c) {
            return withoutLeadingDot(c.domain()) == domain;
        };
        const bool overDomain =
            std::count_if(cookies.cbegin(), cookies.cend(), sameDomain) > m_limits.maxPerDomain;
        if (overDomain || cookies.size() > m_limits.maxCookies) {
            // Expired cookies make room first, then the oldest go.
            cookies.removeIf([&](const QNetworkCookie &c) { return expired(c, now); });
            if (std::count_if(cookies.cbegin(), cookies.cend(), sameDomain) > m_limits.maxPerDomain)
                cookies.erase(std::find_if(cookies.begin(), cookies.end(), sameDomain));
            if (cookies.size() > m_limits.maxCookies)
                cookies.removeFirst();
        }
    }
    setAllCookies(cookies);
    return !deletion;
}

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl &url) const
{
    if (url.host().isEmpty())
        return {};
    QList<QNetworkCookie> cookies = QNetworkCookieJar::cookiesForUrl(url);
    if (isIpAddress(url.host()))
        cookies.removeIf([&](const QNetworkCookie &c) { return c.domain() != url.host(); });
    // Longer paths first; among equal lengths the jar's order, the older first.
    std::stable_sort(cookies.begin(), cookies.end(),
                     [](const QNetworkCookie &a, const QNetworkCookie &b) {
                         return a.path().size() > b.path().size();
                     });
    return cookies;
}

QByteArray CookieJar::cookieHeader(const QByteArray &host, const QByteArray &pathAndQuery) const
{
    const QUrl url = requestUrl(host, pathAndQuery);
    if (url.isEmpty())
        return {};
    QByteArray header;
    for (const QNetworkCookie &cookie : cookiesForUrl(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.name() + '=' + cookie.value();
    }
    return header;
}
