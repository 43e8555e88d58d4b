/*
 * Test helpers for the net area. ProgressLog makes a client's OnWorkBegin and OnWork callbacks
 * append lines to its events, so the log must outlive any use of the client. fetch turns a thrown
 * PlatformError into the result's error and kind.
 */
#include "tests/net/NetFixtures.h"

#include "platform/core/Error.h"

ProgressLog::ProgressLog(HttpClient &client)
{
    client.OnWorkBegin = [this](qint64 max) { events << QStringLiteral("begin %1").arg(max); };
    client.OnWork = [this](qint64 count) { events << QStringLiteral("work %1").arg(count); };
}

FetchResult fetch(HttpClient &client, const QByteArray &url)
{
    FetchResult result;
    try {
        client.Get(url, result.body);
    } catch (const PlatformError &e) {
        result.error = e.message();
        result.kind = e.kind();
    }
    return result;
}

QByteArray patternBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 251) % 26);
    return body;
}
