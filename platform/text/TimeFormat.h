#pragma once

#include <QDate>
#include <QString>

// The pieces of the user's long time format that the time-of-day texts are built from.
struct TimeFormat {
    bool leadingZeroHour = false;
    QString separator = QStringLiteral(":");
    bool twelveHour = false;
    QString amDesignator = QStringLiteral("AM");
    QString pmDesignator = QStringLiteral("PM");
    bool designatorBefore = false;

    // Read from the system locale.
    static TimeFormat fromSystemLocale();
    // Read from a Qt time format such as "HH:mm:ss" or "h:mm:ss AP".
    static TimeFormat fromPattern(const QString &pattern, const QString &am = QStringLiteral("AM"),
                                  const QString &pm = QStringLiteral("PM"));

    // hours 0..23, minutes and seconds 0..59.
    QString format(int hours, int minutes, int seconds) const;
};

// The user's short date format as a Qt date pattern ("d/M/yyyy", "yyyy/M/d", ...).
QString systemShortDatePattern();

// The default date-and-time text: the short date, a blank and the long time; the date
// alone when the time of day is exactly midnight to the second.
QString dateTimeText(const QDateTime &when, const QString &shortDatePattern,
                     const TimeFormat &timeFormat);
QString dateTimeText(const QDateTime &when);
