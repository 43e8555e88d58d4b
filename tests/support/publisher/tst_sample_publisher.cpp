// The sample publisher that the local run and the main-road test serve from: what it
// answers to each request-target, written out as the bytes that go on the wire.
#include "tests/support/publisher/SampleCatalogue.h"

#include <QtTest>

// Checks answer() by its wire bytes alone, with no socket, since every target here gives a single
// send step.
class SamplePublisherTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void SamplePublisherTest::answers_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("wire");
    // Expected whenever the text answer is empty: a 200 with zero length, not a 404.
    const QByteArray empty = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    QTest::newRow("version") << QByteArray("/Zelvano.asp")
                             << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n3.1");
    // Id 1 is below every paper number, so all six papers count.
    QTest::newRow("count from an empty catalogue")
        << QByteArray("/admin/VRL_UpCount1.asp?id=1")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n6");
    // Only 1005 and 1006 are above 1004.
    QTest::newRow("count after 1004")
        << QByteArray("/admin/VRL_UpCount1.asp?id=1004")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2");
    QTest::newRow("count after the newest")
        << QByteArray("/admin/VRL_UpCount1.asp?id=1006")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0");
    // A non-numeric id counts as 0, so all six count again.
    QTest::newRow("count after a non-number")
        << QByteArray("/admin/VRL_UpCount1.asp?id=x'")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n6");
    // No paper is above 2000, so the rows body is empty.
    QTest::newRow("no rows after the newest")
        << QByteArray("/admin/VRL_UpCount.asp?id=2000") << empty;
    // "2025年高考英语模拟卷（一）" and the other texts in GBK.
    QTest::newRow("the rows after 1005")
        << QByteArray("/admin/VRL_UpCount.asp?id=1005")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 148\r\n\r\n"
                      "<tr><F_id>1006</F_id><F_SJMC>2025\xc4\xea\xb8\xdf\xbf\xbc\xd3\xa2\xd3\xef"
                      "\xc4\xa3\xc4\xe2\xbe\xed\xa3\xa8\xd2\xbb\xa3\xa9</F_SJMC><F_KM>\xb8\xdf"
                      "\xbf\xbc</F_KM><F_ZFL1>\xd3\xa2\xd3\xef</F_ZFL1><F_LB>\xc4\xa3\xc4\xe2"
                      "</F_LB><F_MS>\xcc\xfd\xc1\xa6\xb2\xc4\xc1\xcf\xb4\xfd\xc9\xcf\xb4\xab"
                      "</F_MS>\r\n");
    // 15 is the length of "papers/1003.txt".
    QTest::newRow("file path")
        << QByteArray("/admin/VRL_BhToDown.asp?bh=1003")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\npapers/1003.txt");
    // Paper 1006 is listed but has no file, so the path is empty.
    QTest::newRow("paper without a file") << QByteArray("/admin/VRL_BhToDown.asp?bh=1006") << empty;
    // No paper has number 7.
    QTest::newRow("unknown paper") << QByteArray("/admin/VRL_BhToDown.asp?bh=7") << empty;
    // paperFile refuses a paper without a file, so the download is a 404 rather than an empty 200.
    QTest::newRow("file of a paper without one")
        << QByteArray("/Upload/papers/1006.txt")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("unknown target")
        << QByteArray("/index.html")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
}

void SamplePublisherTest::answers()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, wire);
    // A script that is anything but one send step would fail these checks, even if its bytes
    // matched.
    const ScriptedServer::Script script = SampleCatalogue::answer(target);
    QCOMPARE(script.size(), 1);
    QCOMPARE(script[0].kind, ScriptedServer::Step::Send);
    QCOMPARE(script[0].bytes, wire);
}

QTEST_MAIN(SamplePublisherTest)
#include "tst_sample_publisher.moc"
