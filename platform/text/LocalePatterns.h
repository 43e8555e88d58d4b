#pragma once

#include <QLocale>
#include <QString>

// The locale's own date and time patterns, read from QLocale, in the forms the stored texts
// and the countdown use. The patterns go back to QLocale::toString() for formatting.
namespace LocalePatterns {
// The long time format without its time-zone field (and the brackets or blank around it).
// A day-period field that Qt does not format ("B" in some locales' data) reads as Qt's
// morning/afternoon field, so a 12-hour pattern keeps its designator.
QString longTime(const QLocale &locale);
// The short date format, a two-digit year widened to four digits.
QString shortDate(const QLocale &locale);
// Whether the long time format writes the hour with two digits ("HH" rather than "H").
bool hourHasLeadingZero(const QLocale &locale);
} // namespace LocalePatterns
