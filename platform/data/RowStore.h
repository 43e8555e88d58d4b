#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

// The rows of a static cursor, kept compactly: each row is its row id and one packed
// buffer of its field values (UTF-8 bytes, each behind its length), laid out in large
// shared blocks. Text is made only for the fields that are read, so a result of many
// rows costs little more than its bytes and opens without building a string per field.
class RowStore {
public:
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
    Row pack(sqlite3_stmt *stmt, int firstColumn, qint64 rowId);
    const unsigned char *data(const Row &row) const;

    int m_columns = 0;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    size_t m_blockSize = 0;
    size_t m_blockUsed = 0;
    std::string m_scratch;
    Row m_staged{};
};
