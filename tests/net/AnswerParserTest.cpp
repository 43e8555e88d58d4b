/*
 * Tests HttpAnswerParser against malformed and oversized answers, against how body pieces and
 * progress events follow the arrival of bytes, and against its keep-alive decision. The run helper
 * feeds the parts in order, drains takeEvents after each feed and after finish, and writes the
 * events as text lines that each data row compares in full. With a body sink set, run takes the
 * piece sizes from the sink, so both ways of receiving the body must give the same log. Errors are
 * expected as a PlatformError of kind HttpProtocolError whose message contains a given phrase.
 */
#include "tests/net/NetTests.h"

#include "platform/core/Error.h"
#include "platform/net/HttpAnswerParser.h"

#include <QTest>

namespace {
// Feeds the parts in turn and writes the events as text lines ("body 5" for a piece);
// the pieces' bytes are added to `body`. With `sink`, the pieces are taken through the
// parser's body sink instead of from the events.
QStringList run(HttpAnswerParser &parser, const QList<QByteArray> &parts, bool close = false,
                QByteArray *body = nullptr, bool sink = false)
{
    QStringList log;
    // Sizes the sink has received that no Body event has reported yet. Each Body event takes the
    // oldest one, and -1 in the log marks an event with no sink call behind it.
    QList<qsizetype> sunk;
    if (sink)
        parser.setBodySink([&](QByteArrayView piece) {
            sunk << piece.size();
            if (body)
                body->append(piece);
        });
    // Draining after every feed checks that events come out for the bytes fed so far, not only
    // once the whole answer is in.
    auto take = [&] {
        for (const auto &e : parser.takeEvents()) {
            switch (e.kind) {
            case HttpAnswerParser::Event::Head:
                log << QStringLiteral("head");
                break;
            case HttpAnswerParser::Event::WorkBegin:
                log << QStringLiteral("begin %1").arg(e.value);
                break;
            case HttpAnswerParser::Event::Body:
                if (sink) {
                    // In sink mode the bytes must reach the sink only. An event that also carries
                    // them adds a line, so the comparison fails.
                    if (!e.data.isEmpty())
                        log << QStringLiteral("event carries data");
                    log << QStringLiteral("body %1").arg(sunk.isEmpty() ? -1 : sunk.takeFirst());
                } else {
                    log << QStringLiteral("body %1").arg(e.data.size());
                    if (body)
                        body->append(e.data);
                }
                break;
            case HttpAnswerParser::Event::Work:
                log << QStringLiteral("work %1").arg(e.value);
                break;
            case HttpAnswerParser::Event::Done:
                log << QStringLiteral("done");
                break;
            }
        }
    };
    for (const QByteArray &part : parts) {
        parser.feed(part);
        take();
    }
    // finish stands for the server closing the connection, which is the only end of a body that
    // has neither a length nor chunks.
    if (close) {
        parser.finish();
        take();
    }
    return log;
}
} // namespace

class AnswerParserTest : public QObject {
    Q_OBJECT
private slots:
    void hostileInputFails_data();
    void hostileInputFails();
    void piecesFollowArrival_data();
    void piecesFollowArrival();
    void keepAlive_data();
    void keepAlive();
};

