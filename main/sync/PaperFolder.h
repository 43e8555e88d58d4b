#pragma once

#include <QByteArray>
#include <QString>

// The folder "DownLoad" in the working directory, where downloaded papers are kept.
namespace PaperFolder {
// The folder's path: the working directory, then "/DownLoad/".
QString path();

// Writes `bytes` as the file `localName` inside the folder, replacing a file of that
// name. The name must pass LocalName::staysInside; neither the folder nor a subfolder
// is created. The bytes go to a temporary file beside the target that is then renamed
// over it, so a failure leaves no half-written file. Throws PlatformError on failure.
void save(const QString &localName, const QByteArray &bytes);
} // namespace PaperFolder
