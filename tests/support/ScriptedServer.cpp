/*
 * Runs a loopback HTTP/1.1 server on a thread of its own and answers each request by playing a
 * script of steps. The constructor moves a worker object to a new QThread and, blocking until
 * done, creates the QTcpServer there; each accepted socket becomes a Connection owned by that
 * worker. Connections and the test's thread meet only through Shared: its mutex guards the
 * scripts, the request log, the connection counter and the held continuations, and its wait
 * condition wakes waitForRequests. release() queues held continuations back to the worker's
 * thread, and the destructor deletes the worker there before stopping the thread.
 */
#include "tests/support/ScriptedServer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <sys/socket.h>

// State that both the test's thread and the server's thread touch, always under the mutex. Every
// Connection keeps a shared_ptr to it, so it stays alive as long as any connection does.
struct ScriptedServer::Shared {
    mutable QMutex mutex;
    mutable QWaitCondition requestCame;
    QHash<QByteArray, QList<Script>> scripts; // per target; the last one repeats
    QHash<QByteArray, int> served;            // requests served per target
    // Used only when a target has no script list and no responder is set; otherwise() replaces it.
    Script fallback = ScriptedServer::answer(404, {}, {});
    ScriptedServer::Responder responder;
    QList<Request> requests;
    int connections = 0;
    bool released = false;
    QList<std::function<void()>> held; // each resumes a held script on the server's thread

    // Picks the script and advances the target's counter under one lock. Example: onSequence with
    // [A, B] gives A to the first request, B to the second, and B again to every later one,
    // because the index is clamped to size-1. An empty list counts as no registration.
    Script scriptFor(const QByteArray &target)
    {
        QMutexLocker lock(&mutex);
        const auto found = scripts.constFind(target);
        if (found == scripts.constEnd() || found->isEmpty())
            return responder ? responder(target) : fallback;
        const int index = qMin<int>(served[target]++, found->size() - 1);
        return found->at(index);
    }
};

namespace {
// If the buffer grows past this size without a blank line, the connection is aborted, so a head
// that never ends cannot grow the buffer without bound.
constexpr qsizetype MaxRequestHead = 1024 * 1024;

// One accepted connection: reads requests and runs their scripts one after another.
class Connection : public QObject {
public:
    // Reparenting the socket makes it die with the Connection. The Connection is parented to the
    // worker, so deleting the worker also removes every connection still open.
    Connection(QTcpSocket *socket, int number, std::shared_ptr<ScriptedServer::Shared> shared,
               QObject *parent)
        : QObject(parent), m_socket(socket), m_number(number), m_shared(std::move(shared))
    {
        socket->setParent(this);
        // Bytes may arrive split, or hold several pipelined heads; they are appended here, and
        // next() takes whole heads one at a time.
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            m_buffer += m_socket->readAll();
            next();
        });
        // A disconnect during a running script only sets a flag. run() deletes the connection once
        // its steps end, so no object is deleted in the middle of a step.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_closed = true;
            if (!m_running)
                deleteLater();
        });
    }

