#include "main/sync/PublisherServers.h"

#include "platform/text/Gbk.h"

namespace PublisherServers {

QByteArray NewPapersUrl(const QString &lastPaperNumber)
{
    return CatalogueUrl(NewPapersPath + Gbk::encode(lastPaperNumber));
}

QByteArray NewPaperCheckUrl(const QString &lastPaperNumber)
{
    return CatalogueUrl(NewPaperCheckPath + Gbk::encode(lastPaperNumber));
}

QByteArray PaperFilePathUrl(const QString &paperNumber)
{
    return CatalogueUrl(PaperFilePathPath + Gbk::encode(paperNumber));
}

QByteArray PaperFileUrl(const QByteArray &answeredPath)
{
    return CatalogueUrl(UploadPath + answeredPath);
}

QByteArray VersionTextUrl()
{
    return VersionUrl(VersionTextPath);
}

QByteArray NewExecutableUrl()
{
    return VersionUrl(NewExecutablePath);
}

} // namespace PublisherServers
