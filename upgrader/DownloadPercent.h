#pragma once

#include <QString>

// The status label's text during the download: position ÷ maximum × 100 in the general
// number format, cut (not rounded) to its first 4 characters.
namespace DownloadPercent {
// The 4 characters (fewer when the text is shorter). A maximum of 0 has no percentage
// and throws PlatformError.
QString figure(qint64 position, qint64 maximum);
// "已下载 " followed by the figure and "%".
QString labelText(qint64 position, qint64 maximum);
} // namespace DownloadPercent
