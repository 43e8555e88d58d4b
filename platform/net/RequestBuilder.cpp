#include "platform/net/RequestBuilder.h"

#include "platform/core/Error.h"

namespace RequestBuilder {

namespace {
// The failure text carries the reason and at most the first 200 bytes of the URL.
[[noreturn]] void invalid(const QByteArray &url, const char *why)
{
    throw PlatformError(QStringLiteral("InvalidUrl"),
                        QStringLiteral("Invalid URL (%1): %2")
                            .arg(QLatin1String(why), QString::fromLatin1(url.left(200))));
}

bool isGbkLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}
bool isGbkTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Backslashes become slashes, except the second byte of a double-byte character.
QByteArray slashBackslashes(QByteArray text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte followed by a valid trail byte is one character. In 0x81 0x5C, for example,
        // the 0x5C is kept, since it is a backslash only when it stands alone.
        if (isGbkLeadByte(c) && i + 1 < text.size() &&
            isGbkTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            ++i; // skip the trail byte, whatever it is
            continue;
        }
        if (c == '\\')
            text[i] = '/';
    }
    return text;
}
} // namespace

QByteArray requestTarget(const QByteArray &pathAndQuery)
{
    const QByteArray text = slashBackslashes(pathAndQuery);
    qsizetype queryStart = text.indexOf('?');
    // Without a '?', a '=' starts the query, so "/p=1" gives path "/p" and query "=1".
    if (queryStart < 0)
        queryStart = text.indexOf('=');
    QByteArray path = queryStart < 0 ? text : text.left(queryStart);
    QByteArray query = queryStart < 0 ? QByteArray() : text.mid(queryStart);

    // A '#' is looked for only in the last path segment, so "/a#b/c" keeps its path whole.
    const qsizetype segmentStart = path.lastIndexOf('/') + 1;
    const qsizetype hashInSegment = path.indexOf('#', segmentStart);
    if (hashInSegment >= 0) {
        // Everything from the "#" on, the query included, is the fragment.
        path.truncate(hashInSegment);
        query.clear();
    } else if (const qsizetype hashInQuery = query.indexOf('#'); hashInQuery >= 0) {
        query.truncate(hashInQuery);
    }
    return path + query;
}

Target parseUrl(const QByteArray &url)
{
    for (char c : url)
        if (c == '\r' || c == '\n' || c == '\0')
            invalid(url, "control character");

    static const QByteArray scheme("http://");
    if (!url.left(scheme.size()).toLower().startsWith(scheme))
        invalid(url, "not http");
    const QByteArray rest = url.mid(scheme.size());

    qsizetype authorityEnd = rest.size();
    for (char stop : {'/', '\\', '?', '#'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    const QByteArray authority = rest.left(authorityEnd);
    QByteArray pathAndQuery = rest.mid(authorityEnd);

    Target target;
    // The last colon splits off the port, so "h:1:80" gives host "h:1" and port 80.
    const qsizetype colon = authority.lastIndexOf(':');
    target.host = colon < 0 ? authority : authority.left(colon);
    if (colon >= 0) {
        const QByteArray portText = authority.mid(colon + 1);
        // Five digits at most and no sign keep toInt from overflowing; "0" and "65536" still fail
        // the range check below.
        bool ok = !portText.isEmpty() && portText.size() <= 5;
        for (char c : portText)
            ok = ok && c >= '0' && c <= '9';
        const int port = ok ? portText.toInt() : 0;
        if (port < 1 || port > 65535)
            invalid(url, "bad port");
        target.port = static_cast<quint16>(port);
    }
    if (target.host.isEmpty() || target.host.contains(' ') || target.host.contains('@'))
        invalid(url, "bad host");

    if (pathAndQuery.isEmpty() || pathAndQuery.startsWith('?') || pathAndQuery.startsWith('#'))
        pathAndQuery.prepend('/');
    target.pathAndQuery = requestTarget(pathAndQuery);
    if (target.pathAndQuery.isEmpty())
        target.pathAndQuery = "/";
    return target;
}

QByteArray requestBytes(const Target &target, const QByteArray &cookie)
{
    QByteArray host = target.host;
    // Port 80 is left out of Host; port 8080 gives "Host: h:8080".
    if (target.port != 80)
        host += ':' + QByteArray::number(target.port);

    QByteArray bytes;
    bytes += "GET " + target.pathAndQuery + " HTTP/1.1\r\n";
    bytes += "Content-Type: text/html\r\n";
    bytes += "Host: " + host + "\r\n";
    bytes += "Accept: text/html, */*\r\n";
    bytes += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!cookie.isEmpty())
        bytes += "Cookie: " + cookie + "\r\n";
    bytes += "\r\n";
    return bytes;
}

} // namespace RequestBuilder
