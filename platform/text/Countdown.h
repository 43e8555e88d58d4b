#pragma once

#include "platform/text/TimeFormat.h"

#include <QDateTime>
#include <QString>

// The delayed-start countdown: the distance between (start + 30 s) and now, without its
// sign, written as a time of day in the long time format, cut to whole seconds.
namespace Countdown {
inline constexpr qint64 LengthMs = 30'000;

QString text(qint64 elapsedMs, const TimeFormat &format);
QString text(const QDateTime &start, const QDateTime &now, const TimeFormat &format);

// Trims blanks at both ends and compares with both forms of a mark ("0:00:28" and
// "00:00:28"), byte for byte.
bool meetsMark(const QString &editText, const QString &shortForm, const QString &longForm);
bool meetsFirstMark(const QString &editText);  // "0:00:28" / "00:00:28"
bool meetsSecondMark(const QString &editText); // "0:00:25" / "00:00:25"
} // namespace Countdown
