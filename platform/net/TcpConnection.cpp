/*
 * Implements the connection over a non-blocking socket, with every wait done by poll() in slices
 * from a Pacing. open() resolves the name once, then tries each address through connectOne() until
 * one connects or the shared deadline passes; the connected socket becomes m_fd. sendAll() writes
 * until every byte has gone, and receive() drains what has arrived into m_readBuffer. A read error
 * met after some bytes were read is kept in m_pendingError and thrown by the next receive().
 * close() resets every member, so open() can be called again on the same object.
 */
#include "platform/net/TcpConnection.h"

#include "platform/core/Error.h"
#include "platform/net/SocketErrorText.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr qsizetype ReadBlock = 64 * 1024;
// One receive() stops reading once it holds at least this much; with 1.5 MiB waiting, the first
// call takes 16 reads of 64 KiB and returns 1 MiB, and the next call gets the rest.
constexpr qsizetype MaxTakenAtOnce = 1024 * 1024;

[[noreturn]] void socketError(int error)
{
    throw PlatformError(QStringLiteral("SocketError"), socketErrorText(error));
}

// poll() for one descriptor, retried on EINTR; returns revents, 0 on time-out.
short pollOne(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        // A negative timeout waits without limit, as poll() does; an EINTR restarts the wait with
        // the full timeout.
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0)
            return p.revents;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            socketError(errno);
    }
}

// The slice to wait next: the pacing's slice, cut to what is left before the deadline.
int nextSlice(const TcpConnection::Pacing &pacing, const QDeadlineTimer &deadline)
{
    // Example: a slice of 200 ms with 150 ms left gives 150; with no slice function a deadline
    // gives all that is left, and no deadline gives -1, an unbounded wait.
    const int slice = pacing.slice ? pacing.slice() : -1;
    if (deadline.isForever())
        return slice;
    // Once the deadline has passed this is 0, so poll() returns at once and the caller sees the
    // expiry.
    const int left = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
    return slice < 0 ? left : qMin(slice, left);
}
} // namespace

TcpConnection::~TcpConnection()
{
    close();
}

void TcpConnection::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_host.clear();
    m_port = 0;
    m_pendingError = 0;
    // Assigning an empty array releases the buffer's memory, which resize(0) would keep.
    m_readBuffer = QByteArray();
}

void TcpConnection::open(const QByteArray &host, quint16 port, int timeoutMs, const Pacing &pacing,
                         const QByteArray &lookup)
{
    // Any earlier socket is released before the look-up, even if the look-up then fails.
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const QByteArray service = QByteArray::number(port);
    // The look-up blocks: no events run while it waits.
    const QByteArray &name = lookup.isEmpty() ? host : lookup;
    const int found = ::getaddrinfo(name.constData(), service.constData(), &hints, &addresses);
    if (found != 0)
        throw PlatformError(QStringLiteral("SocketError"), lookupErrorText(found, errno));

    // One deadline covers every address: with 5000 ms and a first address that takes 4000, the
    // next gets 1000.
    const QDeadlineTimer deadline(timeoutMs);
    // Holds the last address's failure; this starting value is reported only when no attempt set
    // one.
    int error = ECONNREFUSED;
    bool connected = false;
    // connectOne(), poll() and afterSlice can throw, and the address list is freed before the
    // exception goes on.
    try {
        for (addrinfo *a = addresses; a && !connected && !deadline.hasExpired(); a = a->ai_next)
            connected = connectOne(a->ai_addr, a->ai_addrlen, deadline.deadline(), pacing, error);
    } catch (...) {
        ::freeaddrinfo(addresses);
        throw;
    }
    ::freeaddrinfo(addresses);
    if (!connected) {
        // Once time has run out the time-out is reported, not an earlier address's refusal.
        if (deadline.hasExpired())
            throw PlatformError(QStringLiteral("ConnectTimeout"),
                                QStringLiteral("Connect timed out."));
        socketError(error);
    }
    // Set only after a successful connect, and to the host rather than `lookup`, so host() stays
    // empty after a failure.
    m_host = host;
    m_port = port;
}

