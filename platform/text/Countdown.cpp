#include "platform/text/Countdown.h"

#include "platform/text/Blanks.h"

namespace Countdown {

QString text(qint64 elapsedMs, const TimeFormat &format)
{
    constexpr qint64 day = 86'400'000;
    const qint64 magnitude = qAbs(LengthMs - elapsedMs);
    const qint64 r = magnitude % day;
    return format.format(int(r / 3'600'000), int((r / 60'000) % 60), int((r / 1'000) % 60));
}

QString text(const QDateTime &start, const QDateTime &now, const TimeFormat &format)
{
    return text(start.msecsTo(now), format);
}

bool meetsMark(const QString &editText, const QString &shortForm, const QString &longForm)
{
    const QString trimmed = Blanks::trim(editText);
    return trimmed == shortForm || trimmed == longForm;
}

bool meetsFirstMark(const QString &editText)
{
    return meetsMark(editText, QStringLiteral("0:00:28"), QStringLiteral("00:00:28"));
}

bool meetsSecondMark(const QString &editText)
{
    return meetsMark(editText, QStringLiteral("0:00:25"), QStringLiteral("00:00:25"));
}

} // namespace Countdown
