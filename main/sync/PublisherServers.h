#pragma once

#include "settings/PublisherAddresses.h"

#include <QByteArray>
#include <QString>

// The requests the main program makes of the publisher's servers. Values are appended
// to the paths as they are, as GBK bytes.
namespace PublisherServers {

// Catalogue server.
inline constexpr char NewPapersPath[] = "/admin/VRL_UpCount.asp?id=";      // + last paper number
inline constexpr char NewPaperCheckPath[] = "/admin/VRL_UpCount1.asp?id="; // + last paper number
inline constexpr char PaperFilePathPath[] = "/admin/VRL_BhToDown.asp?bh="; // + paper number
inline constexpr char UploadPath[] = "/Upload/";                           // + answered path
// Version server.
inline constexpr char VersionTextPath[] = "/Zelvano.asp";
// The new main executable: NewExecutablePath (shared with the upgrader).

// The rows of the papers newer than `lastPaperNumber` (tagged text).
QByteArray NewPapersUrl(const QString &lastPaperNumber);
// "0" when no paper is newer than `lastPaperNumber`.
QByteArray NewPaperCheckUrl(const QString &lastPaperNumber);
// The path of a paper's file, relative to the upload folder.
QByteArray PaperFilePathUrl(const QString &paperNumber);
// The paper's file, at the path the previous request answered (bytes as answered).
QByteArray PaperFileUrl(const QByteArray &answeredPath);
// The version text of the current release.
QByteArray VersionTextUrl();
// The new main executable.
QByteArray NewExecutableUrl();

} // namespace PublisherServers
