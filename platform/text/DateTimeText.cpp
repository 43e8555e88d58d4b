/*
 * Joins the locale's widened short date and zone-less long time, both from LocalePatterns, for a
 * stored time.
 */
#include "platform/text/DateTimeText.h"

#include "platform/text/LocalePatterns.h"

QString dateTimeText(const QDateTime &when, const QLocale &locale)
{
    const QString date = locale.toString(when.date(), LocalePatterns::shortDate(locale));
    const QTime time = when.time();
    // Milliseconds are not looked at: 00:00:00.500 still gives the date alone.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') + locale.toString(time, LocalePatterns::longTime(locale));
}
