/*
 * Builds plain http URLs by joining a server's base address from the shared settings with a path
 * and query, for the catalogue server or the version server.
 */
#include "settings/PublisherAddresses.h"

#include "settings/Settings.h"

QByteArray ServerUrl(const QByteArray &baseAddress, const QByteArray &pathAndQuery)
{
    return "http://" + baseAddress + pathAndQuery;
}

QByteArray CatalogueUrl(const QByteArray &pathAndQuery)
{
    return ServerUrl(Settings::instance().catalogueServer, pathAndQuery);
}

QByteArray VersionUrl(const QByteArray &pathAndQuery)
{
    return ServerUrl(Settings::instance().versionServer, pathAndQuery);
}
