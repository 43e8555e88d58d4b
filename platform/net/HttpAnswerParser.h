#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <functional>

// Reads an HTTP/1.x answer incrementally from the bytes of a connection: status line and
// headers (an interim "100" answer is passed over), then the body by Content-Length,
// chunked transfer coding or up to the close, cut into the pieces that progress reports
// follow:
//  - work begins once per body (once per chunk for chunked bodies) with the announced
//    size, 0 for a body that runs to the close; a body without bytes reports nothing;
//  - the bytes of a body (or chunk) that came in the same feed as its start are taken
//    first, as one piece; the rest in pieces of 32 768 bytes, each once complete; every
//    piece is followed by a work report of the count since the work began, except the
//    last, shorter piece of a body that runs to the close.
// Outside bytes are hostile: header lines, their count and the head's size are bounded,
// sizes are parsed strictly without overflow, nothing is allocated for an announced size,
// and bytes the standards forbid (a CR or NUL inside a header or trailer value, a chunk
// extension without a name) fail the answer. Trailers are read and dropped: they never
// change the framing or the connection's fate that the head decided.
// Failures throw PlatformError.
class HttpAnswerParser {
public:
    static constexpr qsizetype PieceSize = 32768;

    struct Limits {
        qsizetype maxLineLength = 64 * 1024;
        int maxHeaderCount = 1000;
        // Status lines, headers and trailers of an answer together.
        qsizetype maxHeadBytes = 1024 * 1024;
    };

    struct Event {
        enum Kind { Head, WorkBegin, Body, Work, Done };
        Kind kind = Done;
        qint64 value = 0; // WorkBegin: announced size; Work: count since work began
        QByteArray data;  // Body: the piece
    };

    HttpAnswerParser() = default;
    explicit HttpAnswerParser(Limits limits) : m_limits(limits) {}

    // Bytes as they arrived in one read. Events are queued for takeEvents().
    void feed(QByteArrayView bytes);
    // Hands each body piece to `sink` the moment it is cut, as a view that lasts for the
    // call, instead of copying it into its Body event (which then carries no data).
    void setBodySink(std::function<void(QByteArrayView)> sink) { m_bodySink = std::move(sink); }
    // The server closed the connection: ends a body that runs to the close; anything
    // else unfinished fails with "Connection Closed Gracefully.".
    void finish();
    QList<Event> takeEvents();

    bool headComplete() const { return m_state > State::Headers; }
    bool done() const { return m_state == State::Done; }
    // The answer is complete and the connection may carry another request.
    bool keepAlive() const;
    // Bytes arrived after the end of the answer, and how many.
    bool hasExtraBytes() const { return m_extraBytes > 0; }
    qint64 extraByteCount() const { return m_extraBytes; }

    int statusCode() const { return m_status; }
    QByteArray statusLine() const { return m_statusLine; }
    bool success() const; // 200 class without a Location header
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }
    QByteArray header(QByteArrayView name) const; // the first value, or empty
    QList<QByteArray> headerValues(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;

private:
    enum class State { StatusLine, Headers, ChunkSize, ChunkData, ChunkEnd, Trailers, Body, Done };
    enum class Framing { None, Length, Chunked, UntilClose };

    void run(QByteArrayView bytes);
    qint64 pieceSize() const;
    bool takeLine(QByteArray &line);
    void statusLineRead(const QByteArray &line);
    void headerLineRead(const QByteArray &line);
    void headEnded();
    void chunkSizeRead(const QByteArray &line);
    void chunkExtensionsRead(const QByteArray &line, qsizetype i);
    void startWork(qint64 size);
    void takeBody(bool startOfWork);
    void emitPiece(qsizetype size, bool report);
    void complete();
    void push(Event::Kind kind, qint64 value = 0, const QByteArray &data = {});
    [[noreturn]] void fail(const char *what) const;

    Limits m_limits;
    State m_state = State::StatusLine;
    Framing m_framing = Framing::None;
    // The bytes being read (those of a feed where they lie, or the held ones) and the
    // start of the untaken ones; bytes left untaken at the end of a feed are held.
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QByteArray m_held;
    std::function<void(QByteArrayView)> m_bodySink;
    int m_status = 0;
    int m_minorVersion = 1;
    QByteArray m_statusLine;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_lineCount = 0;
    qsizetype m_headBytes = 0;
    bool m_trailerSeen = false; // a trailer line came that a folded line may continue
    qint64 m_remaining = 0;     // bytes left of the body or chunk (announced sizes)
    qint64 m_workCount = 0;
    bool m_forceClose = false;
    qint64 m_extraBytes = 0;
    QList<Event> m_events;
};
