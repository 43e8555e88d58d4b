#pragma once

#include <QByteArray>

// Turns a URL into the bytes of a GET request. The path and query go on the wire as the
// URL gives them (no percent-encoding), except that a backslash that is not the second
// byte of a GBK double-byte character becomes "/" and a "#" cuts off the rest of the
// last path segment, or else of the query.
namespace RequestBuilder {

struct Target {
    QByteArray host;
    quint16 port = 80;
    QByteArray pathAndQuery; // the request-target as it goes on the wire
};

// Splits "http://host[:port]/path?query". Throws PlatformError("InvalidUrl") for another
// scheme, an empty host, a bad port, or a CR, LF or NUL byte anywhere in the URL (they
// would let the URL's text end the request line and add lines of its own).
Target parseUrl(const QByteArray &url);

// The path and query of a URL's path part after the backslash and "#" rules.
QByteArray requestTarget(const QByteArray &pathAndQuery);

// The request line and headers, ending with the blank line. `cookie` is the Cookie
// header's value, left out when empty.
QByteArray requestBytes(const Target &target, const QByteArray &cookie);

} // namespace RequestBuilder
