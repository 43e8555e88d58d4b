#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The body of an answer as it arrives, grown in one buffer and handed over without a copy
// once it is complete. The buffer at least doubles each time it grows and starts at
// `BlockSize`, so a large body lives in pages of its own from the start: the C library
// then grows it by remapping those pages rather than copying them, and the capacity it
// reserves ahead takes memory only as it is written. A body costs little more than its
// own size.
class BodyBuffer {
public:
    static constexpr qsizetype BlockSize = qsizetype(4) << 20;

    BodyBuffer() = default;
    BodyBuffer(const BodyBuffer &) = delete;
    BodyBuffer &operator=(const BodyBuffer &) = delete;

    void append(QByteArrayView piece);
    qint64 size() const { return m_data.size(); }
    // Appends the bytes to `out` (by handing the buffer over when `out` is empty) and
    // empties this buffer.
    void moveTo(QByteArray &out);

private:
    QByteArray m_data;
};
