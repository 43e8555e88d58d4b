#include "platform/text/LocalePatterns.h"

namespace LocalePatterns {
namespace {
constexpr QChar Quote = u'\'';

// One run of the same pattern letter outside quoted text: pattern[begin, end).
struct Field {
    qsizetype begin = -1;
    qsizetype end = -1;
    QChar letter;
    qsizetype length() const { return end - begin; }
};

// The fields of a Qt date or time pattern; quoted text ('...', '' for a quote) is literal
// and holds no field. Only ASCII letters are pattern letters.
QList<Field> fieldsOf(const QString &pattern)
{
    QList<Field> fields;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == Quote) {
            quoted = !quoted;
            ++i;
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (quoted || !letter) {
            ++i;
            continue;
        }
        Field field{i, i, c};
        while (field.end < pattern.size() && pattern[field.end] == c)
            ++field.end;
        fields << field;
        i = field.end;
    }
    return fields;
}

bool isOpeningBracket(QChar c)
{
    return c == u'[' || c == u'(';
}

bool isClosingBracket(QChar c)
{
    return c == u']' || c == u')';
}

// Removes a field with the brackets that enclose it alone and the blanks that part it from
// the rest of the pattern ("h:mm:ss AP t", "t HH:mm:ss", "Bh:mm:ss [t]").
QString withoutField(const QString &pattern, Field field)
{
    qsizetype begin = field.begin;
    qsizetype end = field.end;
    if (begin > 0 && end < pattern.size() && isOpeningBracket(pattern[begin - 1]) &&
        isClosingBracket(pattern[end])) {
        --begin;
        ++end;
    }
    // The blanks before it, or where none precede it, those after it.
    qsizetype blanks = begin;
    while (blanks > 0 && pattern[blanks - 1].isSpace())
        --blanks;
    if (blanks < begin)
        begin = blanks;
    else
        while (end < pattern.size() && pattern[end].isSpace())
            ++end;
    return pattern.left(begin) + pattern.mid(end);
}
} // namespace

QString longTime(const QLocale &locale)
{
    QString pattern = locale.timeFormat(QLocale::LongFormat);
    // From the last field back, so the positions of the earlier ones stay valid.
    const QList<Field> fields = fieldsOf(pattern);
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        if (it->letter == u't')
            pattern = withoutField(pattern, *it);
        else if (it->letter == u'B')
            pattern.replace(it->begin, it->length(), QStringLiteral("Ap"));
    }
    return pattern;
}

QString shortDate(const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const QList<Field> fields = fieldsOf(pattern);
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        if (it->letter == u'y' && it->length() == 2)
            pattern.replace(it->begin, it->length(), QStringLiteral("yyyy"));
    return pattern;
}

bool hourHasLeadingZero(const QLocale &locale)
{
    for (const Field &field : fieldsOf(locale.timeFormat(QLocale::LongFormat)))
        if (field.letter == u'H' || field.letter == u'h')
            return field.length() >= 2;
    return false;
}
} // namespace LocalePatterns
