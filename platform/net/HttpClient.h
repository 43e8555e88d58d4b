#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

// An HTTP/1.1 GET client that puts fixed bytes on the wire and reads answers into
// memory, keeping the events running through the companion in force while it waits.
// One client per window; it keeps its connection (keep-alive) and its cookies for the run.
// Failures throw PlatformError with the texts the programs show.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Stream fetch: GET `url` ("http://host[:port]/path?query", bytes as they go on the
    // wire) and append the body to `body`. Returns when the whole body has arrived.
    void Get(const QByteArray &url, QByteArray &body);

    // Progress of the body being read: work begin with the announced size, work with the
    // count taken since the work began.
    std::function<void(qint64 workCountMax)> OnWorkBegin;
    std::function<void(qint64 workCount)> OnWork;

    // True while a request of this client waits.
    bool Busy() const;
    // Ends the waiting request: it fails with "Operation aborted." as soon as control
    // comes back to it from the events it runs. Does nothing when no request waits.
    void Abort();

    // The limit for opening a connection (120 s); tests may shorten it.
    void setConnectTimeout(int ms);
    // The name or address looked up for a host, by default the host itself; tests map
    // names of their own to loopback with it. Cookies and the Host header keep the host.
    void setResolver(std::function<QByteArray(const QByteArray &host)> resolver);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Text fetch: a Stream fetch into a fresh buffer whose bytes are the answer.
QByteArray TextFetch(HttpClient &client, const QByteArray &url);
