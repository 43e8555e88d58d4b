/*
 * Reads one HTTP/1.x answer from bytes fed as they arrive and turns it into a queue of events:
 * Head, then for a body WorkBegin, Body and Work for the body or each chunk, then Done. feed()
 * drives a state machine from the status line through the headers to a body framed by
 * Content-Length, by chunks with trailers, or by the connection's close; bytes it cannot use yet
 * are held for the next feed. finish() ends the answer at the close, takeEvents() drains the queue
 * and keepAlive() tells whether the connection may carry another request. Malformed input throws.
 */
#include "platform/net/HttpAnswerParser.h"

#include "platform/core/Error.h"

#include <cstring>
#include <limits>

namespace {
// Bound for Content-Length and chunk sizes; both digit loops check against it before adding a
// digit, so the value never overflows.
constexpr qint64 MaxSize = std::numeric_limits<qint64>::max();

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(QByteArrayView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

bool isTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127)
        return false;
    return !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c);
}

// Comma-separated tokens of a header value, lower case.
bool hasToken(const QList<QByteArray> &values, QByteArrayView token)
{
    // A value may list several tokens: "Keep-Alive, Upgrade" gives "keep-alive" and "upgrade"
    // after trimming and lower-casing, so `token` must be lower case.
    for (const QByteArray &value : values)
        for (const QByteArray &part : value.split(','))
            if (trimBlanks(part).toLower() == token)
                return true;
    return false;
}
} // namespace

void HttpAnswerParser::fail(const char *what) const
{
    throw PlatformError(QStringLiteral("HttpProtocolError"),
                        QStringLiteral("Invalid HTTP answer: %1.").arg(QLatin1String(what)));
}

void HttpAnswerParser::feed(QByteArrayView bytes)
{
    // Bytes after a finished answer are only counted; any such count makes keepAlive() false.
    if (m_state == State::Done) {
        m_extraBytes += bytes.size();
        return;
    }
    if (!m_held.isEmpty()) {
        // Bytes kept from an earlier feed come first. Within a body only what completes
        // the piece they began is added to them; the rest is read where it lies.
        qsizetype take = bytes.size();
        // Example: with 100 bytes of a P-byte piece held, only P − 100 more are taken, so the held
        // copy never grows past one piece and the rest is read in place.
        if (m_state == State::Body || m_state == State::ChunkData)
            take = qMin<qint64>(take, qMax<qint64>(0, pieceSize() - m_held.size()));
        m_held.append(bytes.first(take));
        bytes = bytes.sliced(take);
        // Moved out first: run() refills m_held itself with whatever the held bytes leave over.
        const QByteArray held = std::exchange(m_held, {});
        run(held);
        if (m_state == State::Done) {
            m_extraBytes += bytes.size();
            return;
        }
        // The held bytes still make no full line or piece: what is left of `bytes` joins them for
        // the next feed.
        if (!m_held.isEmpty()) {
            m_held.append(bytes);
            return;
        }
    }
    if (!bytes.isEmpty())
        run(bytes);
}

qint64 HttpAnswerParser::pieceSize() const
{
    return m_framing == Framing::UntilClose ? PieceSize : qMin<qint64>(PieceSize, m_remaining);
}

void HttpAnswerParser::run(QByteArrayView bytes)
{
    m_data = bytes;
    m_pos = 0;
    // Each step tells whether it moved on; the loop stops when the bytes end inside a line or
    // piece, or at Done.
    for (bool more = true; more && m_state != State::Done;) {
        QByteArray line;
        switch (m_state) {
        case State::StatusLine:
            if ((more = takeLine(line)))
                statusLineRead(line);
            break;
        case State::Headers:
        case State::Trailers:
            if ((more = takeLine(line)))
                headerLineRead(line);
            break;
        case State::ChunkSize:
            if ((more = takeLine(line)))
                chunkSizeRead(line);
            break;
        case State::ChunkEnd:
            if ((more = takeLine(line))) {
                // The CRLF after chunk data must be an empty line; data running past the chunk's
                // size lands here.
                if (!line.isEmpty())
                    fail("chunk data longer than its size");
                m_state = State::ChunkSize;
            }
            break;
        case State::Body:
        case State::ChunkData: {
            const State before = m_state;
            takeBody(false);
            more = m_state != before;
            break;
        }
        case State::Done:
            break;
        }
    }
    // Unused bytes are counted as extra after Done, else copied into m_held, since the viewed
    // bytes are not the parser's own.
    if (m_state == State::Done && m_pos < m_data.size())
        m_extraBytes += m_data.size() - m_pos;
    else if (m_pos < m_data.size())
        m_held = m_data.sliced(m_pos).toByteArray();
    m_data = {};
    m_pos = 0;
}

