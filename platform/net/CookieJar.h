#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The cookies one client received, kept in memory for the run. Qt parses the Set-Cookie
// lines and decides which cookies a server may set (its own host, or a Domain above it
// that is no public suffix) and which go back to a request (domain, path, expiry,
// Secure). This jar adds what Qt leaves out:
//  - a cookie set without a Path applies to every path of its host;
//  - Max-Age wins over Expires, whatever their order;
//  - a host given as an IP address matches only itself, never by suffix;
//  - a Domain of a single label is a public suffix unless it is the host itself;
//  - a name or value holding a control character is refused;
//  - limits (by default those RFC 6265 asks at least for: 4096 bytes a Set-Cookie line,
//    50 cookies a domain, 3000 in all), expired cookies dropped first, then the oldest;
//  - cookies go back longer paths first, then older ones first; a cookie replaced by one
//    of the same name, domain and path keeps the place of the old one.
class CookieJar : public QNetworkCookieJar {
public:
    struct Limits {
        qsizetype maxCookieBytes = 4096;
        int maxPerDomain = 50;
        int maxCookies = 3000;
    };

    CookieJar() = default;
    explicit CookieJar(Limits limits) : m_limits(limits) {}
    const Limits &limits() const { return m_limits; }

    // Stores the cookies of an answer's Set-Cookie headers, received for `host` and the
    // request target `pathAndQuery`. A cookie that expires in the past removes the stored
    // one of the same name, domain and path.
    void store(const QList<QByteArray> &setCookieHeaders, const QByteArray &host,
               const QByteArray &pathAndQuery);

    // The Cookie header's value for a request ("a=1; b=2"), or empty when no cookie
    // applies.
    QByteArray cookieHeader(const QByteArray &host, const QByteArray &pathAndQuery) const;

    // The URL that stands for a request in Qt's terms: empty when the host is not one.
    static QUrl requestUrl(const QByteArray &host, const QByteArray &pathAndQuery);

    using QNetworkCookieJar::allCookies;

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;

protected:
    bool validateCookie(const QNetworkCookie &cookie, const QUrl &url) const override;
    bool insertCookie(const QNetworkCookie &cookie) override;

private:
    Limits m_limits;
};
