#include "main/sync/PaperFolder.h"

#include "main/sync/LocalName.h"
#include "platform/core/Error.h"

#include <QDir>
#include <QSaveFile>

namespace PaperFolder {

QString path()
{
    return QDir::currentPath() + QStringLiteral("/DownLoad/");
}

void save(const QString &localName, const QByteArray &bytes)
{
    const QString kind = QStringLiteral("EFCreateError");
    if (!LocalName::staysInside(localName))
        throw PlatformError(kind, QStringLiteral("Refused file name \"%1\"").arg(localName));
    const QString target = path() + localName;
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(
            kind, QStringLiteral("Cannot create file \"%1\". %2").arg(target, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw PlatformError(
            kind, QStringLiteral("Cannot write file \"%1\". %2").arg(target, file.errorString()));
}

} // namespace PaperFolder
