#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The delayed-start countdown: the distance between (start + 30 s) and now, without its
// sign, cut to whole seconds. It is a duration, not a time of day: hours, minutes and
// seconds on a 24-hour count joined by ":" in every locale, so its marks are met
// everywhere; only the hour's leading zero follows the locale's long time format.
namespace Countdown {
inline constexpr qint64 LengthMs = 30'000;

QString text(qint64 elapsedMs, bool leadingZeroHour);
QString text(qint64 elapsedMs, const QLocale &locale = QLocale());
QString text(const QDateTime &start, const QDateTime &now, const QLocale &locale = QLocale());

// Trims blanks at both ends and compares with both forms of a mark ("0:00:28" and
// "00:00:28"), byte for byte.
bool meetsMark(const QString &editText, const QString &shortForm, const QString &longForm);
bool meetsFirstMark(const QString &editText);  // "0:00:28" / "00:00:28"
bool meetsSecondMark(const QString &editText); // "0:00:25" / "00:00:25"
} // namespace Countdown
