#include "main/sync/RowList.h"

#include "platform/text/Blanks.h"

namespace RowList {

QStringList split(const QString &text)
{
    QStringList records;
    const QString whole = Blanks::trim(text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = whole.indexOf(Separator, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        if (at > from)
            records << Blanks::trim(whole.mid(from, at - from));
        from = at + Separator.size();
    }
    if (from < whole.size())
        records << Blanks::trim(whole.mid(from));
    return records;
}

QString textBetween(const QString &text, const QString &openingTag, const QString &closingTag)
{
    const qsizetype opening = text.indexOf(openingTag, 0, Qt::CaseSensitive);
    const qsizetype closing = text.indexOf(closingTag, 0, Qt::CaseSensitive);
    if (opening < 0 || closing < 0)
        return QString();
    const qsizetype valueStart = opening + openingTag.size();
    if (closing < valueStart)
        return QString();
    return text.mid(valueStart, closing - valueStart);
}

} // namespace RowList
