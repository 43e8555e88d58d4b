#include "platform/net/HttpClient.h"

#include "platform/core/Error.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/BodyBuffer.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpAnswerParser.h"
#include "platform/net/RequestBuilder.h"
#include "platform/net/TcpConnection.h"
#include "platform/text/Gbk.h"

#include <QElapsedTimer>

namespace {
constexpr int DefaultConnectTimeout = 120 * 1000;
constexpr int ConnectSlice = 125;
constexpr int FailingBodyWait = 2000;

// The companion in force, when it is active.
AntiFreeze *activeCompanion()
{
    AntiFreeze *companion = AntiFreeze::inForce();
    return companion && companion->Active ? companion : nullptr;
}

// The longest status line a failure text carries.
constexpr qsizetype MaxStatusLineText = 300;

// A failing answer's status line as the failure's text, cut to a length a message box
// can show. The server chooses these bytes: the parser ends the line at its line feed,
// and a carriage return inside it ends it here, so the text is always one line.
QString statusLineText(const QByteArray &statusLine)
{
    QByteArray line = statusLine;
    const qsizetype lineEnd = line.indexOf('\r');
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    return Gbk::decode(line).left(MaxStatusLineText);
}

// Thrown by an answer that failed before any byte of it arrived on a reused connection:
// the server had dropped the kept connection, and the request may go again.
struct StaleConnection {
    PlatformError error;
};
} // namespace

struct HttpClient::Private {
    TcpConnection connection;
    CookieJar cookies;
    int connectTimeout = DefaultConnectTimeout;
    std::function<QByteArray(const QByteArray &)> resolver;
    bool busy = false;
    bool abortRequested = false;
    // Cleared when the client is destroyed, so a request that was waiting while events
    // ran (and destroyed it) gives up without touching it again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace {
// One request on the stack of Get: everything it needs to carry on, and a check that
// the client still exists after events have run.
struct Request {
    HttpClient &client;
    struct Parts {
        TcpConnection &connection;
        CookieJar &cookies;
        int connectTimeout;
        bool &abortRequested;
        const std::function<QByteArray(const QByteArray &)> &resolver;
    } d;
    std::shared_ptr<bool> alive;
    RequestBuilder::Target target;
    bool answerComplete = false;

    void runEvents() const
    {
        AntiFreeze::ProcessMessages();
        if (!*alive)
            throw PlatformError(QStringLiteral("Aborted"),
                                QStringLiteral("The request was abandoned."));
        if (d.abortRequested)
            throw PlatformError(QStringLiteral("Aborted"), QStringLiteral("Operation aborted."));
    }

    TcpConnection::Pacing connectPacing() const
    {
        return {[] { return activeCompanion() ? ConnectSlice : -1; },
                [this] {
                    if (activeCompanion())
                        runEvents();
                }};
    }

    TcpConnection::Pacing receivePacing() const
    {
        return {[] {
                    AntiFreeze *companion = activeCompanion();
                    return companion ? qMax(1, companion->IdleTimeOut) : -1;
                },
                [this] {
                    if (activeCompanion())
                        runEvents();
                }};
    }

    // Opens the connection unless the open one goes to the same host and port and is
    // still good; returns whether an open connection is reused.
    bool connect()
    {
        TcpConnection &c = d.connection;
        if (c.isOpen() && c.port() == target.port &&
            c.host().compare(target.host, Qt::CaseInsensitive) == 0 && !c.unusable())
            return true;
        c.close();
        c.open(target.host, target.port, d.connectTimeout, connectPacing(),
               d.resolver ? d.resolver(target.host) : QByteArray());
        return false;
    }

    void send(const QByteArray &bytes)
    {
        d.connection.sendAll(bytes, receivePacing());
        AntiFreeze *companion = activeCompanion();
        if (companion && !companion->OnlyWhenIdle)
            runEvents();
    }

