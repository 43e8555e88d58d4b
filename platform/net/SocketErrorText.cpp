#include "platform/net/SocketErrorText.h"

#include <cstring>
#include <netdb.h>

namespace {
QString describe(int number, const char *description)
{
    QString text = QString::fromLocal8Bit(description).trimmed();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return QStringLiteral("Socket Error # %1\r\n%2").arg(number).arg(text);
}
} // namespace

QString socketErrorText(int errorNumber)
{
    char buffer[256] = {};
    // The GNU variant returns the text, which may or may not live in the buffer.
    const char *text = strerror_r(errorNumber, buffer, sizeof buffer);
    return describe(errorNumber, text);
}

QString lookupErrorText(int lookupCode, int errorNumber)
{
    if (lookupCode == EAI_SYSTEM)
        return socketErrorText(errorNumber);
    return describe(lookupCode, gai_strerror(lookupCode));
}