private:
    // Parses one request head and starts its script. Only one script runs per connection at a
    // time, and after Close, Reset or Hang no further request is parsed.
    void next()
    {
        if (m_running || m_stopped)
            return;
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        // No blank line yet: wait for more bytes unless the limit is already passed.
        if (end < 0) {
            if (m_buffer.size() > MaxRequestHead)
                m_socket->abort();
            return;
        }
        ScriptedServer::Request request;
        // The head keeps its terminator; whatever follows it stays in the buffer for the next
        // head.
        request.raw = m_buffer.left(end + 4);
        m_buffer.remove(0, end + 4);
        const QList<QByteArray> words = request.raw.left(request.raw.indexOf("\r\n")).split(' ');
        // Fewer than two words give an empty target. Example: "GET /a b HTTP/1.1" splits into four
        // words, and the join below turns the target into "/a b".
        request.target = words.size() >= 2 ? words[1] : QByteArray();
        // Blanks inside the target go on the wire as they are: take all between the
        // method and the protocol.
        if (words.size() > 3)
            request.target = words.mid(1, words.size() - 2).join(' ');
        request.connection = m_number;

        // Waiters are woken before run() starts, so a test that returns from waitForRequests
        // cannot assume any answer bytes were sent yet.
        m_script = m_shared->scriptFor(request.target);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests.append(request);
            m_shared->requestCame.wakeAll();
        }
        m_step = 0;
        // While this is true, next() starts nothing new, which keeps steps in order across pauses
        // and holds.
        m_running = true;
        run();
    }

    // Plays steps from m_step on and returns whenever a step must wait. Pause and Hold call run()
    // again later, which carries on at the saved index.
    void run()
    {
        while (m_step < m_script.size()) {
            const ScriptedServer::Step step = m_script[m_step++];
            switch (step.kind) {
            case ScriptedServer::Step::Send:
                m_socket->write(step.bytes);
                break;
            case ScriptedServer::Step::Pause:
                // Flushing before the wait gets the bytes so far to the peer during the pause
                // rather than after it. The timer uses this object as context, so it does not fire
                // after the connection is deleted.
                m_socket->flush();
                QTimer::singleShot(step.ms, this, [this] { run(); });
                return;
            case ScriptedServer::Step::Close:
                // m_stopped stops next() from parsing requests that come in while the socket
                // closes after its pending bytes.
                m_stopped = true;
                m_running = false;
                m_socket->disconnectFromHost();
                return;
            case ScriptedServer::Step::Reset: {
                m_socket->flush();
                // With linger on and a zero timeout, closing sends an RST instead of a FIN and
                // drops unsent data. The flush above first tries to hand the bytes already written
                // to the kernel.
                const linger option{1, 0}; // close with a reset
                ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option,
                             sizeof option);
                m_stopped = true;
                m_running = false;
                m_socket->abort();
                return;
            }
            // Keeps the socket open and answers nothing more. m_running stays set, so later bytes
            // only pile up in the buffer.
            case ScriptedServer::Step::Hang:
                m_socket->flush();
                m_stopped = true;
                return;
            case ScriptedServer::Step::Hold: {
                // The released check and the append happen under one lock, so a release() that
                // races with this step either lets it through here or finds it in the list.
                QMutexLocker lock(&m_shared->mutex);
                if (m_shared->released)
                    break;
                m_socket->flush();
                // If the connection is gone before release, the QPointer is null and the
                // continuation does nothing.
                m_shared->held.append([self = QPointer<Connection>(this)] {
                    if (self)
                        self->run();
                });
                return;
            }
            }
        }
        // When the script ends, the connection deletes itself if the peer has left. Otherwise it
        // goes back to serve any keep-alive or pipelined request already buffered.
        m_socket->flush();
        m_running = false;
        if (m_closed)
            deleteLater();
        else
            next();
    }

    QTcpSocket *m_socket;
    int m_number;
    std::shared_ptr<ScriptedServer::Shared> m_shared;
    QByteArray m_buffer;
    ScriptedServer::Script m_script;
    // Index of the next step to run; it survives across pauses and holds.
    qsizetype m_step = 0;
    bool m_running = false;
    // Set once the script has closed, reset or hung the connection; never cleared.
    bool m_stopped = false;
    bool m_closed = false;
};

// Codes not listed get "Status", so every status still makes a three-part line; 418 gives
// "HTTP/1.1 418 Status".
QByteArray reason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Matches case-insensitively, so "content-length" given by a caller stops answer() from adding a
// second one.
bool hasHeader(const ScriptedServer::Headers &headers, const QByteArray &name)
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

// The listen runs as a blocking queued call, so by the time the constructor returns m_port holds
// the bound port, or stays 0 if listening failed.
ScriptedServer::ScriptedServer(quint16 port) : m_shared(std::make_shared<Shared>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ScriptedServer"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start();

    auto shared = m_shared;
    QObject *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker,
        [this, shared, worker, port] {
            auto *server = new QTcpServer(worker);
            if (!server->listen(QHostAddress::LocalHost, port))
                return;
            m_port = server->serverPort();
            // One signal can stand for several sockets, so the loop drains them all. Connection
            // numbers start at 1 and are counted under the mutex, which lets connectionCount()
            // read them from another thread.
            QObject::connect(server, &QTcpServer::newConnection, worker, [server, shared, worker] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    int number;
                    {
                        QMutexLocker lock(&shared->mutex);
                        number = ++shared->connections;
                    }
                    new Connection(socket, number, shared, worker);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

// The worker is deleted on its own thread, taking the server and every Connection with it, before
// the thread is asked to quit and joined.
ScriptedServer::~ScriptedServer()
{
    QObject *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

quint16 ScriptedServer::port() const
{
    return m_port;
}

QByteArray ScriptedServer::address() const
{
    return "127.0.0.1:" + QByteArray::number(m_port);
}

QByteArray ScriptedServer::url(const QByteArray &pathAndQuery) const
{
    return "http://" + address() + pathAndQuery;
}

void ScriptedServer::on(const QByteArray &target, const Script &script)
{
    onSequence(target, {script});
}

// Replacing a target's list resets its counter, so the new list's first script answers the next
// request.
void ScriptedServer::onSequence(const QByteArray &target, const QList<Script> &scripts)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->scripts[target] = scripts;
    m_shared->served[target] = 0;
}

void ScriptedServer::otherwise(const Script &script)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->fallback = script;
}

void ScriptedServer::respond(Responder responder)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->responder = std::move(responder);
}

QList<ScriptedServer::Request> ScriptedServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

int ScriptedServer::requestCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->requests.size());
}

