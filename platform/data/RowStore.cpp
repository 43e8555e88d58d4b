#include "platform/data/RowStore.h"

#include <cstring>
#include <sqlite3.h>

namespace {
constexpr size_t BlockSize = size_t(1) << 20;

// Lengths are written as base-128 digits, low first; a field stores length + 1, and 0
// stands for null.
void putLength(std::string &out, quint64 value)
{
    while (value >= 0x80) {
        out.push_back(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

quint64 getLength(const unsigned char *&p)
{
    quint64 value = 0;
    int shift = 0;
    for (;;) {
        const unsigned char byte = *p++;
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
        shift += 7;
    }
}
} // namespace

void RowStore::reset(int columns)
{
    m_columns = columns;
    std::vector<Row>().swap(m_rows);
    m_blocks.clear();
    m_blockSize = m_blockUsed = 0;
    std::string().swap(m_scratch);
    m_fetch = nullptr;
}

RowStore::Row RowStore::pack(sqlite3_stmt *stmt, int firstColumn, qint64 rowId)
{
    m_scratch.clear();
    for (int c = 0; c < m_columns; ++c) {
        if (!stmt) {
            m_scratch.push_back(0);
            continue;
        }
        const int column = firstColumn + c;
        // No text pointer: a null (or a value without bytes, which reads the same).
        const auto *text = sqlite3_column_text(stmt, column);
        if (!text) {
            m_scratch.push_back(0);
            continue;
        }
        const size_t bytes = size_t(sqlite3_column_bytes(stmt, column));
        putLength(m_scratch, quint64(bytes) + 1);
        m_scratch.append(reinterpret_cast<const char *>(text), bytes);
    }
    if (m_blocks.empty() || m_blockUsed + m_scratch.size() > m_blockSize) {
        // A row larger than a block gets a block of its own.
        m_blockSize = std::max(BlockSize, m_scratch.size());
        m_blocks.emplace_back(new unsigned char[m_blockSize]);
        m_blockUsed = 0;
    }
    Row row{rowId, quint32(m_blocks.size() - 1), quint32(m_blockUsed)};
    std::memcpy(m_blocks.back().get() + m_blockUsed, m_scratch.data(), m_scratch.size());
    m_blockUsed += m_scratch.size();
    return row;
}

const unsigned char *RowStore::data(const Row &row) const
{
    return m_blocks[row.block].get() + row.offset;
}

bool RowStore::read(Row &row)
{
    bool found = false;
    const qint64 rowId = row.rowId;
    if (m_fetch) {
        // A read that fails (a lock held too long, the table changed under the cursor)
        // reads as empty fields this time and is tried again on the next read.
        try {
            m_fetch(rowId, [&](sqlite3_stmt *stmt) {
                row = pack(stmt, m_fetchColumn, rowId);
                found = true;
            });
        } catch (...) {
            return found;
        }
    }
    if (!found)
        row = pack(nullptr, 0, rowId); // gone: every field null
    return true;
}

QString RowStore::value(int row, int column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= m_columns)
        return QString();
    Row &stored = const_cast<Row &>(m_rows[size_t(row)]);
    if (stored.block == NotRead && !const_cast<RowStore *>(this)->read(stored))
        return QString();
    const unsigned char *p = data(stored);
    for (int c = 0; c < column; ++c) {
        const quint64 length = getLength(p);
        if (length)
            p += length - 1;
    }
    const quint64 length = getLength(p);
    if (length <= 1)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(length - 1));
}

int RowStore::find(qint64 rowId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowId == rowId)
            return int(i);
    return -1;
}

void RowStore::append(sqlite3_stmt *stmt, int firstColumn, qint64 rowId)
{
    m_rows.push_back(pack(stmt, firstColumn, rowId));
}

void RowStore::replace(int row, sqlite3_stmt *stmt, int firstColumn, qint64 rowId)
{
    // The old bytes stay in their block until the store is reset.
    m_rows[size_t(row)] = pack(stmt, firstColumn, rowId);
}

void RowStore::remove(int row)
{
    m_rows.erase(m_rows.begin() + row);
}

void RowStore::stage(sqlite3_stmt *stmt, int firstColumn, qint64 rowId)
{
    m_staged = pack(stmt, firstColumn, rowId);
}

void RowStore::appendStaged()
{
    m_rows.push_back(m_staged);
}

void RowStore::replaceWithStaged(int row)
{
    m_rows[size_t(row)] = m_staged;
}
