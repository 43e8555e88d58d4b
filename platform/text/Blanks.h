#pragma once

#include <QByteArray>
#include <QString>

// A blank is any character whose code is 32 or less: the space, tab, line ends and the
// other control characters. The ideographic space U+3000 is not a blank.
namespace Blanks {
inline bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}
inline bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

inline QString trim(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

inline QByteArray trim(const QByteArray &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}
} // namespace Blanks
