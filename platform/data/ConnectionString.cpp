#include "platform/data/ConnectionString.h"

namespace {
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}
} // namespace

QString connectionStringValue(const QString &connectionString, const QString &name)
{
    const QString wanted = name.trimmed();
    // A quoted value may hold semicolons, so the pairs are cut by hand.
    int pos = 0;
    const int size = int(connectionString.size());
    while (pos < size) {
        const int equals = int(connectionString.indexOf(QLatin1Char('='), pos));
        int end = int(connectionString.indexOf(QLatin1Char(';'), pos));
        if (end < 0)
            end = size;
        if (equals < 0 || equals > end) {
            pos = end + 1;
            continue;
        }
        int valueEnd = end;
        int valueStart = equals + 1;
        while (valueStart < size && connectionString.at(valueStart).isSpace())
            ++valueStart;
        if (valueStart < size && (connectionString.at(valueStart) == QLatin1Char('"') ||
                                  connectionString.at(valueStart) == QLatin1Char('\''))) {
            const int close =
                int(connectionString.indexOf(connectionString.at(valueStart), valueStart + 1));
            if (close > 0) {
                valueEnd = close + 1;
                const int next = int(connectionString.indexOf(QLatin1Char(';'), close));
                end = next < 0 ? size : next;
            }
        }
        const QString key = connectionString.mid(pos, equals - pos).trimmed();
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return unquoted(connectionString.mid(equals + 1, valueEnd - equals - 1));
        pos = end + 1;
    }
    return QString();
}
