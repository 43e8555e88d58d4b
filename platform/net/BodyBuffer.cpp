#include "platform/net/BodyBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

void BodyBuffer::Unmap::operator()(char *pages) const
{
    ::munmap(pages, length);
}

void BodyBuffer::append(const QByteArray &piece)
{
    const char *from = piece.constData();
    size_t left = size_t(piece.size());
    while (left > 0) {
        if (m_blocks.empty() || m_lastUsed == BlockSize) {
            // Pages straight from the system, so freeing a block really returns them.
            void *pages = ::mmap(nullptr, BlockSize, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pages == MAP_FAILED)
                throw std::bad_alloc();
            m_blocks.emplace_back(static_cast<char *>(pages), Unmap{BlockSize});
            m_lastUsed = 0;
        }
        const size_t n = std::min(left, BlockSize - m_lastUsed);
        std::memcpy(m_blocks.back().get() + m_lastUsed, from, n);
        m_lastUsed += n;
        from += n;
        left -= n;
        m_size += qint64(n);
    }
}

void BodyBuffer::moveTo(QByteArray &out)
{
    if (m_size > 0) {
        // Reserved pages take memory only as they are written.
        out.reserve(out.size() + qsizetype(m_size));
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            const size_t used = i + 1 == m_blocks.size() ? m_lastUsed : BlockSize;
            out.append(m_blocks[i].get(), qsizetype(used));
            m_blocks[i].reset();
        }
    }
    m_blocks.clear();
    m_lastUsed = 0;
    m_size = 0;
}
