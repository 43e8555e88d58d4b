// The connect timeout, against a loopback port that never answers. It needs a kernel that
// drops connection attempts on a full listen queue (Linux does); where none can be had it
// skips, and ctest reports this test as skipped (its own entry, so nothing else is hidden).
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "tests/net/NetFixtures.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A loopback port whose listen queue is full, so a further connection attempt is never
// answered. Closes its sockets when destroyed.
class UnansweredPort {
public:
    UnansweredPort()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Fill the queue until an attempt stays unanswered.
        for (int i = 0; i < 16 && !m_full; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_fillers.append(fd);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            pollfd p{fd, POLLOUT, 0};
            m_full = ::poll(&p, 1, 300) == 0;
        }
    }
    ~UnansweredPort()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    bool full() const { return m_full; }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    bool m_full = false;
    QList<int> m_fillers;
};
} // namespace

class ConnectTimeoutTest : public QObject {
    Q_OBJECT
private slots:
    void connectTimesOut();
};

void ConnectTimeoutTest::connectTimesOut()
{
    AntiFreeze antiFreeze;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();

    HttpClient client;
    client.setConnectTimeout(700);
    // The kernel now and then answers an attempt on a full queue with a reset (SYN
    // cookies); such a round proves nothing either way, so it is tried again.
    for (int round = 0; round < 5; ++round) {
        UnansweredPort unanswered;
        if (!unanswered.full())
            QSKIP("connect timeout untested: this system answers every connection attempt on a "
                  "full loopback listen queue");
        ticks = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        const FetchResult result =
            fetch(client, "http://127.0.0.1:" + QByteArray::number(unanswered.port()) + "/a");
        if (result.kind == QLatin1String("SocketError"))
            continue;
        QCOMPARE(result.error, QStringLiteral("Connect timed out."));
        QCOMPARE(result.kind, QStringLiteral("ConnectTimeout"));
        QVERIFY2(elapsed.elapsed() >= 650, "gave up before the limit");
        QVERIFY2(ticks >= 3, "events did not run while connecting");
        return;
    }
    QSKIP("connect timeout untested: every attempt on a full loopback listen queue was "
          "refused");
}

QTEST_MAIN(ConnectTimeoutTest)
#include "ConnectTimeoutTest.moc"