bool HttpAnswerParser::takeLine(QByteArray &line)
{
    // A bare LF ends a line as CRLF does; only the CR before it is dropped.
    const auto *found = static_cast<const char *>(
        std::memchr(m_data.data() + m_pos, '\n', size_t(m_data.size() - m_pos)));
    const qsizetype end = found ? qsizetype(found - m_data.data()) : -1;
    const qsizetype length = (end < 0 ? m_data.size() : end) - m_pos;
    // Applies to chunk-size lines too and, like the head check below, before the LF has come.
    if (length > m_limits.maxLineLength)
        fail("header line too long");
    const bool headLine = m_state != State::ChunkSize && m_state != State::ChunkEnd;
    // Checked on a line still arriving as well, so a head that grows without end fails
    // as soon as it passes the bound.
    if (headLine && m_headBytes + length > m_limits.maxHeadBytes)
        fail("head too large");
    if (end < 0)
        return false;
    line = m_data.sliced(m_pos, length).toByteArray();
    if (line.endsWith('\r'))
        line.chop(1);
    m_pos = end + 1;
    if (headLine) {
        m_headBytes += length + 1;
        // Every head line counts against maxHeaderCount + 1: the status line, trailers and the
        // empty line included.
        if (++m_lineCount > m_limits.maxHeaderCount + 1)
            fail("too many header lines");
    }
    return true;
}

void HttpAnswerParser::statusLineRead(const QByteArray &line)
{
    if (line.isEmpty())
        return; // stray line ends before an answer are passed over
    // HTTP/d.d SP ddd [SP reason]
    const bool shapeOk = line.size() >= 12 && line.startsWith("HTTP/1.") && line[7] >= '0' &&
                         line[7] <= '9' && line[8] == ' ' && (line.size() == 12 || line[12] == ' ');
    // Example: "HTTP/1.1 200 OK" has the shape, line[7] = '1', and positions 9 to 11 give 200;
    // "HTTP/1.1 2x0" sets -1.
    int status = 0;
    for (int i = 9; shapeOk && i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            status = -1;
            break;
        }
        status = status * 10 + (line[i] - '0');
    }
    // Below 100 catches a non-digit (-1) and codes such as 099.
    if (!shapeOk || status < 100)
        fail("bad status line");
    m_status = status;
    m_minorVersion = line[7] - '0';
    m_statusLine = line;
    m_headers.clear();
    m_state = State::Headers;
}

