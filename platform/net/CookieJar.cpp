#include "platform/net/CookieJar.h"

#include <algorithm>

namespace {
// The directory part of a request path, the default path of its cookies.
QByteArray defaultPath(const QByteArray &requestPath)
{
    QByteArray path = requestPath.left(requestPath.indexOf('?') < 0 ? requestPath.size()
                                                                    : requestPath.indexOf('?'));
    if (!path.startsWith('/'))
        return "/";
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool pathMatches(const QByteArray &requestPath, const QByteArray &cookiePath)
{
    if (!requestPath.startsWith(cookiePath))
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.endsWith('/') ||
           requestPath[cookiePath.size()] == '/' || requestPath[cookiePath.size()] == '?';
}

bool domainMatches(const QByteArray &host, const QByteArray &domain)
{
    return host == domain || (host.endsWith('.' + domain));
}
} // namespace

void CookieJar::store(const QList<QByteArray> &setCookieHeaders, const QByteArray &host,
                      const QByteArray &path, const QDateTime &now)
{
    for (const QByteArray &header : setCookieHeaders)
        storeOne(header, host.toLower(), path, now);
}

void CookieJar::storeOne(const QByteArray &header, const QByteArray &host, const QByteArray &path,
                         const QDateTime &now)
{
    const QList<QByteArray> parts = header.split(';');
    const QByteArray pair = parts.first().trimmed();
    const qsizetype equals = pair.indexOf('=');
    if (equals <= 0)
        return;
    Cookie cookie;
    cookie.name = pair.left(equals).trimmed();
    cookie.value = pair.mid(equals + 1).trimmed();
    // A control character would end the Cookie line of a later request early.
    for (char c : cookie.name + cookie.value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return;
    cookie.domain = host;
    cookie.path = defaultPath(path);
    bool haveMaxAge = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = (eq < 0 ? part : part.left(eq)).trimmed().toLower();
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1).trimmed();
        if (key == "domain" && !value.isEmpty()) {
            QByteArray domain = value.toLower();
            if (domain.startsWith('.'))
                domain.remove(0, 1);
            if (!domainMatches(host, domain))
                return; // a server may not set cookies for other hosts
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (key == "path" && value.startsWith('/')) {
            cookie.path = value;
        } else if (key == "max-age") {
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            if (ok) {
                haveMaxAge = true;
                cookie.expires = now.addSecs(qMax<qint64>(seconds, -1));
            }
        } else if (key == "expires" && !haveMaxAge) {
            const QDateTime when =
                QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
            if (when.isValid())
                cookie.expires = when;
        } else if (key == "secure") {
            cookie.secure = true;
        }
    }

    auto same = [&](const Cookie &c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    };
    const auto old = std::find_if(m_cookies.begin(), m_cookies.end(), same);
    const bool expired = cookie.expires.isValid() && cookie.expires <= now;
    if (old != m_cookies.end()) {
        if (expired)
            m_cookies.erase(old);
        else
            *old = cookie;
    } else if (!expired) {
        m_cookies.append(cookie);
    }
}

QByteArray CookieJar::cookieHeader(const QByteArray &host, const QByteArray &path,
                                   const QDateTime &now) const
{
    const QByteArray lowerHost = host.toLower();
    QList<const Cookie *> matching;
    for (const Cookie &cookie : m_cookies) {
        if (cookie.secure || (cookie.expires.isValid() && cookie.expires <= now))
            continue;
        const bool hostOk =
            cookie.hostOnly ? lowerHost == cookie.domain : domainMatches(lowerHost, cookie.domain);
        if (hostOk && pathMatches(path, cookie.path))
            matching.append(&cookie);
    }
    // Longer paths first; otherwise in the order they were stored.
    std::stable_sort(matching.begin(), matching.end(), [](const Cookie *a, const Cookie *b) {
        return a->path.size() > b->path.size();
    });
    QByteArray header;
    for (const Cookie *cookie : matching) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie->name + '=' + cookie->value;
    }
    return header;
}
