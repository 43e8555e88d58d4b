#pragma once

#include <QChar>
#include <QString>

// The general number format: at most 15 significant digits, trailing zeros dropped, no
// decimal separator for a whole number, and scientific notation ("1E-6", "1.5E20") for
// magnitudes below 0.00001 or of 10^15 and above.
namespace GeneralFloat {
QString text(double value, QChar decimalSeparator);
// The same with the decimal separator of the default locale (QLocale()).
QString text(double value);
} // namespace GeneralFloat
