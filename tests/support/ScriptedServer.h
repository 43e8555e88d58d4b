#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>

class QObject;
class QThread;

// A scripted stand-in for the publisher's HTTP servers, listening on 127.0.0.1 at a port
// of its own, on its own thread (the client blocks the test's thread while it waits).
// Each request is answered by the script registered for its request-target (matched
// byte for byte), else by the fallback (a 404 unless set). A script is a list of steps:
// send bytes, pause, close, reset, hang without answering, or hold until the test
// releases it. After a script that does not close, the connection serves the next
// request (keep-alive).
// Every request is recorded with its raw bytes and the connection it came on.
//
//     ScriptedServer server;
//     server.on("/Zelvano.asp", ScriptedServer::text("3.1"));
//     Settings::instance().versionServer = server.address();
class ScriptedServer {
public:
    struct Step {
        enum Kind { Send, Pause, Close, Reset, Hang, Hold };
        Kind kind = Send;
        QByteArray bytes;
        int ms = 0;
    };
    using Script = QList<Step>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray raw;     // request line and headers up to and including the blank line
        QByteArray target;  // the request-target as it came
        int connection = 0; // 1 for the first connection accepted, 2 for the next, ...
        QByteArray header(const QByteArray &name) const; // first value, or empty
    };

    // Listens on 127.0.0.1 at `port`, or at a free port of its own for 0. When the port
    // cannot be had, listening() is false and port() is 0.
    explicit ScriptedServer(quint16 port = 0);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    bool listening() const { return m_port != 0; }
    quint16 port() const;
    QByteArray address() const;                           // "127.0.0.1:port"
    QByteArray url(const QByteArray &pathAndQuery) const; // "http://127.0.0.1:port/..."

    // Answers every request for `target` with `script`.
    void on(const QByteArray &target, const Script &script);
    // Answers the requests for `target` in turn; the last script goes on answering.
    void onSequence(const QByteArray &target, const QList<Script> &scripts);
    // Answers requests no script is registered for.
    void otherwise(const Script &script);
    // Makes the answer to a request no script is registered for from its request-target;
    // runs on the server's thread. Takes precedence over otherwise().
    using Responder = std::function<Script(const QByteArray &target)>;
    void respond(Responder responder);

    QList<Request> requests() const;
    int requestCount() const;
    Request lastRequest() const;
    int connectionCount() const; // connections accepted so far
    // Waits (running no events of the calling thread) until `count` requests came.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    void clearRequests();
    // Lets every script waiting at a hold step go on; hold steps reached later no longer wait.
    void release();

    // Steps.
    static Step send(const QByteArray &bytes);
    static Step pause(int ms);
    static Step close();
    static Step reset();
    static Step hang();
    // Waits, sending nothing, until release(): a wait of any length that ends when the
    // test says, not after a guessed time.
    static Step hold();

    // The status line and headers of an answer, with the blank line.
    static QByteArray head(int status, const Headers &headers = {});
    // Scripts. `answer` adds a Content-Length unless `headers` give one or a
    // Transfer-Encoding.
    static Script answer(int status, const Headers &headers, const QByteArray &body);
    static Script text(const QByteArray &body); // 200 with Content-Length
    static Script chunked(const QList<QByteArray> &chunks, const Headers &headers = {});
    // Without length: the body runs until the server closes.
    static Script untilClose(const QByteArray &body, int status = 200, const Headers &headers = {});
    // The head first, then each piece after a pause.
    static Script trickle(const QByteArray &headBytes, const QList<QByteArray> &pieces,
                          int pauseMs);
    static Script neverAnswers();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    quint16 m_port = 0;
};
