/*
 * Picks a downloaded paper's local name out of the server's path and checks that the name stays
 * inside the paper folder.
 */
#include "main/sync/LocalName.h"

#include <QRegularExpression>

namespace LocalName {

QByteArray textAfterChar(char c, const QByteArray &text)
{
    const qsizetype at = text.indexOf(c);
    if (at < 0)
        return text;
    return text.mid(at + 1);
}

bool staysInside(const QString &name)
{
    if (name.isEmpty())
        return false;
    if (name.front() == QLatin1Char('/') || name.front() == QLatin1Char('\\'))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char(':') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Only whole components are compared: "a\..\b" fails, while "a..b" passes.
    for (const QString &component : name.split(separators)) {
        if (component == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace LocalName
