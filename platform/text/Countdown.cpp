/*
 * Turns elapsed milliseconds into the countdown text and checks edited text against two fixed
 * marks. The locale overloads only choose the hour's leading zero and pass it on to the bool
 * overload, which does all the arithmetic.
 */
#include "platform/text/Countdown.h"

#include "platform/text/Blanks.h"
#include "platform/text/LocalePatterns.h"

namespace Countdown {

QString text(qint64 elapsedMs, bool leadingZeroHour)
{
    constexpr qint64 day = 86'400'000;
    // Example: 2500 ms elapsed leaves 27 500, shown as "0:00:27"; 31 000 ms elapsed gives 1000,
    // "0:00:01", so the count rises again once the end has passed.
    const qint64 magnitude = qAbs(LengthMs - elapsedMs);
    // A day or more wraps: 86 401 000 ms reads as "0:00:01".
    const qint64 r = magnitude % day;
    const auto twoDigits = [](qint64 n) {
        return QString::number(n).rightJustified(2, QLatin1Char('0'));
    };
    // Integer division truncates, so 27 999 ms shows 27 seconds.
    return QString::number(r / 3'600'000)
               .rightJustified(leadingZeroHour ? 2 : 1, QLatin1Char('0')) +
           QLatin1Char(':') + twoDigits((r / 60'000) % 60) + QLatin1Char(':') +
           twoDigits((r / 1'000) % 60);
}

QString text(qint64 elapsedMs, const QLocale &locale)
{
    return text(elapsedMs, LocalePatterns::hourHasLeadingZero(locale));
}

QString text(const QDateTime &start, const QDateTime &now, const QLocale &locale)
{
    return text(start.msecsTo(now), locale);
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
