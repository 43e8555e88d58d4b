#include "platform/text/GeneralFloat.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace GeneralFloat {
namespace {
constexpr int Precision = 15;

// The value's 15 significant digits without trailing zeros, and the decimal exponent of
// the first digit (value = d.ddd x 10^exponent).
struct Digits {
    QString digits;
    int exponent = 0;
};

Digits significantDigits(double magnitude)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", Precision - 1, magnitude);
    // buffer: "d.dddddddddddddde[+-]xx"
    const QString all = QString::fromLatin1(buffer);
    const qsizetype e = all.indexOf(QLatin1Char('e'));
    Digits out;
    out.digits = all.left(e).remove(QLatin1Char('.'));
    out.exponent = all.mid(e + 1).toInt();
    while (out.digits.size() > 1 && out.digits.endsWith(QLatin1Char('0')))
        out.digits.chop(1);
    return out;
}

QString fixed(const Digits &d, QChar separator)
{
    if (d.exponent < 0)
        return QLatin1String("0") + separator + QString(-d.exponent - 1, QLatin1Char('0')) +
               d.digits;
    const qsizetype whole = d.exponent + 1;
    if (d.digits.size() <= whole)
        return d.digits + QString(whole - d.digits.size(), QLatin1Char('0'));
    return d.digits.left(whole) + separator + d.digits.mid(whole);
}

QString scientific(const Digits &d, QChar separator)
{
    QString mantissa = d.digits.left(1);
    if (d.digits.size() > 1)
        mantissa += separator + d.digits.mid(1);
    return mantissa + QLatin1Char('E') + QString::number(d.exponent);
}
} // namespace

QString text(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    const Digits d = significantDigits(magnitude);
    // Rounding to 15 digits may carry into a new power of ten (9.999...e14 -> 1e15), so
    // the choice of notation follows the rounded exponent; the lower bound is on the value.
    const bool useScientific = magnitude < 0.00001 || d.exponent >= Precision;
    return sign + (useScientific ? scientific(d, decimalSeparator) : fixed(d, decimalSeparator));
}

QString text(double value)
{
    const QString point = QLocale().decimalPoint();
    return text(value, point.isEmpty() ? QLatin1Char('.') : point.front());
}
} // namespace GeneralFloat
