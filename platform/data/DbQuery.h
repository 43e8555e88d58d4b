#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;
class SqliteStatement;
struct sqlite3;

// A query with SQL text and named parameters that behaves as a static cursor: Open runs
// the statement and fixes its set of rows (with their row ids); the rows can then be
// read, moved through, edited and posted one at a time. Field names are matched without
// regard to case; null reads as empty text. The dialect's "select top N ..." is rewritten
// to "... limit N". Every failure throws PlatformError (kind "EDatabaseError").
class DbQuery : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DbQuery(DbConnection *connection = nullptr, QObject *parent = nullptr);
    ~DbQuery() override;

    void SetConnection(DbConnection *connection);
    DbConnection *Connection() const { return m_connection; }

    // Replaces the SQL text, closing the query when it is open. The parameters of the
    // old text are dropped: set them after the text.
    void SetSQL(const QString &text);
    const QString &SQL() const { return m_sql; }
    // Binds a named parameter (":name" in the text) by value; it never becomes SQL text.
    void SetParameter(const QString &name, const QString &value);

    // Opens the connection first when it is closed, runs the statement and keeps the
    // rows; the current row is the first one.
    void Open();
    // Drops an unposted change and the rows.
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int RecordCount() const;
    bool Eof() const;  // past the last row (or no row)
    int RecNo() const; // index of the current row, -1 when none
    // Moving while a change is pending posts it when a field was set and drops it
    // otherwise; a failing post leaves the cursor where it was.
    void First();
    void Next();
    void MoveTo(int index); // used by the grid
    // Row id of the current row (0 when none) and moving to a row by its id.
    qint64 CurrentRowId() const;
    bool LocateRowId(qint64 rowId);

    QStringList FieldNames() const;
    bool HasField(const QString &name) const;
    // Position of a field among FieldNames() (case-insensitive), -1 when unknown.
    int FieldIndex(const QString &name) const;
    // The current row's field as text; throws when the field is unknown. While editing
    // or inserting, the value set so far.
    QString FieldAsString(const QString &name) const;
    // Reads a field of any row without moving the cursor (for the grid).
    QString FieldAt(int row, int column) const;
    void SetFieldAsString(const QString &name, const QString &value);

    // Starts editing the current row; on a result without rows, starts an insert.
    void Edit();
    // Starts a new row (nothing is stored until Post).
    void Append();
    // Stores the change: an UPDATE of the row by its id, or an INSERT; one statement in
    // its own transaction. The inserted row joins the cursor's rows as the current row.
    void Post();
    // Drops an unposted change.
    void Cancel();
    // Deletes the current row from the table and from the cursor (while inserting, drops
    // the new row instead).
    void Delete();

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);
    void rowDataChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowsInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowsRemoved(int row);

private:
    void bindParameters(SqliteStatement &st) const;
    bool readRowIds(sqlite3 *db);
    void requireActive() const;
    void requireUpdatable() const;
    int requireField(const QString &name) const;
    void checkBrowseMode();
    void setCurrent(int row, bool eof);
    void startInsert();
    void postUpdate();
    void postInsert();
    bool runWrite(const QString &statement, qint64 rowId);

    struct Private;
    Private *d;
    DbConnection *m_connection = nullptr;
    QString m_sql;
    State m_state = State::Inactive;
};

// "select top N rest" becomes "select rest limit N"; other texts pass unchanged.
QString rewriteTopClause(const QString &sql);