// Each row is an input and a phrase its error must contain. A 70 KiB line fails on length even
// though it never ends. 1001 short headers, or 5000 blank lines before the status, fail on the
// number of lines.
void AnswerParserTest::hostileInputFails_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("over-long header line without an end")
        << ok + "X-Long: " + QByteArray(70 * 1024, 'a') << "header line too long";
    QTest::newRow("over-long status line") << "HTTP/1.1 200 " + QByteArray(70 * 1024, 'b') + "\r\n"
                                           << "header line too long";
    QByteArray many = ok;
    for (int i = 0; i < 1001; ++i)
        many += "X-" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("too many headers") << many << "too many header lines";
    QTest::newRow("endless blank lines before the status")
        << QByteArray(5000, '\n') << "too many header lines";
    QTest::newRow("not an HTTP status line")
        << QByteArray("SSH-2.0-x\r\n\r\n") << "bad status line";
    QTest::newRow("status of two digits")
        << QByteArray("HTTP/1.1 20 OK\r\n\r\n") << "bad status line";
    QTest::newRow("header without a colon") << ok + "Broken\r\n\r\n"
                                            << "header line without a name";
    QTest::newRow("content length with a sign") << ok + "Content-Length: +5\r\n\r\n"
                                                << "bad Content-Length";
    // Twenty nines exceed 2^63−1, about 9.22×10^18, so the value cannot be held and must be
    // refused rather than wrapped.
    QTest::newRow("content length overflowing 64 bits")
        << ok + "Content-Length: 99999999999999999999\r\n\r\n"
        << "Content-Length too large";
    QTest::newRow("conflicting content lengths")
        << ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n"
        << "conflicting Content-Length";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("chunk size not hex") << chunked + "zz\r\n"
                                        << "bad chunk size";
    QTest::newRow("chunk size empty") << chunked + "\r\n"
                                      << "bad chunk size";
    QTest::newRow("chunk size with a sign") << chunked + "-1\r\n"
                                            << "bad chunk size";
    // Seventeen hex digits need 68 bits, four more than 64.
    QTest::newRow("chunk size overflowing 64 bits") << chunked + "fffffffffffffffff\r\n"
                                                    << "chunk size too large";
    // Size 2 takes "ab", and then the parser expects CRLF but finds 'c'.
    QTest::newRow("chunk longer than its size") << chunked + "2\r\nabc\r\n"
                                                << "chunk data longer";
    QTest::newRow("CR inside a header value") << ok + "Connection: close\rx\r\n\r\n"
                                              << "CR or NUL in a header";
    QTest::newRow("NUL inside a trailer value")
        << chunked + "0\r\nX-T: " + QByteArray(1, '\0') + "\r\n\r\n"
        << "CR or NUL in a header";
    QTest::newRow("chunk extension without a name") << chunked + "2;\r\n"
                                                    << "chunk extension without a name";
    QTest::newRow("chunk extension of bad shape") << chunked + "2;a b\r\n"
                                                  << "bad chunk extension";
    // 20 lines of 60 000 bytes: each line and their count within bounds, the head not.
    QByteArray large = ok;
    // Each line is about 60 000 bytes, under the 70 KiB that failed above, but 20 × 60 000 = 1 200
    // 000 bytes exceeds 1 MiB, which is 1 048 576 bytes.
    for (int i = 0; i < 20; ++i)
        large += "X-" + QByteArray::number(i) + ": " + QByteArray(60000, 'h') + "\r\n";
    QTest::newRow("head over 1 MiB") << large << "head too large";
    // The same 20 lines sent as trailers after the last chunk must fail too, so trailer bytes are
    // counted against the same limit.
    QTest::newRow("trailers count into the head's size")
        << chunked + "0\r\n" + large.mid(ok.size()) << "head too large";
}

// Every input is fed in slices of 4096 bytes. A 70 KiB line arrives over 18 feeds (71 680 / 4096 =
// 17.5), so the limits must apply to the bytes buffered across feeds. Reaching QFAIL means no feed
// threw.
void AnswerParserTest::hostileInputFails()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    HttpAnswerParser parser;
    try {
        // Fed in small parts as well as whole: the bound must hold either way.
        for (qsizetype at = 0; at < input.size(); at += 4096)
            parser.feed(QByteArrayView(input).sliced(at, qMin<qsizetype>(4096, input.size() - at)));
        QFAIL("no failure");
    } catch (const PlatformError &e) {
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        QCOMPARE(e.kind(), QStringLiteral("HttpProtocolError"));
    }
}

