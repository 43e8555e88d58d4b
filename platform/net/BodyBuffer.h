#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

// The body of an answer as it arrives, kept in blocks of pages of its own and handed over
// in one piece once it is complete. Growing one buffer to the size of a large file would
// copy it at every step of growth and, at the last step, hold it almost twice; here the
// final buffer is made once at its exact size and each block goes back to the system as
// soon as it has been copied, so a body costs little more than its own size.
class BodyBuffer {
public:
    static constexpr size_t BlockSize = size_t(4) << 20;

    BodyBuffer() = default;
    BodyBuffer(const BodyBuffer &) = delete;
    BodyBuffer &operator=(const BodyBuffer &) = delete;

    void append(const QByteArray &piece);
    qint64 size() const { return m_size; }
    // Appends the bytes to `out` and empties this buffer.
    void moveTo(QByteArray &out);

private:
    struct Unmap {
        size_t length;
        void operator()(char *pages) const;
    };
    using Block = std::unique_ptr<char, Unmap>;

    std::vector<Block> m_blocks;
    size_t m_lastUsed = 0; // bytes used in the last block
    qint64 m_size = 0;
};
