// The HTTP answer parser on arbitrary bytes, fed once whole and once in arbitrary pieces.
// Both ways must agree (failure and its text, status, headers, body, work sizes), the work
// reports must count the body bytes exactly and never pass an announced size, and nothing
// may depend on how the bytes were cut.
#include "FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/net/HttpAnswerParser.h"

#include <QList>
#include <cstdint>

namespace {
struct Outcome {
    bool failed = false;
    QString error;
    bool done = false;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<qint64> workBegins;
    bool keepAlive = false;
};

// Checks the events as they come and gathers what the client would keep.
void take(HttpAnswerParser &parser, Outcome &out, qint64 &announced, qint64 &count)
{
    for (const HttpAnswerParser::Event &event : parser.takeEvents()) {
        switch (event.kind) {
        case HttpAnswerParser::Event::WorkBegin:
            FUZZ_CHECK(event.value >= 0);
            announced = event.value;
            count = 0;
            out.workBegins.append(event.value);
            break;
        case HttpAnswerParser::Event::Body:
            FUZZ_CHECK(!event.data.isEmpty());
            count += event.data.size();
            FUZZ_CHECK(announced == 0 || count <= announced);
            out.body += event.data;
            break;
        case HttpAnswerParser::Event::Work:
            FUZZ_CHECK(event.value == count);
            break;
        case HttpAnswerParser::Event::Head:
        case HttpAnswerParser::Event::Done:
            break;
        }
    }
}

Outcome parse(const QList<QByteArrayView> &pieces, bool closeAtEnd)
{
    // Small limits, so the fuzzer reaches them.
    HttpAnswerParser::Limits limits;
    limits.maxLineLength = 300;
    limits.maxHeaderCount = 12;
    HttpAnswerParser parser(limits);
    Outcome out;
    qint64 announced = 0, count = 0;
    try {
        for (QByteArrayView piece : pieces) {
            parser.feed(piece);
            take(parser, out, announced, count);
        }
        if (closeAtEnd) {
            parser.finish();
            take(parser, out, announced, count);
        }
    } catch (const PlatformError &e) {
        out.failed = true;
        out.error = e.message();
    }
    out.done = parser.done();
    out.status = parser.statusCode();
    out.headers = parser.headers();
    out.keepAlive = parser.keepAlive();
    FUZZ_CHECK(!out.keepAlive || out.done);
    return out;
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

    QList<QByteArrayView> pieces;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype n = qMin<qsizetype>(bytes.size() - at, 1 + (state >> 16) % 97);
        pieces.append(bytes.sliced(at, n));
        at += n;
    }

    const Outcome whole = parse({bytes}, closeAtEnd);
    const Outcome split = parse(pieces, closeAtEnd);
    FUZZ_CHECK(whole.failed == split.failed);
    FUZZ_CHECK(whole.error == split.error);
    FUZZ_CHECK(whole.done == split.done);
    FUZZ_CHECK(whole.status == split.status);
    FUZZ_CHECK(whole.headers == split.headers);
    FUZZ_CHECK(whole.keepAlive == split.keepAlive);
    // Before the answer ends, a body that runs to the close may still hold back its last
    // piece (it is taken at the close): compare bodies of finished answers.
    if (!whole.failed && whole.done) {
        FUZZ_CHECK(whole.body == split.body);
        FUZZ_CHECK(whole.workBegins == split.workBegins);
    }
    return 0;
}