bool TcpConnection::connectOne(const void *address, unsigned length, qint64 deadlineMs,
                               const Pacing &pacing, int &error)
{
    const int fd = ::socket(static_cast<const sockaddr *>(address)->sa_family,
                            SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        socketError(errno);
    // Closes this attempt's socket and records why it failed for open()'s message; returning false
    // moves open() on to the next address.
    auto fail = [&](int e) {
        ::close(fd);
        error = e;
        return false;
    };
    if (::connect(fd, static_cast<const sockaddr *>(address), length) == 0) {
        m_fd = fd;
        return true;
    }
    if (errno != EINPROGRESS)
        return fail(errno);

    QDeadlineTimer deadline;
    deadline.setDeadline(deadlineMs);
    for (;;) {
        short ready = 0;
        try {
            // Writability means the connect has finished, successfully or not; SO_ERROR tells
            // which.
            ready = pollOne(fd, POLLOUT, nextSlice(pacing, deadline));
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (ready) {
            int soError = 0;
            socklen_t size = sizeof soError;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0)
                return fail(errno);
            if (soError != 0)
                return fail(soError);
            m_fd = fd;
            return true;
        }
        if (deadline.hasExpired()) {
            ::close(fd);
            // Returns false without touching `error`, so open() reports ConnectTimeout.
            return false;
        }
        // Reached only after a slice that ended with nothing ready and time still left; if
        // afterSlice throws, the socket is closed first.
        if (pacing.afterSlice) {
            try {
                pacing.afterSlice();
            } catch (...) {
                ::close(fd);
                throw;
            }
        }
    }
}

bool TcpConnection::unusable() const
{
    if (m_fd < 0)
        return true;
    pollfd p{m_fd, POLLIN, 0};
    // Readable before a request was sent: either the close or stray bytes.
    return ::poll(&p, 1, 0) != 0;
}

void TcpConnection::sendAll(const QByteArray &bytes, const Pacing &pacing)
{
    qsizetype sent = 0;
    // Waiting for send space has no overall limit; only pacing cuts the waits into slices.
    const QDeadlineTimer noDeadline(QDeadlineTimer::Forever);
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.constData() + sent,
                                 static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            socketError(errno);
        // afterSlice runs only when the slice timed out; once the socket is writable, send() is
        // retried at once.
        if (!pollOne(m_fd, POLLOUT, nextSlice(pacing, noDeadline)) && pacing.afterSlice)
            pacing.afterSlice();
    }
}

TcpConnection::Received TcpConnection::receive(int timeoutMs)
{
    Received received;
    // The stored error is cleared before it is thrown, so each one is reported only once.
    if (const int error = std::exchange(m_pendingError, 0))
        socketError(error);
    if (!pollOne(m_fd, POLLIN, timeoutMs))
        return received;
    // One buffer serves every read of the connection: its pages are touched once, not
    // once per read. It is shared with the bytes handed over, which keep their own copy
    // only when they are still held at the next read.
    QByteArray &data = m_readBuffer;
    data.resize(0);
    data.reserve(MaxTakenAtOnce + ReadBlock);
    while (data.size() < MaxTakenAtOnce) {
        const qsizetype old = data.size();
        data.resize(old + ReadBlock);
        const ssize_t n = ::recv(m_fd, data.data() + old, ReadBlock, 0);
        // A failed read (-1) counts as 0 bytes, so the array shrinks back to the bytes read so
        // far.
        data.resize(old + qMax<ssize_t>(n, 0));
        if (n > 0)
            continue;
        if (n == 0) {
            // The bytes read before the peer's shutdown stay in `data`; `closed` applies after
            // them.
            received.closed = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        if (!data.isEmpty()) {
            m_pendingError = errno; // hand over what arrived; the error comes next time
            break;
        }
        socketError(errno);
    }
    received.data = data;
    return received;
}
