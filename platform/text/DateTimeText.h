#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The default date-and-time text of a stored time: the locale's short date, a blank and its
// long time without the time zone; the date alone when the time of day is midnight to the
// second. QLocale() follows the user's locale unless a default has been set.
QString dateTimeText(const QDateTime &when, const QLocale &locale = QLocale());
