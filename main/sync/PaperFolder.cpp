#include "main/sync/PaperFolder.h"

#include "main/sync/LocalName.h"
#include "main/sync/PaperType.h"
#include "platform/core/Error.h"
#include "platform/core/FileReplace.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace PaperFolder {
namespace {
const QString CreateError = QStringLiteral("EFCreateError");

// The folder with every link resolved; empty when it does not exist.
QString canonicalFolder()
{
    return QFileInfo(path()).canonicalFilePath();
}

// True when the resolved path `canonical` is the resolved folder or lies below it.
bool liesInside(const QString &canonical, const QString &folder)
{
    return canonical == folder || canonical.startsWith(folder + QLatin1Char('/'));
}

[[noreturn]] void refuse(const QString &localName)
{
    throw PlatformError(CreateError, QStringLiteral("Refused file name \"%1\"").arg(localName));
}
} // namespace

QString path()
{
    return QDir::currentPath() + QStringLiteral("/DownLoad/");
}

void save(const QString &localName, const QByteArray &bytes)
{
    if (!LocalName::staysInside(localName) || PaperType::refused(localName, bytes))
        refuse(localName);
    const QFileInfo target(path() + localName);
    // A subfolder that is a link must not carry the file out of the folder.
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    const QString paperFolder = canonicalFolder();
    if (folder.isEmpty() || paperFolder.isEmpty())
        throw PlatformError(CreateError, QStringLiteral("Cannot create file \"%1\". %2")
                                             .arg(target.filePath(),
                                                  QString::fromLocal8Bit(std::strerror(ENOENT))));
    if (!liesInside(folder, paperFolder))
        refuse(localName);
    const QString name = target.fileName();
    if (name.isEmpty() || name == QLatin1String("."))
        refuse(localName);
    FileReplace::write(folder + QLatin1Char('/') + name, bytes, FileReplace::defaultPermissions());
}

QString openablePath(const QString &localName)
{
    const QString paperFolder = canonicalFolder();
    if (paperFolder.isEmpty())
        return QString();
    // A row without a local name opens the folder itself.
    if (localName.isEmpty())
        return paperFolder + QLatin1Char('/');
    if (!LocalName::staysInside(localName))
        return QString();
    // The file as the opener would reach it, links followed: it must exist, lie inside
    // the folder and be of a type the opener shows rather than runs, under the stored
    // name and its own.
    const QString file = QFileInfo(path() + localName).canonicalFilePath();
    if (file.isEmpty() || !liesInside(file, paperFolder) || PaperType::refusedFile(file, localName))
        return QString();
    return file;
}

} // namespace PaperFolder
