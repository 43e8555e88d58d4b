#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// Puts a whole file in place without ever writing through what is already there: the
// bytes go to a new temporary file (mkstemp) beside the target, which gets its
// permissions, is flushed to disk and then renamed over the target. The rename replaces
// whatever the target's name held, a symbolic link included, instead of following it,
// and a failure at any point removes the temporary file, leaves the target as it was
// and throws PlatformError (kind "EFCreateError") with a text for the error box.
namespace FileReplace {
void write(const QString &targetPath, const QByteArray &bytes, mode_t permissions);

// What a newly created file gets by default: read and write for all, less the umask.
mode_t defaultPermissions();
} // namespace FileReplace
