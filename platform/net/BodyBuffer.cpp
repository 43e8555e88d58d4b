/*
 * Grows one QByteArray ahead of need and gives it away whole when the target is empty.
 */
#include "platform/net/BodyBuffer.h"

#include <algorithm>

void BodyBuffer::append(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    const qsizetype needed = m_data.size() + piece.size();
    if (needed > m_data.capacity())
        m_data.reserve(std::max({needed, BlockSize, m_data.capacity() * 2}));
    m_data.append(piece);
}

void BodyBuffer::moveTo(QByteArray &out)
{
    if (out.isEmpty())
        out = std::move(m_data);
    else
        out.append(m_data);
    m_data = QByteArray();
}
