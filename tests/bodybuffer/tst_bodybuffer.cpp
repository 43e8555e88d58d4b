// The block buffer that holds an answer's body until it is complete.
#include "platform/net/BodyBuffer.h"

#include <QtTest>

class TestBodyBuffer : public QObject {
    Q_OBJECT
private slots:
    void bytesComeOutInOrder_data();
    void bytesComeOutInOrder();
    void appendsBehindWhatTheTargetHolds();
};

void TestBodyBuffer::bytesComeOutInOrder_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("pieces");
    // BlockSize is read as an int, so the rows below can size their pieces in whole and partial
    // blocks.
    const int block = int(BodyBuffer::BlockSize);
    QTest::newRow("nothing") << 100 << 0;
    QTest::newRow("one small piece") << 7 << 1;
    // Eight quarter-blocks fill exactly two blocks, so the last append ends on a block end.
    QTest::newRow("pieces ending exactly on a block") << block / 4 << 8;
    // This row uses 100 pieces of 98,309 bytes each, about 9.8 MB in all, so the appends end at
    // many different offsets within blocks.
    QTest::newRow("pieces crossing block ends") << 32768 * 3 + 5 << 100;
    QTest::newRow("one piece larger than a block") << block * 2 + 3 << 1;
}

void TestBodyBuffer::bytesComeOutInOrder()
{
    QFETCH(int, pieceSize);
    QFETCH(int, pieces);
    BodyBuffer buffer;
    QByteArray expected;
    for (int i = 0; i < pieces; ++i) {
        QByteArray piece(pieceSize, Qt::Uninitialized);
        // Each byte depends on its piece and its position. The period of 251 differs from every
        // power-of-two length, so a block that is moved, repeated or dropped would not compare
        // equal.
        for (int j = 0; j < pieceSize; ++j)
            piece[j] = char((i * 31 + j) % 251);
        buffer.append(piece);
        expected += piece;
    }
    QCOMPARE(buffer.size(), qint64(expected.size()));
    QByteArray out;
    buffer.moveTo(out);
    QVERIFY(out == expected); // QCOMPARE would print megabytes
    QCOMPARE(buffer.size(), qint64(0));
}

void TestBodyBuffer::appendsBehindWhatTheTargetHolds()
{
    BodyBuffer buffer;
    buffer.append("body");
    QByteArray out("head ");
    buffer.moveTo(out);
    QCOMPARE(out, QByteArray("head body"));
    buffer.moveTo(out); // empty now: nothing more
    QCOMPARE(out, QByteArray("head body"));
}

// No application object is created, because the buffer needs none.
QTEST_APPLESS_MAIN(TestBodyBuffer)
#include "tst_bodybuffer.moc"
