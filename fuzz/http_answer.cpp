// The HTTP answer parser on arbitrary bytes, fed once whole (bodies taken from the events)
// and once in arbitrary pieces through the body sink, as the client reads. Both ways must
// agree: the failure and its text, status, headers, body, work sizes, where the answer
// ends (the bytes left over after it) and whether the connection may be kept. The
// progress must add up: each work report counts the bytes taken since its work began,
// never passes the announced size, ends on it for an announced body, and the reports
// together with the unreported tail of a body that runs to the close make up the body.
// An answer that ended before the input did must read the same from its own bytes alone.
#include "FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/net/HttpAnswerParser.h"

#include <QList>
#include <cstdint>

namespace {
struct Work {
    qint64 announced = 0;
    qint64 taken = 0;
    qint64 reported = 0;
};

struct Outcome {
    bool failed = false;
    QString error;
    bool done = false;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<Work> works;
    bool keepAlive = false;
    qint64 leftover = 0;
};

// Checks the events as they come and gathers what the client would keep. With a sink,
// each Body event must follow exactly one piece handed to it and carry no data itself.
void take(HttpAnswerParser &parser, Outcome &out, QList<QByteArray> *sunk)
{
    for (const HttpAnswerParser::Event &event : parser.takeEvents()) {
        switch (event.kind) {
        case HttpAnswerParser::Event::WorkBegin:
            FUZZ_CHECK(event.value >= 0);
            out.works.append(Work{event.value, 0, 0});
            break;
        case HttpAnswerParser::Event::Body: {
            FUZZ_CHECK(!out.works.isEmpty());
            QByteArray piece = event.data;
            if (sunk) {
                FUZZ_CHECK(event.data.isEmpty());
                FUZZ_CHECK(!sunk->isEmpty());
                piece = sunk->takeFirst();
            }
            FUZZ_CHECK(!piece.isEmpty());
            FUZZ_CHECK(piece.size() <= HttpAnswerParser::PieceSize ||
                       out.works.last().taken == 0); // only the first piece may be larger
            Work &work = out.works.last();
            work.taken += piece.size();
            FUZZ_CHECK(work.announced == 0 || work.taken <= work.announced);
            out.body += piece;
            break;
        }
        case HttpAnswerParser::Event::Work:
            FUZZ_CHECK(!out.works.isEmpty());
            FUZZ_CHECK(event.value == out.works.last().taken);
            FUZZ_CHECK(event.value > out.works.last().reported);
            out.works.last().reported = event.value;
            break;
        case HttpAnswerParser::Event::Head:
        case HttpAnswerParser::Event::Done:
            break;
        }
    }
    if (sunk)
        FUZZ_CHECK(sunk->isEmpty());
}

Outcome parse(const QList<QByteArrayView> &pieces, bool closeAtEnd, bool throughSink)
{
    // Small limits, so the fuzzer reaches them.
    HttpAnswerParser::Limits limits;
    limits.maxLineLength = 300;
    limits.maxHeaderCount = 12;
    limits.maxHeadBytes = 1500;
    HttpAnswerParser parser(limits);
    QList<QByteArray> sunk;
    if (throughSink)
        parser.setBodySink([&](QByteArrayView piece) { sunk.append(piece.toByteArray()); });
    Outcome out;
    try {
        for (QByteArrayView piece : pieces) {
            parser.feed(piece);
            take(parser, out, throughSink ? &sunk : nullptr);
        }
        if (closeAtEnd) {
            parser.finish();
            take(parser, out, throughSink ? &sunk : nullptr);
        }
    } catch (const PlatformError &e) {
        out.failed = true;
        out.error = e.message();
        FUZZ_CHECK(!parser.done());
    }
    out.done = parser.done();
    out.status = parser.statusCode();
    out.headers = parser.headers();
    out.keepAlive = parser.keepAlive();
    out.leftover = parser.extraByteCount();
    FUZZ_CHECK(!out.keepAlive || out.done);
    FUZZ_CHECK(!out.keepAlive || out.leftover == 0);
    FUZZ_CHECK(out.done || out.leftover == 0);
    return out;
}

// The reports add up to the body.
void checkProgress(const Outcome &out)
{
    qint64 total = 0;
    for (const Work &work : out.works) {
        total += work.taken;
        if (work.announced > 0) {
            FUZZ_CHECK(work.taken == work.announced);
            FUZZ_CHECK(work.reported == work.announced);
        } else {
            // A body that runs to the close leaves only its last, shorter piece unreported.
            FUZZ_CHECK(work.taken - work.reported >= 0);
            FUZZ_CHECK(work.taken - work.reported < HttpAnswerParser::PieceSize);
        }
    }
    FUZZ_CHECK(total == out.body.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the cuts and whether the server closes at the end.
    uint32_t state = data[0] | (uint32_t(data[1]) << 8);
    const bool closeAtEnd = state & 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    // Mostly small cuts; now and then one that crosses a whole piece.
    QList<QByteArrayView> pieces;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const uint32_t r = state >> 16;
        const qsizetype want = (r & 7) == 0 ? 1 + r % 40000 : 1 + r % 97;
        const qsizetype n = qMin<qsizetype>(bytes.size() - at, want);
        pieces.append(bytes.sliced(at, n));
        at += n;
    }

    const Outcome whole = parse({bytes}, closeAtEnd, false);
    const Outcome split = parse(pieces, closeAtEnd, true);
    FUZZ_CHECK(whole.failed == split.failed);
    FUZZ_CHECK(whole.error == split.error);
    FUZZ_CHECK(whole.done == split.done);
    FUZZ_CHECK(whole.status == split.status);
    FUZZ_CHECK(whole.headers == split.headers);
    FUZZ_CHECK(whole.keepAlive == split.keepAlive);
    FUZZ_CHECK(whole.leftover == split.leftover);
    if (whole.failed || !whole.done)
        return 0;
    // Before the answer ends, a body that runs to the close may still hold back its last
    // piece (it is taken at the close): compare bodies of finished answers.
    FUZZ_CHECK(whole.body == split.body);
    FUZZ_CHECK(whole.works.size() == split.works.size());
    for (qsizetype i = 0; i < whole.works.size(); ++i)
        FUZZ_CHECK(whole.works[i].announced == split.works[i].announced);
    checkProgress(whole);
    checkProgress(split);

    // The answer is the bytes before the leftover: alone, they give the same answer, with
    // nothing left over and no close needed.
    if (whole.leftover > 0) {
        const Outcome alone = parse({bytes.first(bytes.size() - whole.leftover)}, false, true);
        FUZZ_CHECK(!alone.failed && alone.done);
        FUZZ_CHECK(alone.leftover == 0);
        FUZZ_CHECK(alone.status == whole.status && alone.headers == whole.headers);
        FUZZ_CHECK(alone.body == whole.body);
    }
    return 0;
}