    // Reads one answer; appends a successful answer's body to `body`.
    void receive(QByteArray &body, bool reused)
    {
        HttpAnswerParser parser;
        BodyBuffer answerBody;
        bool anyByte = false;
        bool failing = false;
        QElapsedTimer sinceData;
        // The pieces go straight from the bytes read to the body; a failing answer's
        // body is read to its end and dropped.
        parser.setBodySink([&](QByteArrayView piece) {
            if (parser.success())
                answerBody.append(piece);
        });

        auto handle = [&] {
            for (HttpAnswerParser::Event &event : parser.takeEvents()) {
                switch (event.kind) {
                case HttpAnswerParser::Event::Head:
                    d.cookies.store(parser.headerValues("Set-Cookie"), target.host,
                                    target.pathAndQuery);
                    failing = !parser.success();
                    sinceData.start();
                    break;
                case HttpAnswerParser::Event::WorkBegin:
                    if (client.OnWorkBegin)
                        client.OnWorkBegin(event.value);
                    break;
                case HttpAnswerParser::Event::Body:
                    break;
                case HttpAnswerParser::Event::Work:
                    if (client.OnWork)
                        client.OnWork(event.value);
                    break;
                case HttpAnswerParser::Event::Done:
                    break;
                }
                if (!*alive)
                    throw PlatformError(QStringLiteral("Aborted"),
                                        QStringLiteral("The request was abandoned."));
            }
        };

        while (!parser.done()) {
            AntiFreeze *companion = activeCompanion();
            int slice = companion ? qMax(1, companion->IdleTimeOut) : -1;
            if (failing) {
                // The body of a failing answer gets a limited wait for each piece.
                const qint64 left = FailingBodyWait - sinceData.elapsed();
                if (left <= 0)
                    throw PlatformError(QStringLiteral("ReadTimeout"),
                                        QStringLiteral("Read Timeout"));
                slice = slice < 0 ? int(left) : qMin<int>(slice, int(left));
            }

            TcpConnection::Received received;
            try {
                received = d.connection.receive(slice);
                if (!received.data.isEmpty()) {
                    anyByte = true;
                    if (failing)
                        sinceData.restart();
                    parser.feed(received.data);
                    handle();
                }
                if (received.closed) {
                    d.connection.close();
                    parser.finish();
                    handle();
                }
            } catch (const PlatformError &error) {
                if (reused && !anyByte)
                    throw StaleConnection{error};
                throw;
            }
            if (parser.done())
                break;
            companion = activeCompanion();
            if (companion && (received.data.isEmpty() || !companion->OnlyWhenIdle))
                runEvents();
        }

        if (!parser.keepAlive())
            d.connection.close();
        answerComplete = true;
        if (failing)
            throw PlatformError(QStringLiteral("HttpProtocolError"),
                                statusLineText(parser.statusLine()));
        answerBody.moveTo(body);
    }
};

// Keeps the client marked busy for the request's lifetime, if the client outlives it.
struct BusyScope {
    std::shared_ptr<bool> alive;
    bool &busy;
    BusyScope(std::shared_ptr<bool> a, bool &b) : alive(std::move(a)), busy(b) { busy = true; }
    ~BusyScope()
    {
        if (*alive)
            busy = false;
    }
};
} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

HttpClient::~HttpClient()
{
    *d->alive = false;
}

bool HttpClient::Busy() const
{
    return d->busy;
}

void HttpClient::Abort()
{
    if (d->busy)
        d->abortRequested = true;
}

void HttpClient::setConnectTimeout(int ms)
{
    d->connectTimeout = ms;
}

void HttpClient::setResolver(std::function<QByteArray(const QByteArray &host)> resolver)
{
    d->resolver = std::move(resolver);
}

void HttpClient::Get(const QByteArray &url, QByteArray &body)
{
    if (d->busy)
        throw PlatformError(QStringLiteral("ClientBusy"),
                            QStringLiteral("The client is already carrying a request."));
    d->abortRequested = false;
    Request request{*this,
                    {d->connection, d->cookies, d->connectTimeout, d->abortRequested, d->resolver},
                    d->alive,
                    RequestBuilder::parseUrl(url)};
    const BusyScope busy(request.alive, d->busy);
    try {
        for (int attempt = 0;; ++attempt) {
            const bool reused = request.connect();
            const QByteArray bytes = RequestBuilder::requestBytes(
                request.target,
                d->cookies.cookieHeader(request.target.host, request.target.pathAndQuery));
            try {
                try {
                    request.send(bytes);
                } catch (const PlatformError &error) {
                    if (reused && error.kind() == QLatin1String("SocketError"))
                        throw StaleConnection{error};
                    throw;
                }
                request.receive(body, reused);
                return;
            } catch (const StaleConnection &stale) {
                if (attempt > 0)
                    throw stale.error;
                d->connection.close(); // and try once more on a new connection
            }
        }
    } catch (...) {
        // Whatever broke off the exchange leaves the connection in an unknown state; a
        // failing answer read to its end has already kept or closed it.
        if (*request.alive && !request.answerComplete)
            d->connection.close();
        throw;
    }
}

QByteArray TextFetch(HttpClient &client, const QByteArray &url)
{
    QByteArray body;
    client.Get(url, body);
    return body;
}