void HttpAnswerParser::headerLineRead(const QByteArray &line)
{
    // The empty line ends the head or, after the last chunk, the trailers and with them the
    // answer.
    if (line.isEmpty()) {
        if (m_state == State::Trailers)
            complete();
        else
            headEnded();
        return;
    }
    // A CR would let a value end its line early for whoever reads it next, and a NUL
    // ends it for C strings: "Connection: close\r" must not read as something else.
    if (line.contains('\r') || line.contains('\0'))
        fail("CR or NUL in a header");
    const bool trailer = m_state == State::Trailers;
    if (isBlank(line[0])) {
        // A folded continuation of the previous header's value. In the trailers it
        // continues the previous trailer, which is dropped with it.
        if (trailer ? !m_trailerSeen : m_headers.isEmpty())
            fail("continuation line without a header");
        if (trailer)
            return;
        QByteArray &value = m_headers.last().second;
        // A folded value is bounded like one line, so folding cannot get round maxLineLength.
        if (value.size() + line.size() > m_limits.maxLineLength)
            fail("header line too long");
        value += ' ' + trimBlanks(line);
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        fail("header line without a name");
    const QByteArray name = line.left(colon);
    // A blank before the colon fails here too, as in "Host : x".
    for (char c : name)
        if (!isTokenChar(c))
            fail("bad header name");
    // Trailers are checked for shape but never stored; header() sees only the head.
    if (trailer)
        m_trailerSeen = true;
    else
        m_headers.append({name, trimBlanks(QByteArrayView(line).sliced(colon + 1))});
}

void HttpAnswerParser::headEnded()
{
    // Only 100 is skipped as interim; any other 1xx is reported as the answer and ends it without
    // a body below.
    if (m_status == 100) {
        m_state = State::StatusLine; // the final answer follows
        m_headers.clear();
        return;
    }
    push(Event::Head);

    if (m_status == 204 || m_status == 304 || m_status < 200) {
        m_framing = Framing::None;
        complete();
        return;
    }
    const QList<QByteArray> codings = headerValues("Transfer-Encoding");
    if (!codings.isEmpty()) {
        // Transfer coding overrides any Content-Length; such an answer is not reused. An
        // HTTP/1.0 server cannot send a transfer coding: its body is taken as framed, but
        // the connection is not trusted with another request.
        m_forceClose = hasHeader("Content-Length") || m_minorVersion == 0;
        // Only the last coding decides: "gzip, chunked" is chunked, "chunked, gzip" is read until
        // the close.
        const QByteArray last = trimBlanks(codings.last().split(',').last()).toLower();
        if (last == "chunked") {
            m_framing = Framing::Chunked;
            m_state = State::ChunkSize;
        } else {
            m_framing = Framing::UntilClose;
            startWork(0);
        }
        return;
    }
    if (hasHeader("Content-Length")) {
        qint64 length = -1;
        // Every Content-Length line and comma-separated item must give the same number: "5, 5" is
        // 5; "5, 6" or an empty item fails.
        for (const QByteArray &value : headerValues("Content-Length")) {
            for (const QByteArray &part : value.split(',')) {
                const QByteArray digits = trimBlanks(part);
                if (digits.isEmpty())
                    fail("bad Content-Length");
                qint64 n = 0;
                for (char c : digits) {
                    if (c < '0' || c > '9')
                        fail("bad Content-Length");
                    // n * 10 + d stays within qint64 exactly when n ≤ (MaxSize − d) / 10.
                    if (n > (MaxSize - (c - '0')) / 10)
                        fail("Content-Length too large");
                    n = n * 10 + (c - '0');
                }
                if (length >= 0 && n != length)
                    fail("conflicting Content-Length");
                length = n;
            }
        }
        m_framing = Framing::Length;
        if (length == 0) {
            complete();
            return;
        }
        startWork(length);
        return;
    }
    // Neither header: the body runs until the server closes, so keepAlive() is false.
    m_framing = Framing::UntilClose;
    startWork(0);
}

void HttpAnswerParser::chunkSizeRead(const QByteArray &line)
{
    qsizetype i = 0;
    qint64 size = 0;
    // Reads hex digits as far as they go: "1A;x=y" gives 26 and leaves i at the ';'.
    for (; i < line.size(); ++i) {
        const char c = line[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Above MaxSize >> 4, one more hex digit would overflow.
        if (size > (MaxSize >> 4))
            fail("chunk size too large");
        size = (size << 4) | digit;
    }
    if (i == 0)
        fail("bad chunk size");
    chunkExtensionsRead(line, i);

    if (size == 0) {
        m_state = State::Trailers;
        return;
    }
    m_state = State::ChunkData;
    // Each chunk is its own unit of work: WorkBegin carries its size and Work counts from 0.
    startWork(size);
}

// What may follow a chunk size: *( BWS ";" BWS name [ BWS "=" BWS ( token / quoted ) ] ).
// The extensions mean nothing here; they are only checked for shape.
void HttpAnswerParser::chunkExtensionsRead(const QByteArray &line, qsizetype i)
{
    auto skipBlanks = [&] {
        while (i < line.size() && isBlank(line[i]))
            ++i;
    };
    auto token = [&] {
        const qsizetype start = i;
        while (i < line.size() && isTokenChar(line[i]))
            ++i;
        return i > start;
    };
    // A stray byte right after the digits reads as a bad size ("1Z"), later ones as a bad
    // extension.
    for (bool afterSize = true;; afterSize = false) {
        skipBlanks();
        if (i == line.size())
            return;
        if (line[i] != ';')
            fail(afterSize ? "bad chunk size" : "bad chunk extension");
        ++i;
        skipBlanks();
        if (!token())
            fail("chunk extension without a name");
        skipBlanks();
        if (i == line.size() || line[i] != '=')
            continue;
        ++i;
        skipBlanks();
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    fail("bad chunk extension");
                const auto c = static_cast<unsigned char>(line[i]);
                if (c == '"')
                    break;
                // A backslash escapes the next byte; one at the line's end runs past it and fails.
                if (c == '\\')
                    ++i;
                else if ((c < 0x20 && c != '\t') || c == 0x7F)
                    fail("bad chunk extension");
            }
            ++i;
        } else if (!token()) {
            fail("bad chunk extension");
        }
    }
}

