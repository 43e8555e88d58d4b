#pragma once

#include "platform/net/HttpClient.h"
#include "tests/support/ScriptedServer.h"

#include <QByteArray>
#include <QStringList>

// Records a client's progress events as "begin N" and "work N" lines.
struct ProgressLog {
    QStringList events;
    explicit ProgressLog(HttpClient &client);
};

struct FetchResult {
    QByteArray body;
    QString error; // the failure's text, empty on success
    QString kind;
};
// Get into a fresh buffer, catching the failure.
FetchResult fetch(HttpClient &client, const QByteArray &url);

// A body of `size` bytes that shows where a piece went missing or moved.
QByteArray patternBody(qsizetype size);

Q_DECLARE_METATYPE(ScriptedServer::Script)
