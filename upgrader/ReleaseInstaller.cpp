/*
 * Hands the verified executable to FileReplace, with run permissions 0755.
 */
#include "upgrader/ReleaseInstaller.h"

#include "platform/core/FileReplace.h"

namespace ReleaseInstaller {
void install(const QByteArray &executable, const QString &targetPath)
{
    FileReplace::write(targetPath, executable, 0755);
}
} // namespace ReleaseInstaller
