#pragma once

#include <QByteArray>

// The publisher's two servers, addressed from the fixed settings. A URL is "http://", the
// server's base address ("host" or "host:port") and the path with its query, joined as
// they are: nothing is escaped or encoded.

// Where the new main executable lies on the version server.
inline constexpr char NewExecutablePath[] = "/orvani/down/pro/Zelvano.t";

QByteArray ServerUrl(const QByteArray &baseAddress, const QByteArray &pathAndQuery);
QByteArray CatalogueUrl(const QByteArray &pathAndQuery);
QByteArray VersionUrl(const QByteArray &pathAndQuery);
