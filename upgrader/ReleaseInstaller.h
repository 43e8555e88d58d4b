#pragma once

#include <QByteArray>
#include <QString>

// Puts a new executable in place: the bytes go to a temporary file beside `targetPath`,
// which gets the run bits (0755), is flushed to disk and then renamed over the target.
// A failure at any point removes the temporary file, leaves the target as it was and
// throws PlatformError with a text for the error box.
namespace ReleaseInstaller {
void install(const QByteArray &executable, const QString &targetPath);
}
