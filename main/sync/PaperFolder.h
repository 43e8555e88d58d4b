#pragma once

#include <QByteArray>
#include <QString>

// The folder "DownLoad" in the working directory, where downloaded papers are kept.
namespace PaperFolder {
// The folder's path: the working directory, then "/DownLoad/".
QString path();

// Writes `bytes` as the file `localName` inside the folder, replacing a file of that
// name. The name must pass LocalName::staysInside, and the name with these bytes may
// not be of a type the desktop runs (PaperType). Neither the folder nor a subfolder is
// created, and a subfolder that resolves outside the folder is refused. The bytes go to
// a temporary file beside the target that is then renamed over it, so a failure leaves
// no half-written file and a link at the target is replaced, never written through.
// Throws PlatformError on failure.
void save(const QString &localName, const QByteArray &bytes);

// The path to hand the opener for the stored local name: the file with its links
// resolved, when it exists, passes the same name and type tests as a save, and lies
// inside the folder; the folder itself for an empty name; empty text when there is
// nothing to open.
QString openablePath(const QString &localName);
} // namespace PaperFolder