// The rows expect this rhythm. Body bytes that arrive with the head go out at once. After that,
// only full pieces of 32768 bytes go out, and the rest is held until the body's end. For the first
// row, 40000 bytes give one piece and leave 7232 held. The next 30000 make 37232: one more piece,
// with the total now 65536, and 4464 left, which completes the 70000 and so goes out.
void AnswerParserTest::piecesFollowArrival_data()
{
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QStringList>("log");

    const QByteArray len = "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n";
    QTest::newRow("head alone, then the body in small parts")
        << QList<QByteArray>{len, QByteArray(40000, 'x'), QByteArray(30000, 'x')} << false
        << QStringList{"head",       "begin 70000", "body 32768", "work 32768", "body 32768",
                       "work 65536", "body 4464",   "work 70000", "done"};
    QTest::newRow("head with a part of the body")
        << QList<QByteArray>{len + QByteArray(100, 'x'), QByteArray(69900, 'x')} << false
        << QStringList{"head",       "begin 70000", "body 100",   "work 100",
                       "body 32768", "work 32868",  "body 32768", "work 65636",
                       "body 4364",  "work 70000",  "done"};
    // At finish the held bytes go out as a last piece with no work event after them.
    QTest::newRow("to the close: the last short piece goes unreported")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\nab", QByteArray(32770, 'x')} << true
        << QStringList{"head",       "begin 0",    "body 2", "work 2",
                       "body 32768", "work 32770", "body 2", "done"};
    QTest::newRow("chunk size line split, chunk data in the next part")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1", "0\r\n",
                             QByteArray(16, 'x') + "\r\n3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n"}
        << false << QStringList{"head",    "begin 16", "body 16", "work 16",
                                "begin 3", "body 3",   "work 3",  "done"};
    QTest::newRow("interim 100 passed over")
        << QList<QByteArray>{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
                             "2\r\n\r\nok"}
        << false << QStringList{"head", "begin 2", "body 2", "work 2", "done"};
    // i * 7 % 251 varies the bytes, so a dropped, repeated or reordered byte fails the body
    // comparison.
    QByteArray varied(70000, Qt::Uninitialized);
    for (int i = 0; i < varied.size(); ++i)
        varied[i] = char(i * 7 % 251);
    QTest::newRow("pieces begun in one part and finished in the next")
        << QList<QByteArray>{len + varied.first(5), varied.sliced(5, 10000),
                             varied.sliced(10005, 30000), varied.sliced(40005, 1),
                             varied.sliced(40006)}
        << false << QStringList{"head",       "begin 70000", "body 5",     "work 5",
                                "body 32768", "work 32773",  "body 32768", "work 65541",
                                "body 4459",  "work 70000",  "done"};
    QTest::newRow("to the close, held bytes end the body")
        << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n", varied.first(40000),
                             varied.sliced(40000, 100)}
        << true << QStringList{"head", "begin 0", "body 32768", "work 32768", "body 7332", "done"};
}

// afterHead is everything after the first blank line. It equals the body only when there is no
// chunk framing and no interim answer with a head of its own, hence the guard. A second parser,
// set up with a sink, must then give the identical log and the same bytes.
void AnswerParserTest::piecesFollowArrival()
{
    QFETCH(QList<QByteArray>, parts);
    QFETCH(bool, close);
    QFETCH(QStringList, log);
    QByteArray expected;
    for (const QByteArray &part : parts)
        expected += part;
    // Where the body is all that follows the head, its bytes come out unchanged.
    const QByteArray afterHead = expected.sliced(expected.indexOf("\r\n\r\n") + 4);
    HttpAnswerParser parser;
    QByteArray body;
    QCOMPARE(run(parser, parts, close, &body), log);
    QVERIFY(parser.done());
    if (!expected.contains("chunked") && !expected.contains(" 100 "))
        QVERIFY(body == afterHead);
    // Through the body sink: the same pieces, the same bytes, and events without data.
    HttpAnswerParser sinking;
    QByteArray sunk;
    QCOMPARE(run(sinking, parts, close, &sunk, true), log);
    QVERIFY(sinking.done());
    QVERIFY(sunk == body);
}

// HTTP/1.1 keeps the connection unless it says close, and HTTP/1.0 keeps it only with keep-alive.
// An answer whose end is in doubt is never kept: chunked together with a length, extra bytes after
// the end, or a transfer coding on 1.0. In the last row, the head's Connection: close must still
// decide, even though a trailer line is folded.
void AnswerParserTest::keepAlive_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("1.1 default") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                                 << true;
    QTest::newRow("1.1 close")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n") << false;
    QTest::newRow("1.0 default") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n")
                                 << false;
    QTest::newRow("1.0 keep-alive")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n")
        << true;
    QTest::newRow("chunked and a length: chunked wins, not reused")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: "
                      "chunked\r\n\r\n0\r\n\r\n")
        << false;
    QTest::newRow("bytes after the answer")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nxy") << false;
    QTest::newRow("1.0 with a transfer coding, keep-alive asked")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: "
                      "chunked\r\n\r\n0\r\n\r\n")
        << false;
    QTest::newRow("a folded trailer does not join the head's Connection")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: "
                      "close\r\n\r\n0\r\nX-T: 1\r\n x\r\n\r\n")
        << false;
}

// The whole answer goes in one feed, and done must already be true, since every row ends without
// finish.
void AnswerParserTest::keepAlive()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, keepAlive);
    HttpAnswerParser parser;
    parser.feed(answer);
    QVERIFY(parser.done());
    QCOMPARE(parser.keepAlive(), keepAlive);
}

// Runs this class with the caller's arguments and returns QTest's failure count, so that a shared
// main can add it to its total.
int runAnswerParserTest(int argc, char **argv)
{
    AnswerParserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AnswerParserTest.moc"
