/*
 * Turns a transfer's position and maximum into the status label's percentage text; labelText only
 * wraps figure's number in its prefix and percent sign.
 */
#include "upgrader/DownloadPercent.h"

#include "platform/core/Error.h"
#include "platform/text/GeneralFloat.h"

namespace DownloadPercent {
QString figure(qint64 position, qint64 maximum)
{
    // A zero maximum is refused here, since the double division would yield NaN or infinity
    // instead of failing.
    if (maximum == 0)
        throw PlatformError(QStringLiteral("EInvalidOp"),
                            QStringLiteral("Invalid floating point operation"));
    const double percent = static_cast<double>(position) / static_cast<double>(maximum) * 100;
    return GeneralFloat::text(percent).left(4);
}

QString labelText(qint64 position, qint64 maximum)
{
    return QStringLiteral(u"已下载 ") + figure(position, maximum) + QLatin1Char('%');
}
} // namespace DownloadPercent