ScriptedServer::Request ScriptedServer::lastRequest() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests.isEmpty() ? Request{} : m_shared->requests.last();
}

int ScriptedServer::connectionCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->connections;
}

// The deadline is fixed before the loop, so early wakeups do not lengthen the total wait; after a
// timed-out wait the count is checked once more.
bool ScriptedServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->requests.size() < count)
        if (!m_shared->requestCame.wait(&m_shared->mutex, deadline))
            return m_shared->requests.size() >= count;
    return true;
}

// Empties only the log; connection numbers and per-target sequence positions go on from where they
// were.
void ScriptedServer::clearRequests()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->requests.clear();
}

// Continuations are taken out under the lock and invoked after it is released, because each one
// runs run(), which takes the mutex itself. From the test's thread, invokeMethod queues them to
// the worker's thread.
void ScriptedServer::release()
{
    QList<std::function<void()>> held;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->released = true;
        held.swap(m_shared->held);
    }
    for (const std::function<void()> &resume : held)
        QMetaObject::invokeMethod(m_worker, resume);
}

// Returns the trimmed text after the first colon on the first line whose name matches without
// regard to case. The trim also removes the trailing CR left by splitting on '\n'.
QByteArray ScriptedServer::Request::header(const QByteArray &name) const
{
    for (const QByteArray &line : raw.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

ScriptedServer::Step ScriptedServer::send(const QByteArray &bytes)
{
    return {Step::Send, bytes, 0};
}

ScriptedServer::Step ScriptedServer::pause(int ms)
{
    return {Step::Pause, {}, ms};
}

ScriptedServer::Step ScriptedServer::close()
{
    return {Step::Close, {}, 0};
}

ScriptedServer::Step ScriptedServer::reset()
{
    return {Step::Reset, {}, 0};
}

ScriptedServer::Step ScriptedServer::hang()
{
    return {Step::Hang, {}, 0};
}

ScriptedServer::Step ScriptedServer::hold()
{
    return {Step::Hold, {}, 0};
}

QByteArray ScriptedServer::head(int status, const Headers &headers)
{
    // Example: head(404) gives "HTTP/1.1 404 Not Found\r\n\r\n".
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &[name, value] : headers)
        bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n";
}

ScriptedServer::Script ScriptedServer::answer(int status, const Headers &headers,
                                              const QByteArray &body)
{
    Headers all = headers;
    // Example: answer(200, {}, "3.1") adds "Content-Length: 3".
    if (!hasHeader(all, "Content-Length") && !hasHeader(all, "Transfer-Encoding"))
        all.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(body.size())));
    return {send(head(status, all) + body)};
}

ScriptedServer::Script ScriptedServer::text(const QByteArray &body)
{
    return answer(200, {}, body);
}

ScriptedServer::Script ScriptedServer::chunked(const QList<QByteArray> &chunks,
                                               const Headers &headers)
{
    Headers all = headers;
    all.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
    QByteArray bytes = head(200, all);
    for (const QByteArray &chunk : chunks)
        bytes += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return {send(bytes + "0\r\n\r\n")};
}

ScriptedServer::Script ScriptedServer::untilClose(const QByteArray &body, int status,
                                                  const Headers &headers)
{
    // With no length header, the client can only find where the body ends when the close step
    // follows it.
    return {send(head(status, headers) + body), close()};
}

ScriptedServer::Script ScriptedServer::trickle(const QByteArray &headBytes,
                                               const QList<QByteArray> &pieces, int pauseMs)
{
    // Each piece comes after a pause of pauseMs, so with three pieces the last byte goes out about
    // 3 × pauseMs after the head.
    Script script{send(headBytes)};
    for (const QByteArray &piece : pieces)
        script << pause(pauseMs) << send(piece);
    return script;
}

ScriptedServer::Script ScriptedServer::neverAnswers()
{
    return {hang()};
}
