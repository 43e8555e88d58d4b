#pragma once

#include <QByteArray>
#include <functional>

// One TCP connection over a non-blocking socket. Every wait is bounded by a slice whose
// length the caller chooses, so the caller can run pending events between slices.
// Failures throw PlatformError: "SocketError" with the system's number and text,
// "ConnectTimeout" with "Connect timed out.".
class TcpConnection {
public:
    // Between waits: the next slice's length in ms (-1: the whole remaining time), and
    // what to do after a slice that did not finish the wait.
    struct Pacing {
        std::function<int()> slice;
        std::function<void()> afterSlice;
    };

    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    // Looks the host up (blocking), then connects within `timeoutMs`, waiting as `pacing`
    // says. Tries each address of the host in turn. `lookup`, when given, is the name or
    // address looked up in place of the host's own.
    void open(const QByteArray &host, quint16 port, int timeoutMs, const Pacing &pacing,
              const QByteArray &lookup = {});
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QByteArray &host() const { return m_host; }
    quint16 port() const { return m_port; }

    // True when the peer has closed the connection (or sent something unasked) since the
    // last answer, so it cannot carry another request.
    bool unusable() const;

    void sendAll(const QByteArray &bytes, const Pacing &pacing);

    struct Received {
        QByteArray data;
        bool closed = false; // the peer closed its side (after `data`)
    };
    // Waits up to `timeoutMs` (-1: without limit) for data and takes what has arrived.
    Received receive(int timeoutMs);

private:
    bool connectOne(const void *address, unsigned length, qint64 deadline, const Pacing &pacing,
                    int &error);

    int m_fd = -1;
    QByteArray m_host;
    quint16 m_port = 0;
    int m_pendingError = 0;
    QByteArray m_readBuffer;
};