void HttpAnswerParser::startWork(qint64 size)
{
    if (m_state != State::ChunkData)
        m_state = State::Body;
    m_remaining = size;
    m_workCount = 0;
    push(Event::WorkBegin, size);
    takeBody(true);
}

void HttpAnswerParser::takeBody(bool startOfWork)
{
    const bool untilClose = m_framing == Framing::UntilClose;
    for (;;) {
        if (!untilClose && m_remaining == 0) {
            if (m_state == State::ChunkData)
                m_state = State::ChunkEnd;
            else
                complete();
            return;
        }
        const qsizetype available = m_data.size() - m_pos;
        if (startOfWork) {
            // What came together with the start of the body is taken as one piece.
            startOfWork = false;
            // Example: 6000 body bytes arriving with the head form one piece of 6000, cut only at
            // what remains.
            const qsizetype n = untilClose ? available : qMin<qint64>(available, m_remaining);
            if (n > 0)
                emitPiece(n, true);
            continue;
        }
        const qsizetype piece = untilClose ? PieceSize : qMin<qint64>(PieceSize, m_remaining);
        // Later pieces wait until whole, so after the first each piece is full unless it ends the
        // body or chunk.
        if (available < piece)
            return;
        emitPiece(piece, true);
    }
}

void HttpAnswerParser::emitPiece(qsizetype size, bool report)
{
    const QByteArrayView piece = m_data.sliced(m_pos, size);
    // With a sink, the event only marks the bytes' place in order and the sink gets a view into
    // the bytes being run; without one the event carries a copy.
    if (m_bodySink) {
        push(Event::Body);
        m_bodySink(piece);
    } else {
        push(Event::Body, 0, piece.toByteArray());
    }
    m_pos += size;
    m_workCount += size;
    if (m_framing != Framing::UntilClose)
        m_remaining -= size;
    if (report)
        push(Event::Work, m_workCount);
}

void HttpAnswerParser::push(Event::Kind kind, qint64 value, const QByteArray &data)
{
    Event event;
    event.kind = kind;
    event.value = value;
    event.data = data;
    m_events.append(std::move(event));
}

void HttpAnswerParser::complete()
{
    m_state = State::Done;
    push(Event::Done);
}

void HttpAnswerParser::finish()
{
    if (m_state == State::Done)
        return;
    // A body read until the close is complete now: the held bytes, less than a piece, are its end.
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        const QByteArray held = std::exchange(m_held, {});
        m_data = held;
        m_pos = 0;
        if (!held.isEmpty())
            emitPiece(held.size(), false); // the last, shorter piece goes unreported
        m_data = {};
        complete();
        return;
    }
    // Any other state means the answer was cut short: in the head, a chunk or a body of known
    // length.
    throw PlatformError(QStringLiteral("ConnectionClosed"),
                        QStringLiteral("Connection Closed Gracefully."));
}

QList<HttpAnswerParser::Event> HttpAnswerParser::takeEvents()
{
    return std::exchange(m_events, {});
}

bool HttpAnswerParser::keepAlive() const
{
    // Reuse needs a complete answer with nothing after it and framing that does not depend on the
    // close.
    if (m_state != State::Done || m_forceClose || m_extraBytes || m_framing == Framing::UntilClose)
        return false;
    const QList<QByteArray> connection = headerValues("Connection");
    if (hasToken(connection, "close"))
        return false;
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 only with a keep-alive token.
    return m_minorVersion >= 1 || hasToken(connection, "keep-alive");
}

bool HttpAnswerParser::success() const
{
    // A 2xx that carries Location does not count as success.
    return m_status >= 200 && m_status <= 299 && !hasHeader("Location");
}

QByteArray HttpAnswerParser::header(QByteArrayView name) const
{
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QList<QByteArray> HttpAnswerParser::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : m_headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    return values;
}

bool HttpAnswerParser::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : m_headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
