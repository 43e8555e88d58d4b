#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

// The rows of a static cursor, kept compactly: each row is its row id and one packed
// buffer of its field values (UTF-8 bytes, each behind its length), laid out in large
// shared blocks. Text is made only for the fields that are read, so a result of many
// rows costs little more than its bytes and opens without building a string per field.
//
// A row may also be kept by its id alone and read from the table the first time one of
// its fields is asked for; a row that is gone by then reads as empty fields.
class RowStore {
public:
    // Positions a statement on the fields of the row with this id (from `firstColumn`
    // on) and calls `take` with it; does not call it when the row is gone.
    using Fetch =
        std::function<void(qint64 rowId, const std::function<void(sqlite3_stmt *)> &take)>;

    void reset(int columns);
    int size() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }

    qint64 rowId(int row) const { return m_rows[size_t(row)].rowId; }
    // The field as text; null reads as empty text.
    QString value(int row, int column) const;
    // Index of the row with this id, -1 when none.
    int find(qint64 rowId) const;

    // Takes the statement's current result row; its fields start at `firstColumn`.
    void append(sqlite3_stmt *stmt, int firstColumn, qint64 rowId);
    // Keeps a row by its id; its fields are read through `fetch` when first asked for.
    void appendId(qint64 rowId) { m_rows.push_back(Row{rowId, NotRead, 0}); }
    void setFetch(Fetch fetch, int firstColumn)
    {
        m_fetch = std::move(fetch);
        m_fetchColumn = firstColumn;
    }
    void replace(int row, sqlite3_stmt *stmt, int firstColumn, qint64 rowId);
    void remove(int row);

    // Packs the statement's current row aside. It joins the rows through appendStaged()
    // or replaceWithStaged() once the statement that gave it has finished well (a write
    // that hands back its row commits only then); a row staged again replaces it.
    void stage(sqlite3_stmt *stmt, int firstColumn, qint64 rowId);
    void appendStaged();
    void replaceWithStaged(int row);

private:
    struct Row {
        qint64 rowId;
        quint32 block;
        quint32 offset;
    };
    static constexpr quint32 NotRead = 0xffffffffu;
    Row pack(sqlite3_stmt *stmt, int firstColumn, qint64 rowId);
    const unsigned char *data(const Row &row) const;
    bool read(Row &row);

    int m_columns = 0;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    size_t m_blockSize = 0;
    size_t m_blockUsed = 0;
    std::string m_scratch;
    Row m_staged{};
    Fetch m_fetch;
    int m_fetchColumn = 0;
};
