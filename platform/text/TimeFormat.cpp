/*
 * Builds time-of-day text from a TimeFormat read out of a Qt time pattern by plain text searching,
 * not by Qt's formatter. fromPattern() finds the first hour letter, the text between it and the
 * next 'm', and any AM/PM letter. format() then writes hours, minutes and seconds with those
 * pieces. The dateTimeText() pair joins a short date with that time, or gives the date alone at
 * midnight.
 */
#include "platform/text/TimeFormat.h"

#include <QLocale>
#include <QRegularExpression>

TimeFormat TimeFormat::fromPattern(const QString &pattern, const QString &am, const QString &pm)
{
    TimeFormat f;
    f.amDesignator = am;
    f.pmDesignator = pm;
    // Searches the raw pattern; quoted text is not skipped.
    const qsizetype hour = pattern.indexOf(QRegularExpression(QStringLiteral("[Hh]")));
    if (hour >= 0) {
        // "HH:mm:ss" gives a leading zero, so the search for 'm' starts at 2, finds it at 3, and
        // the separator is ":".
        f.leadingZeroHour =
            pattern.mid(hour, 2).size() == 2 && pattern[hour + 1].toLower() == QLatin1Char('h');
        qsizetype after = hour + (f.leadingZeroHour ? 2 : 1);
        const qsizetype minute = pattern.indexOf(QLatin1Char('m'), after);
        // A missing or adjacent 'm' keeps the default ":".
        if (minute > after)
            f.separator = pattern.mid(after, minute - after);
    }
    // The first 'a' or 'A' anywhere makes the format twelve-hour.
    const qsizetype designator = pattern.indexOf(QRegularExpression(QStringLiteral("[Aa][Pp]?")));
    f.twelveHour = designator >= 0;
    // "AP h:mm:ss" finds the designator at 0 and the hour at 3, so it goes before.
    f.designatorBefore = f.twelveHour && hour >= 0 && designator < hour;
    return f;
}

TimeFormat TimeFormat::fromSystemLocale()
{
    const QLocale locale = QLocale::system();
    return fromPattern(locale.timeFormat(QLocale::LongFormat), locale.amText(), locale.pmText());
}

QString TimeFormat::format(int hours, int minutes, int seconds) const
{
    int shownHour = hours;
    if (twelveHour) {
        // 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
        shownHour = hours % 12;
        if (shownHour == 0)
            shownHour = 12;
    }
    QString time =
        QString::number(shownHour).rightJustified(leadingZeroHour ? 2 : 1, QLatin1Char('0'));
    time += separator + QString::number(minutes).rightJustified(2, QLatin1Char('0'));
    time += separator + QString::number(seconds).rightJustified(2, QLatin1Char('0'));
    if (!twelveHour)
        return time;
    const QString &designator = hours < 12 ? amDesignator : pmDesignator;
    // Joined with one space whatever spacing the pattern had.
    return designatorBefore ? designator + QLatin1Char(' ') + time
                            : time + QLatin1Char(' ') + designator;
}

QString systemShortDatePattern()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString dateTimeText(const QDateTime &when, const QString &shortDatePattern,
                     const TimeFormat &timeFormat)
{
    QString text = when.date().toString(shortDatePattern);
    const QTime t = when.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return text;
    return text + QLatin1Char(' ') + timeFormat.format(t.hour(), t.minute(), t.second());
}

QString dateTimeText(const QDateTime &when)
{
    return dateTimeText(when, systemShortDatePattern(), TimeFormat::fromSystemLocale());
}
